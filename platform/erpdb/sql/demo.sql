-- Demo data of the embedded ERP database: a small meat-packing group with two plants and a
-- distributor. Dates are written in the stored form 'YYYY-MM-DD HH24:MI:SS'.
-- The employee of the session's user and the company logos are added by the seeding code.

INSERT INTO KEVRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, INSCRICAO_ESTADUAL, CIDADE, UF) VALUES
 (1, 'Frigorífico Vale do Taquari Ltda', 'Vale do Taquari', '12.345.678/0001-90', '096/1234567', 'Lajeado', 'RS'),
 (2, 'Frigorífico Vale do Taquari Ltda - Filial Chapecó', 'Vale do Taquari Chapecó', '12.345.678/0002-71', '254.876.321', 'Chapecó', 'SC'),
 (3, 'Distribuidora três Irmãos de Alimentos S.A.', 'Três Irmãos', '98.765.432/0001-10', '096/7654321', 'Porto Alegre', 'RS');

INSERT INTO KEVRA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, NOME_FANTASIA, CPF_CNPJ, RG_INSCRICAO, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, CONTATO, FONE, E_MAIL) VALUES
 (1, 1001, 'Frigorífico Vale do Taquari Ltda', 'Vale do Taquari', '12.345.678/0001-90', '096/1234567', 'Rua Júlio de Castilhos', '1450', 'Centro', '95900-000', 'Lajeado', 'RS', 'Comercial: Ana Paula Becker', '(51) 3714-2200', 'comercial@valedotaquari.com.br'),
 (2, 1002, 'Frigorífico Vale do Taquari Ltda - Filial Chapecó', 'Vale do Taquari Chapecó', '12.345.678/0002-71', '254.876.321', 'Avenida Getúlio Vargas', '3200', 'Efapi', '89809-000', 'Chapecó', 'SC', 'Comercial: Rodrigo Zanella', '(49) 3322-4100', 'chapeco@valedotaquari.com.br'),
 (3, 1003, 'Distribuidora três Irmãos de Alimentos S.A.', 'Três Irmãos', '98.765.432/0001-10', '096/7654321', 'Avenida Assis Brasil', '8800', 'Sarandi', '91140-000', 'Porto Alegre', 'RS', 'Vendas: Juliana Rocha', '(51) 3348-9000', NULL),
 -- people: the sales office staff and the agents
 (10, 2010, 'Marcos Antônio Lima', NULL, '123.456.789-09', '1029384756', 'Rua Bento Gonçalves', '221', 'Centro', '95900-000', 'Lajeado', 'RS', NULL, '(51) 99812-3344', 'marcos.lima@valedotaquari.com.br'),
 (11, 2011, 'Fernanda Kunz', NULL, '234.567.890-12', '2938475610', 'Rua São José', '87', 'Moinhos', '95900-000', 'Lajeado', 'RS', NULL, '(51) 99733-1020', NULL),
 (20, 3020, 'Carlos Eduardo Schmitt Representações', NULL, '11.222.333/0001-44', '096/1112223', 'Rua Sete de Setembro', '500', 'Centro', '95880-000', 'Estrela', 'RS', 'Carlos Schmitt', '(51) 3712-1111', 'carlos@schmittrep.com.br'),
 (21, 3021, 'Luciana Martins Rep. Comerciais', NULL, '22.333.444/0001-55', '096/2223334', 'Av. Brasil', '1200', 'Centro', '99010-000', 'Passo Fundo', 'RS', 'Luciana Martins', '(54) 3313-2222', 'luciana@martinsrep.com.br'),
 (22, 3022, 'Paulo Roberto Dalla Costa', NULL, '345.678.901-23', '3847561029', 'Rua Coronel Bordini', '45', 'Auxiliadora', '90440-000', 'Porto Alegre', 'RS', NULL, '(51) 98400-5566', NULL),
 -- customers and carriers of the freight documents
 (30, 4030, 'Agropecuária Santa Clara Ltda', NULL, '33.444.555/0001-66', '096/3334445', 'Estrada Geral Linha Santa Clara', 's/n', 'Interior', '95960-000', 'Encantado', 'RS', NULL, '(51) 3751-3030', NULL),
 (31, 4031, 'João Batista Weber', NULL, '456.789.012-34', '4756102938', 'Linha Picada Café', 'km 4', 'Interior', '95900-000', 'Lajeado', 'RS', NULL, '(51) 99655-7788', NULL),
 (32, 4032, 'Transportes Rodoserra Ltda', NULL, '44.555.666/0001-77', '096/4445556', 'BR-386', 'km 350', 'Distrito Industrial', '95900-000', 'Lajeado', 'RS', NULL, '(51) 3710-4400', 'trafego@rodoserra.com.br'),
 (33, 4033, 'Valdir Antônio Sehn', NULL, '567.890.123-45', '5610293847', 'Rua das Palmeiras', '12', 'Moinhos', '95900-000', 'Lajeado', 'RS', NULL, '(51) 99877-6655', NULL),
 (34, 4034, 'Supermercados Bom Preço Ltda', NULL, '55.666.777/0001-88', '096/5556667', 'Av. Presidente Vargas', '1500', 'Centro', '90010-000', 'Porto Alegre', 'RS', NULL, '(51) 3228-1500', 'compras@bompreco.com.br');

INSERT INTO KEVRA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES
 (1, 1, 'CO', 'comercial@valedotaquari.com.br'),
 (2, 1, 'FI', 'financeiro@valedotaquari.com.br'),
 (3, 10, 'CO', 'marcos.lima@valedotaquari.com.br'),
 (4, 10, 'PE', 'marcos.lima.pessoal@gmail.com'),
 (5, 11, 'CO', 'fernanda.kunz@valedotaquari.com.br'),
 (6, 20, 'FI', 'financeiro@schmittrep.com.br'),
 (7, 20, 'CO', 'carlos@schmittrep.com.br'),
 (8, 21, 'FI', 'financeiro@martinsrep.com.br'),
 (9, 34, 'CP', 'compras@bompreco.com.br');

INSERT INTO KEVRA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_CUSTO_TABELA, RELACIONAR_ESTOQUE_TABELA) VALUES
 (1, 0, 1), (2, 1, 0), (3, 0, 0);

-- A second employee whose user is not the demo session's.
INSERT INTO KEVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, ID_ENTIDADE, USERNAME, CNH, CODIGO_EMPRESA) VALUES
 (2, 11, 'FKUNZ', NULL, 1),
 (3, 33, NULL, '04512378901', 1);

INSERT INTO KEVRA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) VALUES
 (1, 'Cobrança de títulos em atraso', 'financeiro@valedotaquari.com.br'),
 (3, 'Aviso de embarque de carga', NULL),
 (7, 'Envio de tabela de preço', 'vendas@valedotaquari.com.br');

INSERT INTO KEVRA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES
 (1, 1, 'Títulos em aberto', 'Prezado cliente, constam em aberto os títulos listados abaixo.'),
 (2, 3, 'Embarque de carga', 'Sua carga foi embarcada hoje.'),
 (7, 7, 'Tabela de preço Vale do Taquari', 'Prezado representante,

segue em anexo a tabela de preço atualizada:
<LISTA_ANEXO>

Atenciosamente,
Departamento Comercial');

INSERT INTO KEVRA_VEN.EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) VALUES
 (1, 10, 'Vale do Taquari'), (2, 20, 'Serra e Planalto'), (3, 30, 'Grande Porto Alegre');

INSERT INTO KEVRA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, E_MAIL, ID_ENTIDADE) VALUES
 (101, 'Carlos Eduardo Schmitt Representações', 'carlos@schmittrep.com.br', 20),
 (102, 'Luciana Martins Rep. Comerciais', 'luciana@martinsrep.com.br', 21),
 (103, 'Paulo Roberto Dalla Costa', NULL, 22),
 (104, 'Gilberto Hammes Representações', 'gilberto.hammes@terra.com.br', NULL),
 (105, 'Rosane Fritsch', NULL, NULL),
 (106, 'Ademir Lorenzoni Rep. Ltda', 'ademir@lorenzonirep.com.br', NULL);

INSERT INTO KEVRA_VEN.EQUIPE_VENDA_MEMBRO (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE) VALUES
 (1, 101), (1, 103), (2, 102), (2, 104), (3, 105);  -- 106 is in no team

INSERT INTO KEVRA_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES
 (1, 1, 'Cortes bovinos resfriados'), (2, 2, 'Cortes suínos'), (3, 3, 'Embutidos'), (4, 4, 'Miúdos congelados');

INSERT INTO KEVRA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, UNIDADE, PESO_LIQUIDO, VARIACAO_UNIDADE_VENDIDA) VALUES
 (1001, '10010', 'Picanha bovina resfriada', 1, 'KG', 1.25, 0.1),
 (1002, '10020', 'Contrafilé bovino resfriado', 1, 'KG', 4.8, 0.1),
 (1003, '10030', 'Alcatra completa resfriada', 1, 'KG', 6.5, 0.1),
 (1004, '10040', 'Costela bovina em tiras', 1, 'KG', 3.2, 0.1),
 (2001, '20010', 'Pernil suíno sem osso', 2, 'KG', 5.1, 0.1),
 (2002, '20020', 'Lombo suíno resfriado', 2, 'KG', 3.9, 0.1),
 (2003, '20030', 'Costelinha suína', 2, 'KG', 2.7, 0.1),
 (3001, '30010', 'Linguiça calabresa defumada', 3, 'KG', 2.5, 0),
 (3002, '30020', 'Linguiça toscana', 3, 'KG', 5.0, 0),
 (3003, '30030', 'Salame tipo italiano', 3, 'KG', 0.8, 0),
 (4001, '40010', 'Fígado bovino congelado', 4, 'KG', 10.0, 0.05),
 (4002, '40020', 'Bucho bovino congelado', 4, 'KG', 12.0, 0.05);

INSERT INTO KEVRA_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES
 (1, '001', 'À vista'), (2, '007', '7 dias'), (3, '014', '14 dias'), (4, '028', '28 dias'), (5, '2835', '28/35 dias');

INSERT INTO KEVRA_VEN.PARAM_REL_TABELA_PRECO (CODIGO_CONDICAO_PAGAMENTO) VALUES ('001'), ('014'), ('028');

INSERT INTO KEVRA_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, CODIGO_EMPRESA, NUMERO_TABELA, DESCRICAO, TIPO_PRECO, CANCELADO, PERCENTUAL_MARGEM_TABELA) VALUES
 (1, 1, '101', 'Varejo RS', 'UN', 0, 18),
 (2, 1, '102', 'Atacado RS por condição', 'CA', 0, 12),
 (3, 2, '201', 'Varejo SC', 'UN', 0, 20),
 (4, 1, '090', 'Varejo 2025 (cancelada)', 'UN', 1, 15);

INSERT INTO KEVRA_VEN.TABELA_PRECO_REPRESENTANTE (SEQUENCIAL_TABELA_PRECO, CODIGO_REPRESENTANTE) VALUES
 (1, 101), (1, 103), (1, 104), (2, 101), (2, 102), (3, 105), (3, 106);

-- Items: bands FAIXA1..6 are the upper quantities of each band (the last band is open: "n Un.
-- ou +"); VLR_DESCONTO_FAIXAn the change of the price in band n (band 1: VLR_DESCONTO_FAIXA).
-- Every item declares the bands it fills, and the products of a table share its bands: 101
-- sells in four (up to 10, 30, 60, more), 102 in two (up to 25, more), 201 in three.
INSERT INTO KEVRA_VEN.TABELA_PRECO_ITEM (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, CODIGO_MATERIAL, PRECO, PRECO_CUSTO, VENCIMENTO_CUSTO, CUSTO_PRECO_VENDA, FRETE_KG, PERCENTUAL_MARGEM, PERCENTUAL_COMISSAO, CALCULO_AUTOMATICO, SOB_CONSULTA, QUANTIDADE_MINIMA, QUANTIDADE_FAIXA, FAIXA1, FAIXA2, FAIXA3, FAIXA4, FAIXA5, FAIXA6, VLR_DESCONTO_FAIXA, VLR_DESCONTO_FAIXA2, VLR_DESCONTO_FAIXA3, VLR_DESCONTO_FAIXA4, VLR_DESCONTO_FAIXA5, VLR_DESCONTO_FAIXA6, FORMA_APURACAO, FATOR_APURACAO) VALUES
 (1, 1, 1001, 69.90, 48.00, '2026-12-31 00:00:00', 50.00, 0.35, 18, 3, 1, 0, 1, 4, 10, 30, 60, 100, NULL, NULL, 0, -2.00, -3.50, -5.00, NULL, NULL, 'P', 1),
 (2, 1, 1002, 54.50, 36.00, '2026-12-31 00:00:00', 38.00, 0.35, 18, 3, 0, 0, 1, 4, 10, 30, 60, 100, NULL, NULL, 0, -1.50, -2.50, -3.50, NULL, NULL, 'P', 1),
 (3, 1, 1003, 42.90, 29.00, '2026-12-31 00:00:00', 30.00, 0.35, 18, 3, 0, 1, 1, 4, 10, 30, 60, 100, NULL, NULL, 0, -1.00, -2.00, -3.00, NULL, NULL, 'P', 1),
 (4, 1, 1004, 24.90, 15.00, '2026-12-31 00:00:00', 16.00, 0.35, 18, 3, 0, 0, 1, 4, 10, 30, 60, 100, NULL, NULL, 0, -0.80, -1.50, -2.20, NULL, NULL, 'P', 1),
 (5, 1, 2001, 21.90, 13.50, '2026-12-31 00:00:00', 14.00, 0.30, 18, 3, 0, 0, 1, 4, 10, 30, 60, 100, NULL, NULL, 0, -0.60, -1.20, -1.80, NULL, NULL, 'P', 1),
 (6, 1, 3001, 27.50, 17.00, '2026-12-31 00:00:00', 18.00, 0.25, 18, 3, 0, 0, 1, 4, 10, 30, 60, 100, NULL, NULL, 0, -0.50, -1.00, -1.50, NULL, NULL, 'P', 1),
 (7, 2, 1001, 64.90, 48.00, '2026-12-31 00:00:00', 50.00, 0.35, 12, 2, 1, 0, 1, 2, 25, 80, NULL, NULL, NULL, NULL, 0, -3.00, NULL, NULL, NULL, NULL, 'P', 1),
 (8, 2, 2002, 26.90, 17.00, '2026-12-31 00:00:00', 18.00, 0.30, 12, 2, 0, 0, 1, 2, 25, 80, NULL, NULL, NULL, NULL, 0, -1.00, NULL, NULL, NULL, NULL, 'P', 1),
 (9, 2, 3002, 18.90, 11.00, '2026-12-31 00:00:00', 11.50, 0.25, 12, 2, 0, 0, 1, 2, 25, 80, NULL, NULL, NULL, NULL, 0, -0.50, NULL, NULL, NULL, NULL, 'P', 1),
 (10, 2, 4001, 9.90, 5.00, '2026-12-31 00:00:00', 5.20, 0.20, 12, 2, 0, 1, 1, 2, 25, 80, NULL, NULL, NULL, NULL, 0, -0.40, NULL, NULL, NULL, NULL, 'P', 1),
 (11, 3, 1002, 56.90, 36.00, '2026-12-31 00:00:00', 38.00, 0.40, 20, 3, 0, 0, 1, 3, 10, 50, 100, NULL, NULL, NULL, 0, -1.20, -2.40, NULL, NULL, NULL, 'P', 1),
 (12, 3, 2003, 23.50, 14.00, '2026-12-31 00:00:00', 14.50, 0.40, 20, 3, 0, 0, 1, 3, 10, 50, 100, NULL, NULL, NULL, 0, -0.70, -1.40, NULL, NULL, NULL, 'P', 1),
 (13, 4, 1001, 59.90, 45.00, '2025-12-31 00:00:00', 46.00, 0.35, 15, 3, 0, 0, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'P', 1);

-- Surcharges of payment conditions: table 102 has table-wide percentages and, for the pork
-- line, fixed amounts per kilo; table 101 has a table-wide fixed amount for 28 days and a
-- percentage for the sausages line; table 201 sells cash only, at its prices.
INSERT INTO KEVRA_VEN.TABELA_PRECO_CONDICAO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, SEQUENCIAL_LINHA, TIPO_REGRA, ACRESCIMO, PRECISAO) VALUES
 (2, 1, NULL, 'P', 0, 2),
 (2, 3, NULL, 'P', 1.5, 2),
 (2, 4, NULL, 'P', 3, 2),
 (2, 4, 2, 'V', 0.60, 2),
 (2, 3, 2, 'V', 0.30, 2),
 (1, 4, NULL, 'V', 0.90, 2),
 (1, 3, 3, 'P', 2.5, 1),
 (3, 1, NULL, 'P', 0, 2);

INSERT INTO KEVRA_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, CODIGO_DEPOSITO, CODIGO_MATERIAL, DATA, PESO_PRODUCAO, PESO_RESERVADO) VALUES
 (1, 1, 1001, '2026-11-30 00:00:00', 1850.5, 420),
 (1, 1, 1002, '2026-11-30 00:00:00', 3200, 1150.25),
 (1, 2, 1002, '2026-12-01 00:00:00', 800, 0),
 (1, 1, 1004, '2026-12-01 00:00:00', 950, 300),
 (1, 1, 3001, '2026-12-02 00:00:00', 2400, 600),
 (2, 1, 1002, '2026-12-01 00:00:00', 1500, 200);

INSERT INTO KEVRA_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES
 (4311403, 'Lajeado', 'RS'), (4306809, 'Encantado', 'RS'), (4314902, 'Porto Alegre', 'RS'),
 (4204202, 'Chapecó', 'SC'), (4307807, 'Estrela', 'RS');

INSERT INTO KEVRA_FIN.CEP (CEP, CODIGO_CIDADE, LOGRADOURO, BAIRRO) VALUES
 ('95900-000', 4311403, NULL, NULL), ('95960-000', 4306809, NULL, NULL),
 ('90010-000', 4314902, 'Av. Presidente Vargas', 'Centro'), ('89809-000', 4204202, NULL, NULL);

INSERT INTO KEVRA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE, CEP, ENDERECO, NUMERO, INSCRICAO_PRODUTOR, CPF_CNPJ) VALUES
 (1, 'Fazenda Santa Clara', 30, '95960-000', 'Estrada Geral Linha Santa Clara', 's/n', '096/0012345', NULL),
 (2, 'Sítio Picada Café', 31, '95900-000', 'Linha Picada Café', 'km 4', '096/0054321', '456.789.012-34'),
 (3, 'Granja Boa Esperança', 30, '95900-000', 'Linha Boa Esperança', 'km 12', '096/0067890', '33.444.555/0002-47');

INSERT INTO KEVRA_PEC.NATUREZA_CARGA (ID_NATUREZA_CARGA, DESCRICAO) VALUES
 (1, 'Bovinos vivos para abate'), (2, 'Carne bovina resfriada'), (3, 'Suínos vivos para abate');

-- The CTRCs, their invoices and receivables are dated in the month the database is created in,
-- from its first day on: the host's CTRC form opens over the current month.
INSERT INTO KEVRA_PEC.FRETE_CTRC (SEQUENCIAL_NOTA_FRETE, CODIGO_EMPRESA, NUMERO_CTRC, SITUACAO, DATA_EMISSAO, ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, ID_ENTIDADE_CONSIGNATARIO, ID_ENTIDADE_TRANSPORTADORA, ID_FUNCIONARIO_MOTORISTA, ID_NATUREZA_CARGA, SEQUENCIAL_NOTA_SAIDA_FRETE, NOTA_SAIDA_TRANSPORTADA, CODIGO_NATUREZA_OPERACAO, QUEMPAGA, QTDE_VOLUMES, ESPECIE, PESO_FATURA, M3_LITROS, TOTAL_FATURA, PLACA, PLACA_CARRETA, CIDADE_PLACA, PESO_FRETE, VALOR_FRETE_PESO, VALOR_SEC_CAT, VALOR_DESPESAS, VALOR_PEDAGIO, VALOR_OUTROS, VALOR_SUBTOTAL, VALOR_TOTAL, BASE_CALCULO, ALIQUOTA, VALOR_ICMS, OBSERVACAO, PROPRIEDADE_RURAL_REMETENTE, PROPRIEDADE_RURAL_DESTINATARIO, ID_PROPRIEDADE_REMETENTE, ID_PROPRIEDADE_DESTINATARIO, ENDERECO_DESTINATARIO, CIDADE_DESTINATARIO, UF_DESTINATARIO, ENDERECO_CONSIGNATARIO, CIDADE_CONSIGNATARIO, UF_CONSIGNATARIO) VALUES
 (1, 1, 5101, 'P', datetime('now', 'localtime', 'start of month', '+0 days', '+08:30'), 30, 1, NULL, 32, 3, 1, NULL, 88123, 5352, 0, 42, 'Cabeças', 21000, 0, 189000.00, 'IXA4B21', 'IXB7C55', 'Lajeado', 21000, 2310.00, 12.50, 35.00, 48.60, 0, 2406.104, 2406.104, 2406.104, 12, 288.73, 'Bovinos para abate - GTA 123456.
Descarregar no curral 3.', 1, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (2, 1, 5102, 'P', datetime('now', 'localtime', 'start of month', '+1 days', '+10:15'), 31, 1, NULL, 32, 3, 3, 7002, NULL, 5352.1, 0, 120, 'Cabeças', 13200, 0, 79200.00, 'IXA4B21', NULL, 'Lajeado', 13200, 1452.00, 10.00, 20.00, 24.30, 5.00, 1511.3, 1511.3, 1511.3, 12, 181.36, NULL, 1, 0, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (3, 1, 5103, 'I', datetime('now', 'localtime', 'start of month', '+2 days', '+14:00'), 1, 34, 3, 32, 3, 2, 7001, NULL, 6352, 3, 18, 'Caixas', 540, 2.4, 28450.80, 'IYC9D33', NULL, 'Estrela', 540, 320.00, 5.00, 0, 12.40, 0, 337.4, 337.4, 337.4, 17, 57.36, 'Manter refrigerado entre 0 e 4 °C', 0, 0, NULL, NULL, 'Av. Presidente Vargas, 1500', 'Porto Alegre', 'RS', 'Avenida Assis Brasil, 8800', 'Porto Alegre', 'RS'),
 (4, 1, 5104, 'P', datetime('now', 'localtime', 'start of month', '+3 days', '+07:45'), 30, 31, NULL, 32, 3, 1, NULL, 88190, 5352, 1, 20, 'Cabeças', 9800, 0, 88200.00, 'IXA4B21', 'IXB7C55', 'Lajeado', 9800, 1078.00, 8.00, 15.00, 24.30, 0, 1125.3, 1125.3, 1125.3, 12, 135.04, NULL, 1, 1, 3, 2, NULL, NULL, NULL, NULL, NULL, NULL),
 (5, 1, 5105, 'C', datetime('now', 'localtime', 'start of month', '+4 days', '+09:00'), 31, 1, NULL, 32, 3, 3, NULL, NULL, 5352, 0, 60, 'Cabeças', 6600, 0, 39600.00, 'IXA4B21', NULL, 'Lajeado', 6600, 726.00, 0, 0, 0, 0, 726, 726, 726, 12, 87.12, 'Cancelado: carga não embarcada', 1, 0, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO KEVRA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES
 (1, 'Boleto bancário', 'BO'), (2, 'Depósito em conta', 'DP'), (3, 'Carteira', 'CA');

INSERT INTO KEVRA_VEN.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NUMERO_NOTA, SERIE, DATA_EMISSAO, ID_ENTIDADE) VALUES
 (7001, 1, 45120, '1', datetime('now', 'localtime', 'start of month', '+2 days', '+13:40'), 34),
 (7002, 1, 45133, '1', datetime('now', 'localtime', 'start of month', '+1 days', '+09:50'), 1);

INSERT INTO KEVRA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, ID_ESPECIE_COBRANCA, CODIGO_EMPRESA, VALOR, DATA_VENCIMENTO) VALUES
 (1, 1, 1, 28450.80, datetime('now', 'localtime', 'start of month', '+1 month', '-1 day')), (2, 2, 1, 1511.30, datetime('now', 'localtime', 'start of month', '+15 days', '+00:00'));

INSERT INTO KEVRA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES
 (1, 7001), (2, 7002);
