/*
 * Gives the rest of the program small database routines, each of which builds a statement, binds
 * its values, runs it and converts the result. Names of tables, fields and sequences cannot be
 * bound as parameters, so they go into the SQL text only after isIdentifier has accepted them.
 * VarToStr is the common path for values of varying type: ConsultaValorCampo and InsereClausulaIn
 * both bind its text. The clause-list routines work as a pair, LimpaClausulaIn emptying a list by
 * its key and InsereClausulaIn adding to it one value at a time.
 */
#include "core/routines/U_KEVRA.h"

#include "core/boundary/FormatSettings.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <QRegularExpression>

#include <stdexcept>

namespace kevra::core {
namespace {

using kevra::db::Query;

const QString kDataBase = QStringLiteral("Data_Base");

// A plain or schema-qualified identifier (KEVRA_FIS.EMPRESA, CODIGO, SQ_NOTIFICACAO).
bool isIdentifier(const QString& text) {
  // Each part starts with a letter and at most one dot is allowed: "KEVRA_FIS.EMPRESA" passes,
  // "A.B.C" and "1ABC" do not. Being static, the expression is built once.
  static const QRegularExpression shape(QStringLiteral(
      "^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)?$"));
  return shape.match(text).hasMatch();
}

// The role text goes into the message, so the caller can tell which of the three names was
// refused.
void exigeIdentificador(const QString& text, const char* papel) {
  if (!isIdentifier(text))
    throw std::invalid_argument(
        QStringLiteral("ConsultaValorCampo: %1 \"%2\" não é um identificador válido.")
            .arg(QLatin1String(papel), text).toStdString());
}

QString asciiUpper(QString text) {
  // Accented letters are outside the range tested and stay as they are: "Agrícola" becomes
  // "AGRíCOLA".
  for (QChar& c : text)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return text;
}

// Trim of the run time: blanks and control characters at both ends.
QString trimControls(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin).unicode() <= ' ') ++begin;
  while (end > begin && text.at(end - 1).unicode() <= ' ') --end;
  // For a text of blanks only, begin has reached end, and the result is empty.
  return text.mid(begin, end - begin);
}

}  // namespace

QString VarToStr(const QVariant& valor) {
  // Tests both conditions because a QVariant can have a type and still be null.
  if (!valor.isValid() || valor.isNull()) return {};
  switch (valor.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
      return FloatToStr(valor.toDouble());
    // Dates take the format settings' form; the default branch would give them in ISO form.
    case QMetaType::QDate:
      return DateToStr(valor.toDate());
    case QMetaType::QDateTime:
      return DateTimeToStr(valor.toDateTime());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return QString::number(valor.toLongLong());  // integers as decimal digits, never as a character
    // Unsigned 64-bit values have a branch of their own because those above the signed maximum
    // would turn negative through toLongLong.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return QString::number(valor.toULongLong());
    case QMetaType::Bool:
      return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return valor.toString();
  }
}

QString RazaoSocialDaEmpresa(double codigo_empresa) {
  if (codigo_empresa <= 0) return QStringLiteral("<Todas>");
  Query q(kDataBase);
  q.setSql({QStringLiteral("select RAZAO_SOCIAL NOME from KEVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
  q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
  q.open();
  if (q.isEmpty()) return {};
  return asciiUpper(q.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa() {
  try {
    Query q(kDataBase);
    q.setSql({QStringLiteral("SELECT LOGOTIPO FROM KEVRA_FIS.EMPRESA"),
              QStringLiteral(" WHERE CODIGO_EMPRESA = KEVRA.PKG_KEVRA.GET_EMPRESA")});
    q.open();
    if (q.isEmpty()) return {};
    kevra::db::Field& logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
    if (logo.isNull()) return {};
    QImage image;
    // Bytes that are no readable picture leave the image null, so the ignored result loses
    // nothing.
    image.loadFromData(logo.asBytes());
    return image;
  } catch (...) {
    // Without a logo the report goes on: no error of any kind reaches the caller.
    return {};
  }
}

QString UsuarioBanco() {
  Query q(kDataBase);
  // USER is a reserved word in Oracle, so the alias has to be quoted.
  q.setSql({QStringLiteral("select user \"USER\" from dual")});
  q.open();
  return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant ConsultaValorCampo(const QString& tabela, const QString& campo, const QString& campo_chave,
                            const QString& condicao, const QVariant& valor) {
  // These three checks must stay ahead of the concatenation below, which puts the names straight
  // into the statement.
  exigeIdentificador(tabela, "a tabela");
  exigeIdentificador(campo, "o campo");
  exigeIdentificador(campo_chave, "o campo chave");
  Query q(kDataBase);
  QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                  QStringLiteral(" WHERE ") + campo_chave + QStringLiteral(" = :1")};
  // The parentheses keep an OR inside the condition from undoing the key test: without them "A = 1
  // OR B = 2" would also bring rows with other keys.
  if (!condicao.isEmpty()) sql << QStringLiteral("AND (") + condicao + QStringLiteral(")");
  q.setSql(sql);
  q.paramByName(QStringLiteral("1")).setAsString(VarToStr(valor));
  q.open();
  if (q.isEmpty()) return {};
  return q.field(0).value();
}

QVariant EmpresaAtual() {
  Query q(kDataBase);
  q.setSql({QStringLiteral("select KEVRA.PKG_KEVRA.Get_Empresa EMPRESA from dual")});
  q.open();
  return QVariant(static_cast<int>(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

// Each successful call uses up a number of the sequence, and a rollback does not give it back.
double ProximoValorSequencia(const QString& nome_sequencia) {
  // Trimmed first, because a blank at either end would fail the identifier test.
  const QString nome = trimControls(nome_sequencia);
  const std::string naoExiste =
      (QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!")).toStdString();
  // A name that is no identifier would change the statement: it names no sequence either.
  if (!isIdentifier(nome)) throw std::runtime_error(naoExiste);
  try {
    Query q(kDataBase);
    q.setSql({QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
    q.open();
    return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
  } catch (const kevra::db::DatabaseError& e) {
    // Only a sequence that is not there "does not exist"; a wait for another session that ran
    // out, or any other failure, says what it is.
    if (e.message().contains(QLatin1String("ORA-02289"))) throw std::runtime_error(naoExiste);
    throw kevra::db::DatabaseError(QStringLiteral("Não foi possível obter o próximo valor da sequence ") +
                                   nome + QStringLiteral(": ") + e.message());
  }
}

QDateTime DataHoraServidor() {
  Query q(kDataBase);
  q.setSql({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
  q.open();
  return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

void LimpaClausulaIn(int chave) {
  Query q(kDataBase);
  q.setSql({QStringLiteral("DELETE KEVRA.CLAUSULA_IN WHERE CHAVE = :Chave")});
  q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
  q.execSql();
}

void InsereClausulaIn(int chave, const QVariant& valor) {
  // Stays empty for a type with no column, which the check after the switch turns into the error
  // before any statement is run.
  QString coluna;
  if (valor.isValid() && !valor.isNull()) {
    switch (valor.typeId()) {
      case QMetaType::Int:
      case QMetaType::Short:
      case QMetaType::UChar:
      case QMetaType::Float:
      case QMetaType::Double:
        // The fragment also closes the column list; a QDate, for instance, leads to "( CHAVE ,
        // DATA ) VALUES ( :CHAVE , :DADOS )".
        coluna = QStringLiteral("NUMERO ) ");
        break;
      case QMetaType::QDate:
      case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
      case QMetaType::QString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
      default:
        break;
    }
  }
  if (coluna.isEmpty()) throw std::runtime_error("Tipo de dado inválido!");
  Query q(kDataBase);
  q.setSql({QStringLiteral("INSERT INTO KEVRA.CLAUSULA_IN ( CHAVE , "), coluna,
            QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
  q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
  // Numbers and dates are bound as text too, so the database converts them to the column's type
  // and must be able to read the form VarToStr gives them.
  q.paramByName(QStringLiteral("DADOS")).setAsString(VarToStr(valor));
  q.execSql();
}

QString LeParametrosSessao() {
  Query q(QStringLiteral("data_base"));
  q.setSql({QStringLiteral("select * from kevra.kevra_session where name like '*BDE*%' order by n_value")});
  q.open();
  QString text;
  const QString marker = QStringLiteral("*BDE*");
  for (; !q.eof(); q.next()) {
    QString name = q.fieldByName(QStringLiteral("name")).asString();
    // Strips the marker from the name: a row "*BDE*SERVIDOR" with the value "X" gives the line
    // "SERVIDOR=X".
    name.remove(marker, Qt::CaseSensitive);
    text += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString() +
            QStringLiteral("\r\n");
  }
  // Runs after the loop has read the rows, with the same name pattern, so a later call returns
  // only parameters written since.
  q.setSql({QStringLiteral("delete kevra.kevra_session where name like '*BDE*%'")});
  q.execSql();
  return text;
}

}  // namespace kevra::core
