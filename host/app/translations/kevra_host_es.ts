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
</context>
<context>
    <name>kevra::erpdb::OracleDialect</name>
    <message>
        <source>O banco de dados %1 está sendo criado por outra sessão: a espera de %2 s terminou antes que ela o terminasse.</source>
        <translation>La base de datos %1 está siendo creada por otra sesión: la espera de %2 s terminó antes de que ella la terminara.</translation>
    </message>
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
        <source>Não foi possível abrir o banco de dados %1: %2 está ocupado: %3</source>
        <translation>No se pudo abrir la base de datos %1: %2 está ocupado: %3</translation>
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
