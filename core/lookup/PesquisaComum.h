#pragma once
// Pieces the lookup dialogs share: the key dispatch of their pop-up menus, the word search and
// the title-click sort on a query whose statement keeps the marker slots, and the row count
// that stops at the second row.
#include <QObject>
#include <QString>

#include <functional>

#include "core/lookup/ComandoPesquisa.h"

#include <memory>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class QRadioButton;
class QTableView;
class QVariant;
class QWidget;

namespace kevra::db {
class Query;
class QueryModel;
}  // namespace kevra::db

namespace kevra::lookup {

// Takes Enter, Esc and F3 in every control of a dialog before the control sees them and hands
// them to the dialog's own rule (what the shortcuts of its pop-up menus do where the focus is).
// The rule returns true when it used the key; it runs inside the event-handler guard.
class TeclasPesquisa : public QObject {
 public:
  using Regra = std::function<bool(QWidget* foco, int tecla)>;
  static void instala(QDialog* form, Regra regra);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  TeclasPesquisa(QDialog* form, Regra regra);
  QDialog* form_;
  Regra regra_;
};

// Shows `menu` as the context menu of `widget`.
void ligaMenu(QWidget* widget, QMenu* menu);

// The two pop-up menus of a lookup dialog: PopupMenu1 (search, separator, OK, cancel) on the grid
// and, when `form` is given, on the form; PopupMenu2 (search and go to the grid) on `alvoMenu2`.
// Their shortcuts are shown in the menus; the keys themselves go through TeclasPesquisa.
struct MenusPesquisa {
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
};
MenusPesquisa montaMenus(QDialog* dono, QAction* pesquisar, QAction* ok, QAction* cancela,
                         QAction* localizar, QDialog* form, QWidget* grade, QWidget* alvoMenu2);

// Grid look shared by the dialogs: bold, clickable titles.
void preparaGrade(QTableView* grade);

// The case option chosen in the search panel.
Caixa caixaEscolhida(const QRadioButton* maiuscula, const QRadioButton* minuscula);

// Word search: the WHERE slot of `comando` gets the filter of field/operator/text/case, the
// query takes the new text with the typed value bound to its search parameter, and opens.
// The hourglass shows meanwhile. The ORDER BY slot stays as it is.
void pesquisaPorPalavra(db::Query& query, ComandoPesquisa& comando, const QString& campo,
                        const QString& operador, const QString& texto, Caixa caixa,
                        const std::optional<QString>& linhaFinal = std::nullopt);

// Title click: the ORDER BY slot orders by `campo`; the WHERE slot and its bound value stay.
void ordenaPorTitulo(db::Query& query, ComandoPesquisa& comando, const QString& campo);

// 0, 1 or 2 (two or more) rows in the open query, fetching at most two.
int contaAteDuas(db::Query& query);

// The query of a lookup dialog and its grid: the grid shows the open query through a model that
// fetches rows as the grid asks, and shows nothing while the query is closed.
class GradePesquisa {
 public:
  explicit GradePesquisa(QTableView* grade);
  ~GradePesquisa();
  GradePesquisa(const GradePesquisa&) = delete;
  GradePesquisa& operator=(const GradePesquisa&) = delete;

  db::Query& query() { return *query_; }
  db::QueryModel* modelo() const { return model_.get(); }
  ComandoPesquisa& comando() { return comando_; }

  // Opens `comando` as the query's statement; on failure the grid is left empty and the
  // database's error raised.
  void abre(ComandoPesquisa comando);
  // Word search and title-click sort over the slots; the first row becomes current.
  // `pesquisa` returns 0, 1 or 2 (two or more rows).
  // `linhaFinal`, when given, is added after the ORDER BY marker (it continues the WHERE clause).
  int pesquisa(const QString& campo, const QString& operador, const QString& texto, Caixa caixa,
               const std::optional<QString>& linhaFinal = std::nullopt);
  void ordena(int coluna);
  // Closes and opens the query as its text stands.
  void reabre();
  void fecha();
  // Accepting needs an open list: after a failed search or sort it stays closed, and this
  // raises the error that says so.
  void exigeAberta();
  // After the query was opened or closed from outside: the grid follows it.
  void sincroniza();

  // Whether every (re)opening sizes the columns to their contents (on unless a dialog sizes
  // its own columns).
  void setAjustaColunas(bool sim) { ajustaColunas_ = sim; }

  // The row the user is on, or -1.
  int linhaAtual() const;
  QVariant valor(int linha, int coluna) const;

 private:
  template <class Acao>
  void executa(Acao acao);

  // The sort indicator on the title of `coluna` (-1: none).
  void indicaOrdem(int coluna);

  QTableView* grade_;
  bool ajustaColunas_ = true;
  std::unique_ptr<db::Query> query_;
  std::unique_ptr<db::QueryModel> model_;
  ComandoPesquisa comando_;
};

}  // namespace kevra::lookup
