<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>GradePesquisa</name>
    <message>
        <source>A lista está fechada: refaça a pesquisa antes de confirmar.</source>
        <translation>The list is closed: run the search again before confirming.</translation>
    </message>
</context>
<context>
    <name>TF_CheckTabelaPrecoEmail</name>
    <message>
        <source> Mensagem do Sistema </source>
        <translation> System Message </translation>
    </message>
</context>
<context>
    <name>TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Show the details of the selected item</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Print the data of the query</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Show the chart of the query</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Chart</translation>
    </message>
</context>
<context>
    <name>TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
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
        <translation>&lt;Insert a Title&gt;</translation>
    </message>
</context>
<context>
    <name>TF_Notify</name>
    <message>
        <source>Enviar Notificação</source>
        <translation>Send Notification</translation>
    </message>
    <message>
        <source>&amp;Enviar</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>Remetente</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Destinatários</source>
        <translation>Recipients</translation>
    </message>
    <message>
        <source>Selecionar outro e-mail da entidade</source>
        <translation>Select another e-mail address of the entity</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Deselect All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>Assunto</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Selecionar o Assunto</source>
        <translation>Select the Subject</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Anexo</source>
        <translation>Attachment</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Tamanho</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Anexar Arquivo</source>
        <translation>Attach File</translation>
    </message>
    <message>
        <source>Remover Anexo</source>
        <translation>Remove Attachment</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search Mode:</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Searches anywhere in the field</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Searches the start of the field</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Searches the end of the field</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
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
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Filter error!</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal2</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;As typed</translation>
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
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;As typed</translation>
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
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;As typed</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Deselect All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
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
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Nome de campo ativo inválido: &quot;%1&quot;. Use um identificador simples.</source>
        <translation>Invalid active-flag field name: &quot;%1&quot;. Use a plain identifier.</translation>
    </message>
    <message>
        <source>A pesquisa mostra no máximo 9 campos de dados; o comando tem %1.</source>
        <translation>The search shows at most 9 data fields; the statement has %1.</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Normal size</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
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
        <translation>Report</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>View the report on video</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Send E-mail</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>&amp;Export</translation>
    </message>
</context>
<context>
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
</context>
<context>
    <name>TF_RTabelaPrecoEmail</name>
    <message>
        <source>A empresa %1 não está cadastrada. Nenhuma tabela de preço foi enviada.</source>
        <translation>Company %1 is not registered. No price table was sent.</translation>
    </message>
    <message>
        <source>Enviando a tabela de preço ao agente %1 (%2 de %3)</source>
        <translation>Sending the price table to agent %1 (%2 of %3)</translation>
    </message>
    <message>
        <source>Equipe Venda</source>
        <translation>Sales Team</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt; Todas &gt;</source>
        <translation>&lt; All &gt;</translation>
    </message>
    <message>
        <source>Agentes</source>
        <translation>Agents</translation>
    </message>
    <message>
        <source>Selecione o Almoxarifado clicando na lupa ao lado ou teclando F3</source>
        <translation>Select the warehouse by clicking the magnifier beside it or pressing F3</translation>
    </message>
    <message>
        <source>&lt; Todos &gt;</source>
        <translation>&lt; All &gt;</translation>
    </message>
    <message>
        <source>Linhas</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>Tabelas</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>Enviar somente tabelas com tipo preço</source>
        <translation>Send only tables with price type</translation>
    </message>
    <message>
        <source>Único</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Calculado por Condição de Pagamento</source>
        <translation>Calculated by Payment Term</translation>
    </message>
    <message>
        <source>Condições Pagamento</source>
        <translation>Payment Terms</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Limpar Condições Pagamento listando todas as Condições da Tabela</source>
        <translation>Clear the payment terms, listing every term of the table</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Listar Peso Médio do Produto</source>
        <translation>List the Product&apos;s Average Weight</translation>
    </message>
</context>
<context>
    <name>TF_RelatorioExportar</name>
    <message>
        <source>Formato</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Path</translation>
    </message>
</context>
<context>
    <name>TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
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
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>LibExit: a biblioteca P52816_TK40377 ainda está em uso: uma de suas janelas ou tarefas não terminou. Nada foi liberado; chame LibExit de novo quando ela terminar.</source>
        <translation>LibExit: the P52816_TK40377 library is still in use: one of its windows or tasks has not finished. Nothing was released; call LibExit again once it has finished.</translation>
    </message>
    <message>
        <source>LibExit: a biblioteca P52816_TK40377 ainda está em uso: a janela &quot;%1&quot; está aberta. Nada foi liberado; chame LibExit de novo depois de fechá-la.</source>
        <translation>LibExit: the P52816_TK40377 library is still in use: the window &quot;%1&quot; is open. Nothing was released; call LibExit again after closing it.</translation>
    </message>
    <message>
        <source>%1: chamada fora da thread da QApplication do host. A biblioteca P52816_TK40377 só atende na thread da interface; nada foi feito.</source>
        <translation>%1: called outside the thread of the host&apos;s QApplication. The P52816_TK40377 library answers only on the user-interface thread; nothing was done.</translation>
    </message>
    <message>
        <source>%1: a biblioteca P52816_TK40377 já foi finalizada por LibExit.</source>
        <translation>%1: the P52816_TK40377 library has already been finished by LibExit.</translation>
    </message>
    <message>
        <source>%1: a QApplication do host terminou, e com ela a biblioteca P52816_TK40377; ela não pode mais ser usada.</source>
        <translation>%1: the host&apos;s QApplication has ended, and the P52816_TK40377 library with it; it can no longer be used.</translation>
    </message>
    <message>
        <source>A biblioteca P52816_TK40377 já foi finalizada por LibExit: esta janela não pode mais ser usada. Feche-a.</source>
        <translation>The P52816_TK40377 library has already been finished by LibExit: this window can no longer be used. Close it.</translation>
    </message>
</context>
<context>
    <name>kevra::ctrc</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>Formulário de CTRC não informado.</source>
        <translation>No CTRC form was given.</translation>
    </message>
    <message>
        <source>Além do erro da impressão, o relatório não pôde ser fechado: %1</source>
        <translation>Besides the printing error, the report could not be closed: %1</translation>
    </message>
    <message>
        <source>Além do erro da impressão, a lista de CTRC não pôde ser atualizada: %1</source>
        <translation>Besides the printing error, the CTRC list could not be refreshed: %1</translation>
    </message>
</context>
<context>
    <name>kevra::db::Field</name>
    <message>
        <source>&apos;%1&apos; não é um valor inteiro válido</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor de ponto flutuante válido</source>
        <translation>&apos;%1&apos; is not a valid floating point value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data e hora válida</source>
        <translation>&apos;%1&apos; is not a valid date and time</translation>
    </message>
</context>
<context>
    <name>kevra::erpdb::DatabaseFiles</name>
    <message>
        <source>o registro das gravações (write-ahead log)</source>
        <translation>the write-ahead log</translation>
    </message>
    <message>
        <source>o índice do registro das gravações</source>
        <translation>the index of the write-ahead log</translation>
    </message>
    <message>
        <source>o diário de uma transação</source>
        <translation>the journal of a transaction</translation>
    </message>
    <message>
        <source>O arquivo do esquema %1 já existe: %2</source>
        <translation>The file of the schema %1 already exists: %2</translation>
    </message>
    <message>
        <source>O banco de dados já existe: %1</source>
        <translation>The database already exists: %1</translation>
    </message>
    <message>
        <source>%1 é %2 do arquivo %3, que não existe.</source>
        <translation>%1 is %2 of the file %3, which does not exist.</translation>
    </message>
    <message>
        <source>O arquivo principal %1 do banco de dados não existe, mas restam outros arquivos do banco, que ficam como estão:
%2
Restaure o arquivo principal de uma cópia de segurança; ou, para começar um banco novo sem os dados desses arquivos, mova-os ou apague-os, com os arquivos -wal e -shm ao lado deles.</source>
        <translation>The main file %1 of the database does not exist, but other files of the database remain, and they are left as they are:
%2
Restore the main file from a backup; or, to start a new database without the data of these files, move them away or delete them, with the -wal and -shm files beside them.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: restam ao lado dele arquivos de um banco apagado, que ficam como estão:
%2
Um banco novo não é criado ao lado deles, porque o SQLite tomaria o que eles registram como do arquivo novo. Se os dados do banco apagado não são mais necessários, mova ou apague esses arquivos; senão, restaure de uma cópia de segurança os arquivos que faltam.</source>
        <translation>The database %1 could not be created: files of a deleted database remain beside it, and they are left as they are:
%2
No new database is created beside them, because SQLite would take what they record as the new file&apos;s. If the data of the deleted database is no longer needed, move these files away or delete them; otherwise, restore the missing files from a backup.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: o arquivo %2 não pôde ser posto no lugar (%3).</source>
        <translation>The database %1 could not be created: the file %2 could not be moved into place (%3).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: a lista de arquivos da pasta %2 não pôde ser gravada no disco (%3).</source>
        <translation>The database %1 could not be created: the list of files of the folder %2 could not be written to the disk (%3).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: a pasta em que ele é feito antes de ser posto no lugar não pôde ser criada em %2 (%3).</source>
        <translation>The database %1 could not be created: the folder it is made in before it is moved into place could not be created in %2 (%3).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: %2
O que foi feito dele até aí, numa pasta à parte, foi apagado; nenhum outro arquivo foi alterado.</source>
        <translation>The database %1 could not be created: %2
What had been made of it so far, in a folder of its own, was deleted; no other file was changed.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: o registro das gravações de %2 não foi incorporado ao arquivo.</source>
        <translation>The database %1 could not be created: the write-ahead log of %2 was not folded into the file.</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: o registro das mudanças dos arquivos para o lugar não pôde ser gravado (%2).</source>
        <translation>The database %1 could not be created: the record of the files&apos; moves into place could not be written (%2).</translation>
    </message>
    <message>
        <source>Não foi possível criar o banco de dados %1: a pasta %2 não permite gravação (%3).</source>
        <translation>The database %1 could not be created: the folder %2 cannot be written (%3).</translation>
    </message>
    <message>
        <source>não é um banco de dados (o conteúdo é outro, ou o arquivo está danificado)</source>
        <translation>is not a database (its content is something else, or the file is damaged)</translation>
    </message>
    <message>
        <source>está danificado</source>
        <translation>is damaged</translation>
    </message>
    <message>
        <source>não existe</source>
        <translation>does not exist</translation>
    </message>
    <message>
        <source>não pode ser usado porque a pasta %1 não permite gravação (%2): o banco cria nela os arquivos -wal e -shm de cada arquivo</source>
        <translation>cannot be used because the folder %1 cannot be written (%2): the database creates the -wal and -shm files of each file there</translation>
    </message>
    <message>
        <source>não permite leitura e gravação (%1)</source>
        <translation>cannot be read and written (%1)</translation>
    </message>
    <message>
        <source>só pode ser lido, não gravado</source>
        <translation>can only be read, not written</translation>
    </message>
    <message>
        <source>não pode ser usado: %1 (%2)</source>
        <translation>cannot be used: %1 (%2)</translation>
    </message>
    <message>
        <source>não pode ser usado: %1</source>
        <translation>cannot be used: %1</translation>
    </message>
    <message>
        <source>o arquivo principal %1</source>
        <translation>the main file %1</translation>
    </message>
    <message>
        <source>o arquivo %1 do esquema %2</source>
        <translation>the file %1 of the schema %2</translation>
    </message>
    <message>
        <source>Banco de dados não encontrado: %1</source>
        <translation>Database not found: %1</translation>
    </message>
    <message>
        <source>Arquivo do esquema %1 não encontrado: %2</source>
        <translation>File of the schema %1 not found: %2</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 está vazio (0 bytes), não é um arquivo de banco de dados; ele fica como está.</source>
        <translation>The database %1 could not be opened: %2 is empty (0 bytes), it is not a database file; it is left as it is.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 %3.</source>
        <translation>The database %1 could not be opened: %2 %3.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 não é um arquivo deste banco de dados (faltam nele as tabelas %3); ele fica como está.</source>
        <translation>The database %1 could not be opened: %2 is not a file of this database (it lacks the tables %3); it is left as it is.</translation>
    </message>
    <message>
        <source>Não foi possível gravar no banco de dados %1: o arquivo %2 foi apagado ou substituído enquanto estava em uso (o caminho não leva mais ao arquivo que esta sessão abriu), e o que fosse gravado nele se perderia. A transação foi desfeita. Feche o programa e, se houver uma cópia de segurança do banco, restaure-a antes de abri-lo de novo.</source>
        <translation>Could not write to the database %1: the file %2 was deleted or replaced while in use (the path no longer leads to the file this session opened), and what was written into it would be lost. The transaction was undone. Close the program and, if there is a backup of the database, restore it before opening it again.</translation>
    </message>
    <message>
        <source>A gravação no arquivo %1 não pôde ser confirmada no disco (%2): o que foi gravado pode se perder se o computador desligar. Verifique o disco antes de continuar.</source>
        <translation>The write to the file %1 could not be confirmed on the disk (%2): what was written may be lost if the computer shuts down. Check the disk before going on.</translation>
    </message>
    <message>
        <source>%1 é %2 do arquivo %3.</source>
        <translation>%1 is %2 of the file %3.</translation>
    </message>
    <message>
        <source>%1 não foi apagado: não é mais o arquivo que esta criação pôs no lugar, e fica como está.</source>
        <translation>%1 was not deleted: it is no longer the file this creation put in place, and stays as it is.</translation>
    </message>
    <message>
        <source>A pasta %1 é o que restou de uma criação do banco de dados %2 que foi interrompida antes de terminar: o banco não usa essa pasta nem nada do que há nela, que fica como está. Se não precisar do que há nela, apague-a, com tudo o que ela contém.</source>
        <translation>The folder %1 is what is left of a creation of the database %2 that was interrupted before it finished: the database uses neither that folder nor anything in it, which stays as it is. If you do not need what is in it, delete it, with everything it holds.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: outra sessão grava nele, e a espera terminou.</source>
        <translation>The database %1 could not be opened: another session is writing into it, and the wait ran out.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: o registro das gravações %2 não é do arquivo %3 que está agora nesse caminho (foi escrito para outro arquivo com esse nome, que foi substituído), e não pôde ser posto à parte (%4). Ele não foi aplicado ao arquivo.</source>
        <translation>The database %1 could not be opened: the write-ahead log %2 does not belong to the file %3 now at that path (it was written for another file of that name, which was replaced), and it could not be set aside (%4). It was not applied to the file.</translation>
    </message>
    <message>
        <source>O registro das gravações %1 não era do arquivo %2 que está agora nesse caminho: foi escrito para outro arquivo com esse nome, que foi substituído (outro arquivo foi posto no lugar dele). Ele não foi aplicado a este arquivo, que é lido como está, e foi guardado à parte, sem ser usado, como %3 (o que ele registra é do arquivo anterior).%4 Se não precisar dele, apague-o.</source>
        <translation>The write-ahead log %1 did not belong to the file %2 now at that path: it was written for another file of that name, which was replaced (another file was put in its place). It was not applied to this file, which is read as it is, and it was kept aside, unused, as %3 (what it records belongs to the previous file).%4 If you do not need it, delete it.</translation>
    </message>
    <message>
        <source>O índice dele foi guardado como %1.</source>
        <translation>Its index was kept as %1.</translation>
    </message>
    <message>
        <source>Não foi possível gravar no banco de dados %1: o disco da pasta %2 está cheio. Libere espaço nesse disco e tente de novo.</source>
        <translation>Could not write into the database %1: the disk of the folder %2 is full. Free space on that disk and try again.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 está danificado; a verificação do SQLite (quick_check) encontrou nele: %3</source>
        <translation>The database %1 could not be opened: %2 is damaged; SQLite&apos;s check (quick_check) found in it: %3</translation>
    </message>
    <message>
        <source>Nenhum arquivo foi alterado. Feche os programas que usam o banco de dados e restaure esse arquivo de uma cópia de segurança.</source>
        <translation>No file was changed. Close the programs that use the database and restore that file from a backup.</translation>
    </message>
</context>
<context>
    <name>kevra::erpdb::OracleDialect</name>
    <message>
        <source>pt_BR</source>
        <comment>The locale whose number format the busy message uses.</comment>
        <translation>en_US</translation>
    </message>
    <message>
        <source>Banco de dados ocupado por outra sessão: a espera de %1 s terminou sem que fosse possível executar &quot;%2&quot;.</source>
        <translation>Database busy with another session: the wait of %1 s ended before &quot;%2&quot; could run.</translation>
    </message>
    <message>
        <source>Os dados lidos pela transação foram alterados por outra sessão antes que &quot;%1&quot; pudesse gravar: desfaça a transação e execute-a de novo.</source>
        <translation>The data the transaction read was changed by another session before &quot;%1&quot; could write: roll the transaction back and run it again.</translation>
    </message>
    <message>
        <source>O banco de dados %1 está sendo criado por outra sessão: a espera de %2 s terminou antes que ela o terminasse.</source>
        <translation>The database %1 is being created by another session: the wait of %2 s ended before it finished.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1: %2 está ocupado: %3</source>
        <translation>The database %1 could not be opened: %2 is busy: %3</translation>
    </message>
    <message>
        <source>O arquivo %1 está ocupado: a verificação dele esperou %2 s por outra sessão.</source>
        <translation>The file %1 is busy: its check waited %2 s for another session.</translation>
    </message>
</context>
<context>
    <name>kevra::report</name>
    <message>
        <source>Não foi possível iniciar uma nova página.</source>
        <translation>A new page could not be started.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1: o disco está cheio.</source>
        <translation>The file %1 could not be written: the disk is full.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1: %2</source>
        <translation>The file %1 could not be written: %2</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1.</source>
        <translation>The file %1 could not be written.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a impressora %1.</source>
        <translation>The printer %1 could not be started.</translation>
    </message>
</context>
<context>
    <name>kevra::report::PreviewWidget</name>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Imprimindo...</source>
        <translation>Printing...</translation>
    </message>
</context>
<context>
    <name>kevra::textprint</name>
    <message>
        <source>Não foi possível gravar a impressão em &quot;%1&quot;: %2</source>
        <translation>The print could not be written to &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>O comando &quot;lp&quot; do CUPS não está instalado (pacote cups-client): não é possível enviar a impressão à fila. Instale-o ou imprima para um arquivo.</source>
        <translation>The CUPS command &quot;lp&quot; is not installed (package cups-client): the print cannot be sent to the queue. Install it or print to a file.</translation>
    </message>
    <message>
        <source>Nome de fila de impressão inválido: &quot;%1&quot;.</source>
        <translation>Invalid print queue name: &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o comando &quot;lp&quot;: %1</source>
        <translation>The &quot;lp&quot; command could not be started: %1</translation>
    </message>
    <message>
        <source>O comando &quot;lp&quot; não terminou a tempo; a impressão foi cancelada.</source>
        <translation>The &quot;lp&quot; command did not finish in time; the print was cancelled.</translation>
    </message>
    <message>
        <source>O CUPS recusou a impressão (lp terminou com código %1): %2</source>
        <translation>CUPS refused the print (lp ended with code %1): %2</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>As configurações da página não podem mudar com um relatório aberto.</source>
        <translation>The page settings cannot change while a report is open.</translation>
    </message>
    <message>
        <source>Número de linhas por página inválido: %1.</source>
        <translation>Invalid number of lines per page: %1.</translation>
    </message>
    <message>
        <source>Número de colunas inválido: %1.</source>
        <translation>Invalid number of columns: %1.</translation>
    </message>
    <message>
        <source>Linhas por polegada inválidas: %1 (use 6 ou 8).</source>
        <translation>Invalid lines per inch: %1 (use 6 or 8).</translation>
    </message>
    <message>
        <source>Caracteres por polegada inválidos: %1.</source>
        <translation>Invalid characters per inch: %1.</translation>
    </message>
    <message>
        <source>Já existe um relatório aberto.</source>
        <translation>A report is already open.</translation>
    </message>
    <message>
        <source>Nenhum relatório aberto. Abra o relatório antes de imprimir.</source>
        <translation>No report is open. Open the report before printing.</translation>
    </message>
    <message>
        <source>Posição fora da página: linha %1, coluna %2 (a página tem %3 linhas e %4 colunas).</source>
        <translation>Position outside the page: line %1, column %2 (the page has %3 lines and %4 columns).</translation>
    </message>
</context>
<context>
    <name>kevra::textprint::PreviewDialog</name>
    <message>
        <source>Visualização - %1</source>
        <translation>Preview - %1</translation>
    </message>
    <message>
        <source>&lt; &amp;Anterior</source>
        <translation>&lt; P&amp;revious</translation>
    </message>
    <message>
        <source>&amp;Próxima &gt;</source>
        <translation>&amp;Next &gt;</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Normal size</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>I&amp;mpressora:</source>
        <translation>Print&amp;er:</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Salvar em arquivo...</source>
        <translation>&amp;Save to file...</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Arquivo %1</source>
        <translation>File %1</translation>
    </message>
    <message>
        <source>Impressora padrão do sistema</source>
        <translation>System default printer</translation>
    </message>
    <message>
        <source>Salvar impressão</source>
        <translation>Save print</translation>
    </message>
    <message>
        <source>Impressão ESC/P (*.prn);;Todos (*)</source>
        <translation>ESC/P print (*.prn);;All (*)</translation>
    </message>
</context>
<context>
    <name>kevra::ui</name>
    <message>
        <source>Unidade</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>Pasta</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Arquivo %1</source>
        <translation>%1 file</translation>
    </message>
    <message>
        <source>O arquivo &quot;%1&quot; é um arquivo do banco de dados aberto e não pode ser substituído. Escolha outro arquivo.</source>
        <translation>The file &quot;%1&quot; is a file of the open database and cannot be replaced. Choose another file.</translation>
    </message>
    <message>
        <source>O arquivo &quot;%1&quot; é o arquivo &quot;%2&quot; do banco de dados aberto e não pode ser substituído. Escolha outro arquivo.</source>
        <translation>The file &quot;%1&quot; is the open database&apos;s file &quot;%2&quot; and cannot be replaced. Choose another file.</translation>
    </message>
</context>
<context>
    <name>kevra::ui::MessageBox</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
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
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o to All</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
</context>
</TS>
