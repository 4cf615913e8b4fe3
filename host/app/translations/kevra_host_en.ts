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
        <translation>The database %1 is not the one this program opened there last time (identity %2; this one&apos;s is %3): its files were deleted and created again, or replaced by others. What was written into the previous database is not in this one. If there is a backup of the previous database, close the program and restore it in place of these files.</translation>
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
    <message>
        <source>Abrindo o banco de dados %1 e verificando seus arquivos…</source>
        <translation>Opening the database %1 and checking its files…</translation>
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
