/*
 * Runs a whole print job for a CTRC form: sets up the page, opens the job, walks the selected rows
 * and lets a layout put its items on the current page. The layout sees the form only through the
 * functions of FonteCtrc, which read the list query at its current row, so the bookmark jump must
 * come before the layout call. A failure in the loop is kept until the job is closed and the list
 * refreshed, and only then thrown on.
 */
#include "ctrc_printing/ctrc_print_frame.h"

#include "ctrc_printing/U_Fretes_CTRC.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>

#include <exception>
#include <stdexcept>

namespace kevra::ctrc {

namespace {

// Rethrowing is the way to reach the message inside an exception_ptr. The pointer must not be
// null; the text is read as UTF-8, which is what toStdString produces above for this unit's own
// errors.
QString mensagemDe(const std::exception_ptr& erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QCoreApplication::translate("kevra::ctrc", "Erro desconhecido.");
  }
}

}  // namespace

QString tipoPagamentoCtrc(const QVariant& sequencialNotaFrete) {
  kevra::db::Query consulta;  // on "Data_Base", freed on every way out
  consulta.setSql({
      "SELECT DISTINCT TMP.tipo",
      "FROM (",
      "SELECT EC.TIPO",
      "FROM KEVRA_FIN.RELACIONAMENTO_TITULO_RECEBER RC,",
      "KEVRA_FIN.ESPECIE_COBRANCA EC,",
      "KEVRA_FIN.TITULO_RECEBER TR",
      "WHERE TR.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA",
      "AND TR.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER",
      "AND RC.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_FRETE  ) TMP",
  });
  // A Null invoice number is bound as 0 rather than as Null.
  consulta.paramByName("SEQUENCIAL_NOTA_FRETE").setAsFloat(numero(sequencialNotaFrete));
  consulta.open();
  if (consulta.isEmpty()) return QStringLiteral("AV");
  return consulta.fieldByName("TIPO").asString();
}

void imprimeCtrcs(void* formVariable, int linhas, const LayoutCtrc& layout) {
  auto* const variavel = static_cast<TF_Fretes_CTRC**>(formVariable);
  const auto semFormulario = [] {
    return QCoreApplication::translate("kevra::ctrc", "Formulário de CTRC não informado.").toStdString();
  };
  // Checked before the job is opened, so a missing form leaves nothing to close or refresh.
  if (!variavel || !*variavel) throw std::invalid_argument(semFormulario());
  // The host's variable is read at every use: it may change while the preview runs.
  const auto form = [variavel, semFormulario]() -> TF_Fretes_CTRC& {
    if (!*variavel) throw std::logic_error(semFormulario());
    return **variavel;
  };

  form().RDprint1.setLinesPerInch(6);
  form().RDprint1.setDefaultPitch(17);
  form().RDprint1.setLinesPerPage(linhas);
  form().RDprint1.setColumns(140);
  form().RDprint1.open();

  std::exception_ptr erro;
  try {
    const FonteCtrc fonte{
        [&](const QString& campo) { return form().Q_Fretes.fieldByName(campo).value(); },
        {[&](double id) {
           kevra::db::Query& p = form().Q_PropriedadeRural;
           // Closed before the new id is bound, so that open() runs the query again for this party
           // instead of keeping the previous row.
           p.close();
           p.paramByName(QStringLiteral("Propriedade")).setAsFloat(id);
           p.open();
         },
         [&](const QString& campo) { return form().Q_PropriedadeRural.fieldByName(campo).value(); }},
        [&] {
          return tipoPagamentoCtrc(
              form().Q_Fretes.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA_FRETE")).value());
        }};
    // The bookmarks are taken once, before the loop moves the query. With no row selected the loop
    // is skipped, yet the job is still closed and the list refreshed.
    const QList<kevra::db::Bookmark> selecionados = form().SelectedRows();
    for (qsizetype i = 0; i < selecionados.size(); ++i) {
      form().Q_Fretes.gotoBookmark(selecionados[i]);
      // The first row uses the page the job starts with; three rows need two new pages.
      if (i > 0) form().RDprint1.newPage();
      // Each item goes on the page as soon as it is laid out: an error further on leaves
      // the items before it printed.
      layout(fonte, [&](const ItemPagina& item) { imprimeItem(form().RDprint1, item); });
    }
  } catch (...) {
    erro = std::current_exception();
  }

  // In every case: close the job (it prints or previews what was laid out), then refresh.
  const auto depois = [&erro](const std::function<void()>& passo, const char* contexto) {
    // Each step catches its own error so that a failed close cannot skip the refresh. If printing
    // succeeds and both steps fail, the close error goes to the caller and the refresh error to
    // the box.
    try {
      passo();
    } catch (...) {
      if (!erro) {
        erro = std::current_exception();
      } else {
        kevra::ui::MessageBox::error(
            QCoreApplication::translate("kevra::ctrc", contexto)
                .arg(mensagemDe(std::current_exception())));
      }
    }
  };
  depois([&] { form().RDprint1.close(); },
         QT_TRANSLATE_NOOP("kevra::ctrc", "Além do erro da impressão, o relatório não pôde ser "
                                          "fechado: %1"));
  depois([&] { form().AtualizarConsultaCTRC(); },
         QT_TRANSLATE_NOOP("kevra::ctrc", "Além do erro da impressão, a lista de CTRC não pôde "
                                          "ser atualizada: %1"));
  if (erro) std::rethrow_exception(erro);
}

}  // namespace kevra::ctrc
