#pragma once
// The base of the lookup dialogs: the read-only grid over the dialog's query (GradePesquisa), the
// two pop-up menus and the keys they give, the word search from the search panel's field,
// operator, text and case option, the sort by title click, and the modal run of the dialog's
// shared instance. That instance lives hidden from one call to the next: every call rebuilds the
// statement and closes the query when it returns, while the search text and the case option
// stay as the user left them.
//
// Each dialog builds its own design, hands the base the controls it has (Controles) and holds
// only what it does otherwise: how it is called and what it returns, its field list, what its
// search does with the rows found, and its own keys where its menus differ.
#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "core/lookup/ComandoPesquisa.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QShowEvent;
class QTableView;

namespace kevra::db {
class Query;
}

namespace kevra::lookup {

class GradePesquisa;

class DialogoPesquisa : public QDialog {
  Q_OBJECT
 public:
  ~DialogoPesquisa() override;

  // The comparison for an operator text and the value bound to the search parameter.
  static Comparacao Predicado(const QString& operador, const QString& valor);

  // The dialog's query.
  db::Query* Query() const;
  QMenu* PopupMenu1 = nullptr;  // search, OK and cancel: the grid's menu (and the form's)
  QMenu* PopupMenu2 = nullptr;  // search and go to the grid: the search panel's menu

 public slots:
  // Accepts; the list must be open (after a failed search or sort it is not).
  void B_OKClick();
  void B_CancelaClick();
  void DBGrid1DblClick();
  void OK1Click();
  void Cancela1Click();
  // F3: the word search, while the menu item is enabled (the word-search style).
  void Pesquisar1Click();
  // Sorts by the clicked column through the ORDER BY slot; the WHERE slot stays.
  virtual void DBGrid1TitleClick(int column);

 protected:
  // The controls of a dialog's design that the base drives.
  struct Controles {
    QTableView* grade;
    QAbstractButton* ok;
    QAbstractButton* cancela;
    QAbstractButton* busca;  // the search button
    QWidget* painel;         // the search panel, shown in the word-search style
  };
  struct Menus {
    QAction* pesquisar;  // Pesquisar1 (F3)
    QAction* ok;         // OK1 (Enter)
    QAction* cancela;    // Cancela1 (Esc)
    QAction* localizar;  // PopupMenu2's item (Enter): search, then go to the grid
    QWidget* alvo;       // where PopupMenu2 is the menu, and so where Enter searches
  };
  // The menus' items as the designs of the field/operator dialogs name them.
  template <class Design>
  static Menus menusDe(const Design& d, QWidget* alvo) {
    return {d.Pesquisar1, d.OK1, d.Cancela1, d.Localizar1, alvo};
  }
  enum Opcao {
    Padrao = 0,
    SemMenuDoForm = 1,      // PopupMenu1 is the grid's menu only, not the form's
    SemOrdemPorTitulo = 2,  // a title click does not sort through the query
    TitulosProprios = 4,    // the grid's titles are the dialog's own (else bold, clickable)
  };
  // The search panel of the dialogs that choose a field, an operator and a case option, and its
  // controls as their designs name them.
  struct Campos {
    QComboBox* campos;
    QComboBox* operadores;
    QLineEdit* texto;
    QRadioButton* maiuscula;
    QRadioButton* minuscula;
  };
  template <class Design>
  static Campos camposDe(const Design& d) {
    return {d.ComboBox1, d.ComboBox2, d.Word_Search, d.RadioMaiuscula, d.RadioMinuscula};
  }

  explicit DialogoPesquisa(QWidget* owner);
  // Binds the design's controls; called once the design is set up.
  void liga(const Controles& controles, const Menus& menus, int opcoes = Padrao);
  // Binds the search panel's choices, before liga, with the operators in the order of the list;
  // `exigeTexto`: the search button is enabled only while the search box holds text.
  void ligaCampos(const Campos& campos, const QStringList& operadores, bool exigeTexto);
  GradePesquisa& grade() const { return *grade_; }

  // The dialog's word search: the search button, F3 and Enter in the search panel.
  virtual void pesquisa() = 0;
  // A double click on the grid.
  virtual void duploClique() { DBGrid1DblClick(); }
  // Enter, Esc and F3 anywhere in the dialog; true when the key was used. Here: Esc cancels, F3
  // searches, Enter searches in the search panel and accepts elsewhere.
  virtual bool tecla(QWidget* foco, int tecla);
  // When the dialog is shown (not when the window system shows it again).
  virtual void FormShow() {}

  // The search, then the focus to the grid while the dialog is still open.
  void localiza();
  // The word search of the panel's field, operator, text and case option; 0, 1 or 2 (two or
  // more) rows. `linhaFinal`, when given, continues the WHERE clause after the ORDER BY marker.
  int pesquisaDoPainel(const std::optional<QString>& linhaFinal = std::nullopt);
  // The search panel shown or hidden, with its button and F3.
  void mostraPainel(bool mostra);
  // The field list: `campos`, with the 1-based entry `padrao` chosen (none when out of range);
  // the entry `oculto`, when given, is then taken out and the choice stays on the same field.
  void listaCampos(const QStringList& campos, int padrao, qsizetype oculto = -1);
  // The 1-based entry of the operator list (none when out of range).
  void escolheOperador(int operador);
  // The focus at show: the search box with its text selected, or the grid.
  void focaInicio(bool naBusca);

  // The modal run under the plug-in's running mark: when the user accepts, `aceito` gets the
  // current row (-1 for none); the query is closed when the dialog closes.
  void executa(const std::function<void(int linha)>& aceito);
  // The same, giving field `campo` (0-based over all fields) of the accepted row, else Null.
  QVariant executa(int campo);

  void showEvent(QShowEvent* event) override;

 private:
  Controles c_{};
  Menus m_{};
  Campos f_{};
  std::unique_ptr<GradePesquisa> grade_;
};

}  // namespace kevra::lookup
