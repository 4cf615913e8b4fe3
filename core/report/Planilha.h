#pragma once
// A workbook written with libxlsxwriter. It is written into a temporary file beside the target
// and moved over the target only once complete, so a failed export leaves any existing file as
// it was and no half-written one. Failures throw kevra::report::ReportError saying why.
#include <QDateTime>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kevra::core {

class Planilha {
 public:
  explicit Planilha(const QString& caminho);
  ~Planilha();
  Planilha(const Planilha&) = delete;
  Planilha& operator=(const Planilha&) = delete;

  // Appends a worksheet; returns its index.
  int addSheet(const QString& name);
  void setColumnWidth(int sheet, int column, double width);
  void writeText(int sheet, int row, int column, const QString& text);
  void writeNumber(int sheet, int row, int column, double value);
  // A date cell (shown dd/mm/yyyy, with the time when it is not midnight).
  void writeDateTime(int sheet, int row, int column, const QDateTime& value);
  // Writes the file to its place.
  void save();

 private:
  lxw_worksheet* sheet(int index) const;
  void check(int error) const;
  QString caminho_, temporario_;
  lxw_workbook* workbook_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* dateTime_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;
};

// "Não foi possível gravar o arquivo <path>: <reason>", with "o disco está cheio" as the reason
// when the disk of the path has no room left.
QString mensagemGravacao(const QString& caminho, const QString& motivo);

}  // namespace kevra::core
