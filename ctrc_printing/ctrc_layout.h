#pragma once
// What both CTRC layouts share: a page as a table of items, the number and text formats of
// the printed fields, and the sender and recipient blocks with their rural properties.
#include "platform/textprint/textprint.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kevra::ctrc {

enum class Alinhamento { Esquerda, Direita };
constexpr Alinhamento E = Alinhamento::Esquerda;  // prints from the column on
constexpr Alinhamento D = Alinhamento::Direita;   // ends just before the column

// One item of a printed page.
struct ItemPagina {
  int linha;
  int coluna;
  Alinhamento alinhamento;
  int estilo;
  QString texto;
};
using Pagina = std::vector<ItemPagina>;

// Takes the items of a page one by one, in the order they are printed.
using Emite = std::function<void(const ItemPagina&)>;

// Prints one item on the component's current page.
void imprimeItem(kevra::textprint::TextPrinter& impressora, const ItemPagina& item);
// Prints the items in their order on the component's current page.
void imprimePagina(kevra::textprint::TextPrinter& impressora, const Pagina& pagina);

// Reads a field of a dataset's current row by name; a Null field reads as a null QVariant.
using LeCampo = std::function<QVariant(const QString& campo)>;

// The rural-property query: `abre` closes it, binds `Propriedade` to the id and opens it;
// `campo` reads the open row.
struct PropriedadeRural {
  std::function<void(double id)> abre;
  LeCampo campo;
};

// A Null field, as the database holds it (an empty text is Null as well).
bool nulo(const QVariant& v);
// Number formats "000000", "0.00", "0.0" and "0": rounded (half away from zero, after
// reducing the value to 15 significant digits), zero-filled to the pattern's integer digits,
// with the run time's decimal separator (kevra::db::displayFormat()) and no thousands
// separator. Null prints as 0.
QString formata(const QVariant& valor, const char* formato);
// A field as its text (kevra::db::formatValue: dates in the short date format, numbers in
// their shortest form with the decimal separator); Null is empty.
QString texto(const QVariant& valor);
// A number field read as a number (Null is 0).
double numero(const QVariant& valor);

// Every carriage return and line feed turned into one blank (a CR LF pair gives two); the
// length and all other characters, blanks at the ends included, stay.
QString removerQuebrasLinha(QString texto);
// The observation as printed: trimmed of blanks and control characters at both ends, and
// its line breaks turned into blanks.
QString observacao(const QVariant& valor);

// The address lines of the sender or the recipient.
struct BlocoParte {
  bool rural = false;
  QString endereco;
  QString cidade;
  QString uf;
  QString cpf;
  QString inscricao;
};
// Sender: the rural property's data when PROPRIEDADE_RURAL_REMETENTE is 1, else the entity's.
BlocoParte blocoRemetente(const LeCampo& q, const PropriedadeRural& p);
// Recipient: the CTRC's own delivery address (street, city, state) wins when present; else the
// rural property's (PROPRIEDADE_RURAL_DESTINATARIO 1) or the entity's. Tax number and
// registration come from the property or the entity.
BlocoParte blocoDestinatario(const LeCampo& q, const PropriedadeRural& p);

}  // namespace kevra::ctrc
