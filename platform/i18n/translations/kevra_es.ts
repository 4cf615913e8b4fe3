<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>GradePesquisa</name>
    <message>
        <source>A lista está fechada: refaça a pesquisa antes de confirmar.</source>
        <translation>La lista está cerrada: vuelva a hacer la búsqueda antes de confirmar.</translation>
    </message>
</context>
<context>
    <name>TF_CheckTabelaPrecoEmail</name>
    <message>
        <source> Mensagem do Sistema </source>
        <translation> Mensaje del sistema </translation>
    </message>
</context>
<context>
    <name>TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Mostrar los detalles del elemento seleccionado</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Detalles</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Imprimir los datos de la consulta</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Mostrar el gráfico de la consulta</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Gráfico</translation>
    </message>
</context>
<context>
    <name>TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
</context>
<context>
    <name>TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un título&gt;</translation>
    </message>
</context>
<context>
    <name>TF_Notify</name>
    <message>
        <source>Enviar Notificação</source>
        <translation>Enviar notificación</translation>
    </message>
    <message>
        <source>&amp;Enviar</source>
        <translation>&amp;Enviar</translation>
    </message>
    <message>
        <source>Remetente</source>
        <translation>Remitente</translation>
    </message>
    <message>
        <source>Destinatários</source>
        <translation>Destinatarios</translation>
    </message>
    <message>
        <source>Selecionar outro e-mail da entidade</source>
        <translation>Seleccionar otro correo electrónico de la entidad</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir selección</translation>
    </message>
    <message>
        <source>Assunto</source>
        <translation>Asunto</translation>
    </message>
    <message>
        <source>Selecionar o Assunto</source>
        <translation>Seleccionar el asunto</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Anexo</source>
        <translation>Adjunto</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Tamanho</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Anexar Arquivo</source>
        <translation>Adjuntar archivo</translation>
    </message>
    <message>
        <source>Remover Anexo</source>
        <translation>Quitar adjunto</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de búsqueda:</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Considera el contenido del campo para realizar la búsqueda</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Considera el inicio del campo para realizar la búsqueda</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Iniciado por</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Considera el final del campo para realizar la búsqueda</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Finalizado por</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal2</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir selección</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>Nome de campo ativo inválido: &quot;%1&quot;. Use um identificador simples.</source>
        <translation>Nombre de campo de estado activo no válido: &quot;%1&quot;. Use un identificador simple.</translation>
    </message>
    <message>
        <source>A pesquisa mostra no máximo 9 campos de dados; o comando tem %1.</source>
        <translation>La búsqueda muestra como máximo 9 campos de datos; la sentencia tiene %1.</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Indique una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Paginación</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página entera</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño normal</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Imprime</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
</context>
<context>
    <name>TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Reporte</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Envia</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>Vea el informe en video</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Enviar correo</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>E&amp;xportar</translation>
    </message>
</context>
<context>
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
</context>
<context>
    <name>TF_RTabelaPrecoEmail</name>
    <message>
        <source>A empresa %1 não está cadastrada. Nenhuma tabela de preço foi enviada.</source>
        <translation>La empresa %1 no está registrada. No se envió ninguna tabla de precios.</translation>
    </message>
    <message>
        <source>Enviando a tabela de preço ao agente %1 (%2 de %3)</source>
        <translation>Enviando la tabla de precios al agente %1 (%2 de %3)</translation>
    </message>
    <message>
        <source>Equipe Venda</source>
        <translation>Equipo de ventas</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt; Todas &gt;</source>
        <translation>&lt; Todas &gt;</translation>
    </message>
    <message>
        <source>Agentes</source>
        <translation>Agentes</translation>
    </message>
    <message>
        <source>Selecione o Almoxarifado clicando na lupa ao lado ou teclando F3</source>
        <translation>Seleccione el almacén haciendo clic en la lupa de al lado o pulsando F3</translation>
    </message>
    <message>
        <source>&lt; Todos &gt;</source>
        <translation>&lt; Todos &gt;</translation>
    </message>
    <message>
        <source>Linhas</source>
        <translation>Líneas</translation>
    </message>
    <message>
        <source>Tabelas</source>
        <translation>Tablas</translation>
    </message>
    <message>
        <source>Enviar somente tabelas com tipo preço</source>
        <translation>Enviar solo tablas con tipo de precio</translation>
    </message>
    <message>
        <source>Único</source>
        <translation>Único</translation>
    </message>
    <message>
        <source>Calculado por Condição de Pagamento</source>
        <translation>Calculado por condición de pago</translation>
    </message>
    <message>
        <source>Condições Pagamento</source>
        <translation>Condiciones de pago</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Limpar Condições Pagamento listando todas as Condições da Tabela</source>
        <translation>Limpiar las condiciones de pago y listar todas las condiciones de la tabla</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Listar Peso Médio do Produto</source>
        <translation>Listar peso medio del producto</translation>
    </message>
</context>
<context>
    <name>TF_RelatorioExportar</name>
    <message>
        <source>Formato</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Ruta</translation>
    </message>
</context>
<context>
    <name>TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cierre la pantalla</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
</context>
<context>
    <name>kevra::core</name>
    <message>
        <source>&apos;%1&apos; não é um valor inteiro válido</source>
        <translation>&apos;%1&apos; no es un valor entero válido</translation>
    </message>
    <message>
        <source>LibExit: a biblioteca P52816_TK40377 ainda está em uso: uma de suas janelas ou tarefas não terminou. Nada foi liberado; chame LibExit de novo quando ela terminar.</source>
        <translation>LibExit: la biblioteca P52816_TK40377 todavía está en uso: una de sus ventanas o tareas no ha terminado. No se liberó nada; llame a LibExit de nuevo cuando termine.</translation>
    </message>
    <message>
        <source>LibExit: a biblioteca P52816_TK40377 ainda está em uso: a janela &quot;%1&quot; está aberta. Nada foi liberado; chame LibExit de novo depois de fechá-la.</source>
        <translation>LibExit: la biblioteca P52816_TK40377 todavía está en uso: la ventana &quot;%1&quot; está abierta. No se liberó nada; llame a LibExit de nuevo después de cerrarla.</translation>
    </message>
    <message>
        <source>%1: chamada fora da thread da QApplication do host. A biblioteca P52816_TK40377 só atende na thread da interface; nada foi feito.</source>
        <translation>%1: llamada fuera del hilo de la QApplication del host. La biblioteca P52816_TK40377 solo atiende en el hilo de la interfaz; no se hizo nada.</translation>
    </message>
    <message>
        <source>%1: a biblioteca P52816_TK40377 já foi finalizada por LibExit.</source>
        <translation>%1: la biblioteca P52816_TK40377 ya fue finalizada por LibExit.</translation>
    </message>
    <message>
        <source>%1: a QApplication do host terminou, e com ela a biblioteca P52816_TK40377; ela não pode mais ser usada.</source>
        <translation>%1: la QApplication del host terminó, y con ella la biblioteca P52816_TK40377; ya no se puede usar.</translation>
    </message>
    <message>
        <source>A biblioteca P52816_TK40377 já foi finalizada por LibExit: esta janela não pode mais ser usada. Feche-a.</source>
        <translation>La biblioteca P52816_TK40377 ya fue finalizada por LibExit: esta ventana ya no se puede usar. Ciérrela.</translation>
    </message>
</context>
<context>
    <name>kevra::ctrc</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Error desconocido.</translation>
    </message>
    <message>
        <source>Formulário de CTRC não informado.</source>
        <translation>No se indicó el formulario de CTRC.</translation>
    </message>
    <message>
        <source>Além do erro da impressão, o relatório não pôde ser fechado: %1</source>
        <translation>Además del error de impresión, no se pudo cerrar el informe: %1</translation>
    </message>
    <message>
        <source>Além do erro da impressão, a lista de CTRC não pôde ser atualizada: %1</source>
        <translation>Además del error de impresión, no se pudo actualizar la lista de CTRC: %1</translation>
    </message>
</context>
<context>
    <name>kevra::db::Field</name>
    <message>
        <source>&apos;%1&apos; não é um valor inteiro válido</source>
        <translation>&apos;%1&apos; no es un valor entero válido</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor de ponto flutuante válido</source>
        <translation>&apos;%1&apos; no es un valor de coma flotante válido</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data e hora válida</source>
        <translation>&apos;%1&apos; no es una fecha y hora válidas</translation>
    </message>
</context>
<context>
    <name>kevra::erpdb::DatabaseFiles</name>
    <message>
        <source>o registro das gravações (write-ahead log)</source>
        <translation>el registro de escrituras (write-ahead log)</translation>
    </message>
    <message>
        <source>o índice do registro das gravações</source>
        <translation>el índice del registro de escrituras</translation>
    </message>
    <message>
        <source>o diário de uma transação</source>
        <translation>el diario de una transacción</translation>
    </message>
    <message>
        <source>O arquivo do esquema %1 já existe: %2</source>
        <translation>El archivo del esquema %1 ya existe: %2</translation>
    </message>
    <message>
        <source>O banco de dados já existe: %1</source>
        <translation>La base de datos ya existe: %1</translation>
    </message>
    <message>
        <source>%1 é %2 do arquivo %3, que não existe.</source>
        <translation>%1 es %2 del archivo %3, que no existe.</translation>
    </message>
    <message>
        <source>O arquivo principal %1 do banco de dados não existe, mas restam outros arquivos do banco, que ficam como estão:
%2
Restaure o arquivo principal de uma cópia de segurança; ou, para começar um banco novo sem os dados desses arquivos, mova-os ou apague-os, com os arquivos -wal e -shm ao lado deles.</source>
        <translation>El archivo principal %1 de la base de datos no existe, pero quedan otros archivos de la base, que se dejan como están:
%2
Restaure el archivo principal desde una copia de seguridad; o, para empezar una base nueva sin los datos de esos archivos, muévalos o bórrelos, con los archivos -wal y -shm que tienen al lado.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: restam ao lado dele arquivos de um banco apagado, que ficam como estão:
%2
Um banco novo não é criado ao lado deles, porque o SQLite tomaria o que eles registram como do arquivo novo. Se os dados do banco apagado não são mais necessários, mova ou apague esses arquivos; senão, restaure de uma cópia de segurança os arquivos que faltam.</source>
        <translation>No se pudo crear la base de datos %1: quedan a su lado archivos de una base borrada, que se dejan como están:
%2
No se crea una base nueva a su lado, porque SQLite tomaría lo que registran como del archivo nuevo. Si los datos de la base borrada ya no son necesarios, mueva o borre esos archivos; si no, restaure desde una copia de seguridad los archivos que faltan.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: o arquivo %2 não pôde ser posto no lugar (%3).</source>
        <translation>No se pudo crear la base de datos %1: el archivo %2 no pudo ponerse en su lugar (%3).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: a lista de arquivos da pasta %2 não pôde ser gravada no disco (%3).</source>
        <translation>No se pudo crear la base de datos %1: la lista de archivos de la carpeta %2 no pudo grabarse en el disco (%3).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: a pasta em que ele é feito antes de ser posto no lugar não pôde ser criada em %2 (%3).</source>
        <translation>No se pudo crear la base de datos %1: la carpeta en la que se hace antes de ponerla en su lugar no pudo crearse en %2 (%3).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: %2
O que foi feito dele até aí, numa pasta à parte, foi apagado; nenhum outro arquivo foi alterado.</source>
        <translation>No se pudo crear la base de datos %1: %2
Lo que se había hecho de ella hasta entonces, en una carpeta aparte, se borró; ningún otro archivo se modificó.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: o registro das gravações de %2 não foi incorporado ao arquivo.</source>
        <translation>No se pudo crear la base de datos %1: el registro de escrituras de %2 no se incorporó al archivo.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: o registro das mudanças dos arquivos para o lugar não pôde ser gravado (%2).</source>
        <translation>No se pudo crear la base de datos %1: el registro de los movimientos de los archivos a su lugar no pudo grabarse (%2).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: a pasta %2 não permite gravação (%3).</source>
        <translation>No se pudo crear la base de datos %1: la carpeta %2 no permite escritura (%3).</translation>
    </message>
    <message>
        <source>não é um banco de dados (o conteúdo é outro, ou o arquivo está danificado)</source>
        <translation>no es una base de datos (el contenido es otro, o el archivo está dañado)</translation>
    </message>
    <message>
        <source>está danificado</source>
        <translation>está dañado</translation>
    </message>
    <message>
        <source>não existe</source>
        <translation>no existe</translation>
    </message>
    <message>
        <source>não pode ser usado porque a pasta %1 não permite gravação (%2): o banco cria nela os arquivos -wal e -shm de cada arquivo</source>
        <translation>no puede usarse porque la carpeta %1 no permite escritura (%2): la base crea en ella los archivos -wal y -shm de cada archivo</translation>
    </message>
    <message>
        <source>não permite leitura e gravação (%1)</source>
        <translation>no permite lectura y escritura (%1)</translation>
    </message>
    <message>
        <source>só pode ser lido, não gravado</source>
        <translation>solo puede leerse, no grabarse</translation>
    </message>
    <message>
        <source>não pode ser usado: %1 (%2)</source>
        <translation>no puede usarse: %1 (%2)</translation>
    </message>
    <message>
        <source>não pode ser usado: %1</source>
        <translation>no puede usarse: %1</translation>
    </message>
    <message>
        <source>o arquivo principal %1</source>
        <translation>el archivo principal %1</translation>
    </message>
    <message>
        <source>o arquivo %1 do esquema %2</source>
        <translation>el archivo %1 del esquema %2</translation>
    </message>
    <message>
        <source>Banco de dados não encontrado: %1</source>
        <translation>Base de datos no encontrada: %1</translation>
    </message>
    <message>
        <source>Arquivo do esquema %1 não encontrado: %2</source>
        <translation>Archivo del esquema %1 no encontrado: %2</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 está vazio (0 bytes), não é um arquivo de banco de dados; ele fica como está.</source>
        <translation>No se pudo abrir la base de datos %1: %2 está vacío (0 bytes), no es un archivo de base de datos; se deja como está.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 %3.</source>
        <translation>No se pudo abrir la base de datos %1: %2 %3.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 não é um arquivo deste banco de dados (faltam nele as tabelas %3); ele fica como está.</source>
        <translation>No se pudo abrir la base de datos %1: %2 no es un archivo de esta base de datos (le faltan las tablas %3); se deja como está.</translation>
    </message>
    <message>
        <source>Não foi possível gravar no banco de dados %1: o arquivo %2 foi apagado ou substituído enquanto estava em uso (o caminho não leva mais ao arquivo que esta sessão abriu), e o que fosse gravado nele se perderia. A transação foi desfeita. Feche o programa e, se houver uma cópia de segurança do banco, restaure-a antes de abri-lo de novo.</source>
        <translation>No se pudo grabar en la base de datos %1: el archivo %2 fue borrado o sustituido mientras estaba en uso (la ruta ya no lleva al archivo que esta sesión abrió), y lo que se grabara en él se perdería. La transacción fue deshecha. Cierre el programa y, si hay una copia de seguridad de la base de datos, restáurela antes de abrirlo de nuevo.</translation>
    </message>
    <message>
        <source>A gravação no arquivo %1 não pôde ser confirmada no disco (%2): o que foi gravado pode se perder se o computador desligar. Verifique o disco antes de continuar.</source>
        <translation>La grabación en el archivo %1 no pudo confirmarse en el disco (%2): lo grabado puede perderse si el equipo se apaga. Verifique el disco antes de continuar.</translation>
    </message>
    <message>
        <source>%1 é %2 do arquivo %3.</source>
        <translation>%1 es %2 del archivo %3.</translation>
    </message>
    <message>
        <source>%1 não foi apagado: não é mais o arquivo que esta criação pôs no lugar, e fica como está.</source>
        <translation>%1 no se borró: ya no es el archivo que esta creación puso en su lugar, y se deja como está.</translation>
    </message>
    <message>
        <source>A pasta %1 é o que restou de uma criação do banco de dados %2 que foi interrompida antes de terminar: o banco não usa essa pasta nem nada do que há nela, que fica como está. Se não precisar do que há nela, apague-a, com tudo o que ela contém.</source>
        <translation>La carpeta %1 es lo que quedó de una creación de la base de datos %2 que se interrumpió antes de terminar: la base no usa esa carpeta ni nada de lo que hay en ella, que se deja como está. Si no necesita lo que hay en ella, bórrela, con todo lo que contiene.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: outra sessão grava nele, e a espera terminou.</source>
        <translation>No se pudo abrir la base de datos %1: otra sesión escribe en ella, y la espera terminó.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: o registro das gravações %2 não é do arquivo %3 que está agora nesse caminho (foi escrito para outro arquivo com esse nome, que foi substituído), e não pôde ser posto à parte (%4). Ele não foi aplicado ao arquivo.</source>
        <translation>No se pudo abrir la base de datos %1: el registro de escrituras %2 no es del archivo %3 que está ahora en esa ruta (se escribió para otro archivo con ese nombre, que fue sustituido), y no se pudo apartar (%4). No se aplicó al archivo.</translation>
    </message>
    <message>
        <source>O registro das gravações %1 não era do arquivo %2 que está agora nesse caminho: foi escrito para outro arquivo com esse nome, que foi substituído (outro arquivo foi posto no lugar dele). Ele não foi aplicado a este arquivo, que é lido como está, e foi guardado à parte, sem ser usado, como %3 (o que ele registra é do arquivo anterior).%4 Se não precisar dele, apague-o.</source>
        <translation>El registro de escrituras %1 no era del archivo %2 que está ahora en esa ruta: se escribió para otro archivo con ese nombre, que fue sustituido (se puso otro archivo en su lugar). No se aplicó a este archivo, que se lee como está, y se guardó aparte, sin usarse, como %3 (lo que registra es del archivo anterior).%4 Si no lo necesita, bórrelo.</translation>
    </message>
    <message>
        <source>O índice dele foi guardado como %1.</source>
        <translation>Su índice se guardó como %1.</translation>
    </message>
    <message>
        <source>Não foi possível gravar no banco de dados %1: o disco da pasta %2 está cheio. Libere espaço nesse disco e tente de novo.</source>
        <translation>No se pudo escribir en la base de datos %1: el disco de la carpeta %2 está lleno. Libere espacio en ese disco e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 está danificado; a verificação do SQLite (quick_check) encontrou nele: %3</source>
        <translation>No se pudo abrir la base de datos %1: %2 está dañado; la verificación de SQLite (quick_check) encontró en él: %3</translation>
    </message>
    <message>
        <source>Nenhum arquivo foi alterado. Feche os programas que usam o banco de dados e restaure esse arquivo de uma cópia de segurança.</source>
        <translation>No se modificó ningún archivo. Cierre los programas que usan la base de datos y restaure ese archivo de una copia de seguridad.</translation>
    </message>
</context>
<context>
    <name>kevra::erpdb::OracleDialect</name>
    <message>
        <source>pt_BR</source>
        <comment>The locale whose number format the busy message uses.</comment>
        <translation>es_ES</translation>
    </message>
    <message>
        <source>Banco de dados ocupado por outra sessão: a espera de %1 s terminou sem que fosse possível executar &quot;%2&quot;.</source>
        <translation>Base de datos ocupada por otra sesión: la espera de %1 s terminó sin que fuera posible ejecutar &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Os dados lidos pela transação foram alterados por outra sessão antes que &quot;%1&quot; pudesse gravar: desfaça a transação e execute-a de novo.</source>
        <translation>Los datos leídos por la transacción fueron modificados por otra sesión antes de que &quot;%1&quot; pudiera grabar: deshaga la transacción y ejecútela de nuevo.</translation>
    </message>
    <message>
        <source>O banco de dados %1 está sendo criado por outra sessão: a espera de %2 s terminou antes que ela o terminasse.</source>
        <translation>La base de datos %1 está siendo creada por otra sesión: la espera de %2 s terminó antes de que ella la terminara.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 está ocupado: %3</source>
        <translation>No se pudo abrir la base de datos %1: %2 está ocupado: %3</translation>
    </message>
    <message>
        <source>O arquivo %1 está ocupado: a verificação dele esperou %2 s por outra sessão.</source>
        <translation>El archivo %1 está ocupado: su verificación esperó %2 s a otra sesión.</translation>
    </message>
</context>
<context>
    <name>kevra::report</name>
    <message>
        <source>Não foi possível iniciar uma nova página.</source>
        <translation>No se pudo iniciar una nueva página.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1: o disco está cheio.</source>
        <translation>No se pudo grabar el archivo %1: el disco está lleno.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1: %2</source>
        <translation>No se pudo grabar el archivo %1: %2</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1.</source>
        <translation>No se pudo grabar el archivo %1.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a impressora %1.</source>
        <translation>No se pudo iniciar la impresora %1.</translation>
    </message>
</context>
<context>
    <name>kevra::report::PreviewWidget</name>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Imprimindo...</source>
        <translation>Imprimiendo...</translation>
    </message>
</context>
<context>
    <name>kevra::textprint</name>
    <message>
        <source>Não foi possível gravar a impressão em &quot;%1&quot;: %2</source>
        <translation>No se pudo grabar la impresión en &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>O comando &quot;lp&quot; do CUPS não está instalado (pacote cups-client): não é possível enviar a impressão à fila. Instale-o ou imprima para um arquivo.</source>
        <translation>El comando &quot;lp&quot; de CUPS no está instalado (paquete cups-client): no es posible enviar la impresión a la cola. Instálelo o imprima en un archivo.</translation>
    </message>
    <message>
        <source>Nome de fila de impressão inválido: &quot;%1&quot;.</source>
        <translation>Nombre de cola de impresión no válido: &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o comando &quot;lp&quot;: %1</source>
        <translation>No se pudo iniciar el comando &quot;lp&quot;: %1</translation>
    </message>
    <message>
        <source>O comando &quot;lp&quot; não terminou a tempo; a impressão foi cancelada.</source>
        <translation>El comando &quot;lp&quot; no terminó a tiempo; se canceló la impresión.</translation>
    </message>
    <message>
        <source>O CUPS recusou a impressão (lp terminou com código %1): %2</source>
        <translation>CUPS rechazó la impresión (lp terminó con el código %1): %2</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>As configurações da página não podem mudar com um relatório aberto.</source>
        <translation>La configuración de la página no puede cambiar con un informe abierto.</translation>
    </message>
    <message>
        <source>Número de linhas por página inválido: %1.</source>
        <translation>Número de líneas por página no válido: %1.</translation>
    </message>
    <message>
        <source>Número de colunas inválido: %1.</source>
        <translation>Número de columnas no válido: %1.</translation>
    </message>
    <message>
        <source>Linhas por polegada inválidas: %1 (use 6 ou 8).</source>
        <translation>Líneas por pulgada no válidas: %1 (use 6 u 8).</translation>
    </message>
    <message>
        <source>Caracteres por polegada inválidos: %1.</source>
        <translation>Caracteres por pulgada no válidos: %1.</translation>
    </message>
    <message>
        <source>Já existe um relatório aberto.</source>
        <translation>Ya hay un informe abierto.</translation>
    </message>
    <message>
        <source>Nenhum relatório aberto. Abra o relatório antes de imprimir.</source>
        <translation>No hay ningún informe abierto. Abra el informe antes de imprimir.</translation>
    </message>
    <message>
        <source>Posição fora da página: linha %1, coluna %2 (a página tem %3 linhas e %4 colunas).</source>
        <translation>Posición fuera de la página: línea %1, columna %2 (la página tiene %3 líneas y %4 columnas).</translation>
    </message>
</context>
<context>
    <name>kevra::textprint::PreviewDialog</name>
    <message>
        <source>Visualização - %1</source>
        <translation>Vista previa - %1</translation>
    </message>
    <message>
        <source>&lt; &amp;Anterior</source>
        <translation>&lt; &amp;Anterior</translation>
    </message>
    <message>
        <source>&amp;Próxima &gt;</source>
        <translation>&amp;Siguiente &gt;</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página entera</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño normal</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>I&amp;mpressora:</source>
        <translation>Im&amp;presora:</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>&amp;Salvar em arquivo...</source>
        <translation>&amp;Guardar en archivo...</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Arquivo %1</source>
        <translation>Archivo %1</translation>
    </message>
    <message>
        <source>Impressora padrão do sistema</source>
        <translation>Impresora predeterminada del sistema</translation>
    </message>
    <message>
        <source>Salvar impressão</source>
        <translation>Guardar impresión</translation>
    </message>
    <message>
        <source>Impressão ESC/P (*.prn);;Todos (*)</source>
        <translation>Impresión ESC/P (*.prn);;Todos (*)</translation>
    </message>
</context>
<context>
    <name>kevra::ui</name>
    <message>
        <source>Unidade</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <source>Pasta</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Arquivo %1</source>
        <translation>Archivo %1</translation>
    </message>
    <message>
        <source>O arquivo &quot;%1&quot; é um arquivo do banco de dados aberto e não pode ser substituído. Escolha outro arquivo.</source>
        <translation>El archivo &quot;%1&quot; es un archivo de la base de datos abierta y no se puede sustituir. Elija otro archivo.</translation>
    </message>
    <message>
        <source>O arquivo &quot;%1&quot; é o arquivo &quot;%2&quot; do banco de dados aberto e não pode ser substituído. Escolha outro arquivo.</source>
        <translation>El archivo &quot;%1&quot; es el archivo &quot;%2&quot; de la base de datos abierta y no se puede sustituir. Elija otro archivo.</translation>
    </message>
</context>
<context>
    <name>kevra::ui::MessageBox</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abortar</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Reintente</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Pasar por alto</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Todo</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o a todo</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Sí &amp;a todo</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Ayudar</translation>
    </message>
</context>
</TS>
