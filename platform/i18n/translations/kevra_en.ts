<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<!-- One <context> per form class (the class the .ui or tr() texts belong to). -->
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
</context>
<context>
    <name>kevra::core</name>
    <message>
        <source>'%1' não é um valor inteiro válido</source>
        <translation>'%1' is not a valid integer value</translation>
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
</context>
<context>
    <name>TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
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
        <translation>The file &quot;%1&quot; is the open database's file &quot;%2&quot; and cannot be replaced. Choose another file.</translation>
    </message>
</context>
<context>
    <name>kevra::erpdb::OracleDialect</name>
    <message>
        <comment>The locale whose number format the busy message uses.</comment>
        <source>pt_BR</source>
        <translation>en_US</translation>
    </message>
    <message>
        <source>Banco de dados ocupado por outra sessão: a espera de %1 s terminou sem que fosse possível executar &quot;%2&quot;.</source>
        <translation>Database busy with another session: the wait of %1 s ended before &quot;%2&quot; could run.</translation>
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
</TS>
