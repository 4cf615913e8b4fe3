-- Tables whose rows belong to one database session, made as TEMP tables on every connection
-- (as the ERP's server keeps them per session). Statements name them SCHEMA.TABLE and the
-- dialect maps that name to the session's own table SCHEMA__TABLE; two sessions filling the
-- same key never see each other's rows.

-- The key work table: lists of chosen keys handed to a query, one list per CHAVE.
CREATE TEMP TABLE KEVRA__CLAUSULA_IN (
  CHAVE     NUMBER(10) NOT NULL,
  NUMERO    NUMBER,
  DATA      DATE,
  CARACTER  VARCHAR2(4000)
);
CREATE INDEX temp.KEVRA__CLAUSULA_IN_CHAVE ON KEVRA__CLAUSULA_IN (CHAVE);
