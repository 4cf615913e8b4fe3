<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>TF_Fretes_CTRC</name>
    <message>
        <source>Conhecimento de Transportes Rodoviário de Cargas</source>
        <translation>Conocimiento de Transporte Carretero de Cargas</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Pendentes</source>
        <translation>Pendientes</translation>
    </message>
    <message>
        <source>Impressos</source>
        <translation>Impresos</translation>
    </message>
    <message>
        <source>Cancelados</source>
        <translation>Cancelados</translation>
    </message>
    <message>
        <source>&amp;Atualizar</source>
        <translation>A&amp;ctualizar</translation>
    </message>
    <message>
        <source>Imprimir CTRC (&amp;36 linhas)</source>
        <translation>Imprimir CTRC (&amp;36 líneas)</translation>
    </message>
    <message>
        <source>Imprimir CTRC (&amp;48 linhas)</source>
        <translation>Imprimir CTRC (&amp;48 líneas)</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Nº CTRC</source>
        <translation>N.º CTRC</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Situación</translation>
    </message>
    <message>
        <source>Emissão</source>
        <translation>Emisión</translation>
    </message>
    <message>
        <source>Nat. operação</source>
        <translation>Nat. operación</translation>
    </message>
    <message>
        <source>Remetente</source>
        <translation>Remitente</translation>
    </message>
    <message>
        <source>Destinatário</source>
        <translation>Destinatario</translation>
    </message>
    <message>
        <source>Cidade de destino</source>
        <translation>Ciudad de destino</translation>
    </message>
    <message>
        <source>Carga</source>
        <translation>Carga</translation>
    </message>
    <message>
        <source>Volumes</source>
        <translation>Bultos</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Peso (kg)</source>
        <translation>Peso (kg)</translation>
    </message>
    <message>
        <source>Valor do frete</source>
        <translation>Valor del flete</translation>
    </message>
    <message>
        <source>Frete</source>
        <translation>Flete</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Placa</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>Pendente</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>Impresso</source>
        <translation>Impreso</translation>
    </message>
    <message>
        <source>Cancelado</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Pago</source>
        <translation>Pagado</translation>
    </message>
    <message>
        <source>A Pagar</source>
        <translation>A pagar</translation>
    </message>
    <message>
        <source>Pago por</source>
        <translation>Pagado por</translation>
    </message>
    <message>
        <source>Emissão dos Fretes</source>
        <translation>Emisión de los fletes</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor numérico válido.</source>
        <translation>&apos;%1&apos; no es un valor numérico válido.</translation>
    </message>
</context>
<context>
    <name>kevra::host::HostDatabase</name>
    <message>
        <source>A entrega da sessão não pôde ser gravada: %1</source>
        <translation>No se pudo grabar la entrega de la sesión: %1</translation>
    </message>
    <message>
        <source>A pasta do banco de dados de demonstração %1 não pôde ser criada.</source>
        <translation>No se pudo crear la carpeta de la base de datos de demostración %1.</translation>
    </message>
    <message>
        <source>O banco de dados de demonstração %1 não pôde ser criado: %2</source>
        <translation>No se pudo crear la base de datos de demostración %1: %2</translation>
    </message>
    <message>
        <source>O banco de dados de demonstração %1 não pôde ser aberto: %2</source>
        <translation>No se pudo abrir la base de datos de demostración %1: %2</translation>
    </message>
    <message>
        <source>As empresas de %1 não puderam ser lidas: %2</source>
        <translation>No se pudieron leer las empresas de %1: %2</translation>
    </message>
    <message>
        <source>O banco de dados %1 não existe mais: seus arquivos foram apagados ou movidos (talvez enquanto este programa o usava). O banco que este programa abriu ali da última vez (identificação %2) não está mais lá, e o que foi gravado nele não está no banco de demonstração novo, criado agora em seu lugar. Se houver uma cópia de segurança do banco anterior, feche o programa e restaure-a no lugar dos arquivos novos.</source>
        <translation>La base de datos %1 ya no existe: sus archivos fueron borrados o movidos (quizás mientras este programa la usaba). La base de datos que este programa abrió allí la última vez (identificación %2) ya no está, y lo que se grabó en ella no está en la nueva base de datos de demostración, creada ahora en su lugar. Si hay una copia de seguridad de la base de datos anterior, cierre el programa y restáurela en lugar de los archivos nuevos.</translation>
    </message>
    <message>
        <source>O banco de dados %1 não é o que este programa abriu ali da última vez (identificação %2; a deste é %3): seus arquivos foram apagados e criados de novo, ou substituídos por outros. O que foi gravado no banco anterior não está neste. Se houver uma cópia de segurança do banco anterior, feche o programa e restaure-a no lugar destes arquivos.</source>
        <translation>La base de datos %1 no es la que este programa abrió allí la última vez (identificación %2; la de esta es %3): sus archivos fueron borrados y creados de nuevo, o sustituidos por otros. Lo que se grabó en la base de datos anterior no está en esta. Si hay una copia de seguridad de la base de datos anterior, cierre el programa y restáurela en lugar de estos archivos.</translation>
    </message>
</context>
<context>
    <name>kevra::host::HostOptions</name>
    <message>
        <source>Abre a janela, entrega a sessão, roda o laço de eventos uma vez e sai.</source>
        <translation>Abre la ventana, entrega la sesión, ejecuta el bucle de eventos una vez y sale.</translation>
    </message>
    <message>
        <source>Arquivo do banco de dados de demonstração (criado e populado quando não existe), de preferência numa pasta só dele.</source>
        <translation>Archivo de la base de datos de demostración (creado y poblado cuando no existe), preferentemente en una carpeta propia.</translation>
    </message>
    <message>
        <source>Plug-in a carregar (padrão: o libP52816_TK40377.so desta compilação).</source>
        <translation>Plug-in a cargar (por defecto: el libP52816_TK40377.so de esta compilación).</translation>
    </message>
    <message>
        <source>Idioma entregue ao plug-in: 1 português, 2 espanhol, 3 inglês.</source>
        <translation>Idioma entregado al plug-in: 1 portugués, 2 español, 3 inglés.</translation>
    </message>
    <message>
        <source>Empresa entregue ao plug-in como sua empresa padrão.</source>
        <translation>Empresa entregada al plug-in como su empresa por defecto.</translation>
    </message>
    <message>
        <source>Host do plug-in KEVRA: abre o banco de dados ERP de demonstração e oferece as funções do plug-in.</source>
        <translation>Host del plug-in KEVRA: abre la base de datos ERP de demostración y ofrece las funciones del plug-in.</translation>
    </message>
    <message>
        <source>Argumento inesperado: %1</source>
        <translation>Argumento inesperado: %1</translation>
    </message>
    <message>
        <source>--language aceita 1, 2 ou 3, não &quot;%1&quot;.</source>
        <translation>--language acepta 1, 2 o 3, no &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--company aceita um código de empresa positivo, não &quot;%1&quot;.</source>
        <translation>--company acepta un código de empresa positivo, no &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Opções do Qt, tomadas pela aplicação gráfica: %1</source>
        <translation>Opciones de Qt, tomadas por la aplicación gráfica: %1</translation>
    </message>
</context>
<context>
    <name>kevra::host::HostProgram</name>
    <message>
        <source>A empresa %1 não existe no banco de dados %2. Suas empresas: %3.</source>
        <translation>La empresa %1 no existe en la base de datos %2. Sus empresas: %3.</translation>
    </message>
    <message>
        <source>Abrindo o banco de dados %1 e verificando seus arquivos…</source>
        <translation>Abriendo la base de datos %1 y verificando sus archivos…</translation>
    </message>
</context>
<context>
    <name>kevra::host::MainWindow</name>
    <message>
        <source>Tabela de preço por e-mail</source>
        <translation>Tabla de precios por correo</translation>
    </message>
    <message>
        <source>Enviar tabela de preço…</source>
        <translation>Enviar tabla de precios…</translation>
    </message>
    <message>
        <source>Enviar tabela de preço (não modal)…</source>
        <translation>Enviar tabla de precios (no modal)…</translation>
    </message>
    <message>
        <source>Fretes CTRC</source>
        <translation>Fletes CTRC</translation>
    </message>
    <message>
        <source>Nenhum CTRC selecionado. Selecione na lista os CTRC a imprimir.</source>
        <translation>Ningún CTRC seleccionado. Seleccione en la lista los CTRC a imprimir.</translation>
    </message>
</context>
<context>
    <name>kevra::host::PluginLibrary</name>
    <message>
        <source>O plug-in %1 não tem a exportação %2.</source>
        <translation>El plug-in %1 no tiene la exportación %2.</translation>
    </message>
    <message>
        <source>A biblioteca do plug-in %1 não existe.</source>
        <translation>La biblioteca del plug-in %1 no existe.</translation>
    </message>
    <message>
        <source>A biblioteca do plug-in %1 não pôde ser carregada: %2</source>
        <translation>La biblioteca del plug-in %1 no se pudo cargar: %2</translation>
    </message>
</context>
</TS>
