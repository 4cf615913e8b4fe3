<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>TF_Fretes_CTRC</name>
    <message>
        <source>Conhecimento de Transportes Rodoviário de Cargas</source>
        <translation>Road Cargo Consignment Notes</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Pendentes</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Impressos</source>
        <translation>Printed</translation>
    </message>
    <message>
        <source>Cancelados</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>&amp;Atualizar</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>Imprimir CTRC (&amp;36 linhas)</source>
        <translation>Print CTRC (&amp;36 lines)</translation>
    </message>
    <message>
        <source>Imprimir CTRC (&amp;48 linhas)</source>
        <translation>Print CTRC (&amp;48 lines)</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Nº CTRC</source>
        <translation>CTRC no.</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Emissão</source>
        <translation>Issued</translation>
    </message>
    <message>
        <source>Nat. operação</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>Remetente</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Destinatário</source>
        <translation>Recipient</translation>
    </message>
    <message>
        <source>Cidade de destino</source>
        <translation>Destination city</translation>
    </message>
    <message>
        <source>Carga</source>
        <translation>Cargo</translation>
    </message>
    <message>
        <source>Volumes</source>
        <translation>Packages</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Peso (kg)</source>
        <translation>Weight (kg)</translation>
    </message>
    <message>
        <source>Valor do frete</source>
        <translation>Freight value</translation>
    </message>
    <message>
        <source>Frete</source>
        <translation>Freight</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Plate</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Driver</translation>
    </message>
    <message>
        <source>Pendente</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Impresso</source>
        <translation>Printed</translation>
    </message>
    <message>
        <source>Cancelado</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Pago</source>
        <translation>Paid</translation>
    </message>
    <message>
        <source>A Pagar</source>
        <translation>To pay</translation>
    </message>
    <message>
        <source>Pago por</source>
        <translation>Paid by</translation>
    </message>
    <message>
        <source>Emissão dos Fretes</source>
        <translation>Freight printing</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor numérico válido.</source>
        <translation>&apos;%1&apos; is not a valid numeric value.</translation>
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
</context>
<context>
    <name>kevra::erpdb::OracleDialect</name>
    <message>
        <source>O banco de dados %1 está sendo criado por outra sessão: a espera de %2 s terminou antes que ela o terminasse.</source>
        <translation>The database %1 is being created by another session: the wait of %2 s ended before it finished.</translation>
    </message>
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
        <source>Não foi possível abrir o banco de dados %1: %2 está ocupado: %3</source>
        <translation>The database %1 could not be opened: %2 is busy: %3</translation>
    </message>
</context>
<context>
    <name>kevra::host::HostDatabase</name>
    <message>
        <source>A entrega da sessão não pôde ser gravada: %1</source>
        <translation>The session hand-over could not be written: %1</translation>
    </message>
    <message>
        <source>A pasta do banco de dados de demonstração %1 não pôde ser criada.</source>
        <translation>The folder of the demo database %1 could not be created.</translation>
    </message>
    <message>
        <source>O banco de dados de demonstração %1 não pôde ser criado: %2</source>
        <translation>The demo database %1 could not be created: %2</translation>
    </message>
    <message>
        <source>O banco de dados de demonstração %1 não pôde ser aberto: %2</source>
        <translation>The demo database %1 could not be opened: %2</translation>
    </message>
    <message>
        <source>As empresas de %1 não puderam ser lidas: %2</source>
        <translation>The companies of %1 could not be read: %2</translation>
    </message>
    <message>
        <source>O banco de dados %1 não existe mais: seus arquivos foram apagados ou movidos (talvez enquanto este programa o usava). O banco que este programa abriu ali da última vez (identificação %2) não está mais lá, e o que foi gravado nele não está no banco de demonstração novo, criado agora em seu lugar. Se houver uma cópia de segurança do banco anterior, feche o programa e restaure-a no lugar dos arquivos novos.</source>
        <translation>The database %1 no longer exists: its files were deleted or moved (perhaps while this program was using it). The database this program opened there last time (identity %2) is gone, and what was written into it is not in the new demo database, created in its place now. If there is a backup of the previous database, close the program and restore it in place of the new files.</translation>
    </message>
    <message>
        <source>O banco de dados %1 não é o que este programa abriu ali da última vez (identificação %2; a deste é %3): seus arquivos foram apagados e criados de novo, ou substituídos por outros. O que foi gravado no banco anterior não está neste. Se houver uma cópia de segurança do banco anterior, feche o programa e restaure-a no lugar destes arquivos.</source>
        <translation>The database %1 is not the one this program opened there last time (identity %2; this one's is %3): its files were deleted and created again, or replaced by others. What was written into the previous database is not in this one. If there is a backup of the previous database, close the program and restore it in place of these files.</translation>
    </message>
</context>
<context>
    <name>kevra::host::HostOptions</name>
    <message>
        <source>Abre a janela, entrega a sessão, roda o laço de eventos uma vez e sai.</source>
        <translation>Open the window, hand the session over, run the event loop once and exit.</translation>
    </message>
    <message>
        <source>Arquivo do banco de dados de demonstração (criado e populado quando não existe), de preferência numa pasta só dele.</source>
        <translation>Demo database file (created and seeded when missing), best in a folder of its own.</translation>
    </message>
    <message>
        <source>Plug-in a carregar (padrão: o libP52816_TK40377.so desta compilação).</source>
        <translation>Plug-in library to load (default: libP52816_TK40377.so of this build).</translation>
    </message>
    <message>
        <source>Idioma entregue ao plug-in: 1 português, 2 espanhol, 3 inglês.</source>
        <translation>Language handed to the plug-in: 1 Portuguese, 2 Spanish, 3 English.</translation>
    </message>
    <message>
        <source>Empresa entregue ao plug-in como sua empresa padrão.</source>
        <translation>Company handed to the plug-in as its default company.</translation>
    </message>
    <message>
        <source>Host do plug-in KEVRA: abre o banco de dados ERP de demonstração e oferece as funções do plug-in.</source>
        <translation>Host of the KEVRA plug-in: opens the demo ERP database and offers the plug-in&apos;s features.</translation>
    </message>
    <message>
        <source>Argumento inesperado: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>--language aceita 1, 2 ou 3, não &quot;%1&quot;.</source>
        <translation>--language takes 1, 2 or 3, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--company aceita um código de empresa positivo, não &quot;%1&quot;.</source>
        <translation>--company takes a positive company code, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Opções do Qt, tomadas pela aplicação gráfica: %1</source>
        <translation>Qt options, taken by the GUI application: %1</translation>
    </message>
</context>
<context>
    <name>kevra::host::HostProgram</name>
    <message>
        <source>A empresa %1 não existe no banco de dados %2. Suas empresas: %3.</source>
        <translation>Company %1 does not exist in the database %2. Its companies: %3.</translation>
    </message>
</context>
<context>
    <name>kevra::host::MainWindow</name>
    <message>
        <source>Tabela de preço por e-mail</source>
        <translation>Price table by e-mail</translation>
    </message>
    <message>
        <source>Enviar tabela de preço…</source>
        <translation>Send price table…</translation>
    </message>
    <message>
        <source>Enviar tabela de preço (não modal)…</source>
        <translation>Send price table (modeless)…</translation>
    </message>
    <message>
        <source>Fretes CTRC</source>
        <translation>CTRC freight</translation>
    </message>
    <message>
        <source>Nenhum CTRC selecionado. Selecione na lista os CTRC a imprimir.</source>
        <translation>No CTRC selected. Select the CTRCs to print in the list.</translation>
    </message>
</context>
<context>
    <name>kevra::host::PluginLibrary</name>
    <message>
        <source>O plug-in %1 não tem a exportação %2.</source>
        <translation>The plug-in %1 has no export %2.</translation>
    </message>
    <message>
        <source>A biblioteca do plug-in %1 não existe.</source>
        <translation>The plug-in library %1 does not exist.</translation>
    </message>
    <message>
        <source>A biblioteca do plug-in %1 não pôde ser carregada: %2</source>
        <translation>The plug-in library %1 could not be loaded: %2</translation>
    </message>
</context>
</TS>
