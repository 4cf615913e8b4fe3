#pragma once
// Global database routines of the plug-in and the key work table KEVRA.CLAUSULA_IN. Each runs
// its statements on a query of its own on "Data_Base", freed before it returns; none commits.
// Database errors reach the caller unchanged unless a routine says otherwise.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace kevra::core {

// The company's name, with the letters a to z upper-cased (other letters keep their case);
// "<Todas>" for a code of 0 or less, without a query; empty when there is no such company.
QString RazaoSocialDaEmpresa(double codigo_empresa);

// The logo of the session's current company; a null image when it has none or anything fails
// (nothing is reported).
QImage LogotipoEmpresa();

// The database user of the session.
QString UsuarioBanco();

// "SELECT campo FROM tabela WHERE campo_chave = :1" [AND (condicao)] with the value bound as
// text; the first column of the first row, or a null QVariant when there is no row. Table, field
// and key field must be plain or schema-qualified identifiers; the condition is SQL that the
// calling code builds from constants and numbers, never from typed text.
QVariant ConsultaValorCampo(const QString& tabela, const QString& campo, const QString& campo_chave,
                            const QString& condicao, const QVariant& valor);

// The session's current company code (an int QVariant).
QVariant EmpresaAtual();

// The next value of the sequence (trimmed name). A sequence that does not exist raises
// "Sequence <name> não existe!"; any other failure (the database busy with another session past
// the wait, a lost connection) raises a DatabaseError that names the sequence and the cause.
double ProximoValorSequencia(const QString& nome_sequencia);

// The server's current date and time.
QDateTime DataHoraServidor();

// Empties list `chave` of KEVRA.CLAUSULA_IN.
void LimpaClausulaIn(int chave);

// Adds one value to list `chave`, into the column of its kind: int, short, uchar, float and
// double into NUMERO; QDate and QDateTime into DATA; QString into CARACTER. Any other kind (bool,
// 64-bit and unsigned integers, signed char, null, invalid...) raises "Tipo de dado inválido!"
// and inserts nothing.
void InsereClausulaIn(int chave, const QVariant& valor);

// Reads the host's parameter rows of kevra.kevra_session ("*BDE*" names, by n_value), deletes
// them, and returns them as lines NAME=value, each ending in CR LF.
QString LeParametrosSessao();

// A value as text the way the routines bind it: null and invalid give an empty text; numbers
// with the format settings' decimal separator; dates in the short date format, with the time
// only when it is not midnight.
QString VarToStr(const QVariant& valor);

}  // namespace kevra::core
