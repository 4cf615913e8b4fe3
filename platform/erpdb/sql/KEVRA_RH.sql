-- Schema KEVRA_RH: employees (the database user of a session is an employee's USERNAME).
CREATE TABLE FUNCIONARIO (
  ID_FUNCIONARIO  NUMBER(10) PRIMARY KEY,
  ID_ENTIDADE     NUMBER(10) NOT NULL,
  USERNAME        VARCHAR2(30),
  CNH             VARCHAR2(20),
  CODIGO_EMPRESA  NUMBER(10),
  ATIVO           NUMBER(1) DEFAULT 1
);
