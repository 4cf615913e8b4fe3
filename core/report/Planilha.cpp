/*
 * Writes an xlsx workbook through libxlsxwriter, which is loaded at run time on first use. The
 * constructor reserves a temporary file in the target's folder and opens the workbook on it;
 * addSheet hands out the indexes that the write methods take. Only save puts the result under the
 * target name, by renaming, so an existing file stays intact until the new one is complete. An
 * object destroyed without save removes its temporary file. Library and file errors are thrown as
 * ReportError with a message from mensagemGravacao.
 */
#include "core/report/Planilha.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/report/Report.h"
#include "platform/ui/protected_files.h"

namespace kevra::core {

using kevra::report::ReportError;

namespace {

// libxlsxwriter is loaded when the first workbook is written, not with the plug-in: it brings
// the zip and crypto libraries with it, whose load and relocation would otherwise be paid at
// every start of the host for a feature most sessions never use.
struct XlsxWriter {
  // Taking the types from the header keeps each pointer in step with the library's declared
  // signature.
  decltype(&::workbook_new) workbook_new = nullptr;
  decltype(&::workbook_add_format) workbook_add_format = nullptr;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
  decltype(&::workbook_close) workbook_close = nullptr;
  decltype(&::format_set_num_format) format_set_num_format = nullptr;
  decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
  decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
  decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
  decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
  decltype(&::lxw_strerror) lxw_strerror = nullptr;
  QString failure;  // why it could not be loaded; empty once loaded
};

const XlsxWriter& xlsxWriter() {
  // Runs once per process, and a failed load is kept as well: later calls return the same failure
  // without trying again.
  static const XlsxWriter library = [] {
    XlsxWriter w;
    // The run-time name of the library the build found (libxlsxwriter.so.4 on Debian 12).
    constexpr const char* kName = KEVRA_XLSXWRITER_SONAME;
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a workbook. The handle
    // is not closed, since the pointers stay in use until the process ends.
    void* handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      w.failure = QStringLiteral("a biblioteca %1 não pôde ser carregada (%2)")
                      .arg(QLatin1String(kName), QString::fromLocal8Bit(dlerror()));
      return w;
    }
    bool complete = true;
    auto bind = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      // Only the first missing function is reported. The pointers may then be partly null, so
      // callers must look at failure before using any of them.
      if (!function && complete) {
        complete = false;
        w.failure = QStringLiteral("a biblioteca %1 não tem a função %2")
                        .arg(QLatin1String(kName), QLatin1String(name));
      }
    };
    bind(w.workbook_new, "workbook_new");
    bind(w.workbook_add_format, "workbook_add_format");
    bind(w.workbook_add_worksheet, "workbook_add_worksheet");
    bind(w.workbook_close, "workbook_close");
    bind(w.format_set_num_format, "format_set_num_format");
    bind(w.worksheet_set_column, "worksheet_set_column");
    bind(w.worksheet_write_string, "worksheet_write_string");
    bind(w.worksheet_write_number, "worksheet_write_number");
    bind(w.worksheet_write_datetime, "worksheet_write_datetime");
    bind(w.lxw_strerror, "lxw_strerror");
    return w;
  }();
  return library;
}

}  // namespace

QString mensagemGravacao(const QString& caminho, const QString& motivo) {
  const QStorageInfo storage(QFileInfo(caminho).absolutePath());
  // A full disk takes precedence over the reason passed in. The folder is queried because the file
  // itself may not exist.
  const QString why = storage.isValid() && storage.bytesAvailable() == 0
                          ? QStringLiteral("o disco está cheio")
                          : motivo;
  return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, why);
}

Planilha::Planilha(const QString& caminho) : caminho_(caminho) {
  const XlsxWriter& lxw = xlsxWriter();
  // Checked first, as everything after it calls through the loaded pointers.
  if (!lxw.failure.isEmpty()) throw ReportError(mensagemGravacao(caminho, lxw.failure));
  kevra::ui::refuseProtectedFile(caminho);
  const QFileInfo target(caminho);
  if (target.isDir()) throw ReportError(mensagemGravacao(caminho, QStringLiteral("é uma pasta")));
  // Placed beside the target so that the rename in save stays within one file system. Constructing
  // the object creates nothing yet; open does, after the folder check.
  QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.kevra-XXXXXX.xlsx"));
  if (!target.absoluteDir().exists())
    throw ReportError(mensagemGravacao(caminho, QStringLiteral("a pasta não existe")));
  if (!reserve.open()) throw ReportError(mensagemGravacao(caminho, reserve.errorString()));
  // The file must outlive this local object, which would otherwise delete it when the constructor
  // ends. From here on its removal is up to this class.
  reserve.setAutoRemove(false);
  temporario_ = reserve.fileName();
  reserve.close();
  workbook_ = lxw.workbook_new(QFile::encodeName(temporario_).constData());
  if (!workbook_) {
    // The destructor does not run for a constructor that throws, so the file is removed by hand.
    QFile::remove(temporario_);
    throw ReportError(mensagemGravacao(caminho, QStringLiteral("memória insuficiente")));
  }
  // The formats belong to the workbook and are freed with it.
  date_ = lxw.workbook_add_format(workbook_);
  lxw.format_set_num_format(date_, "dd/mm/yyyy");
  dateTime_ = lxw.workbook_add_format(workbook_);
  lxw.format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
}

Planilha::~Planilha() {
  if (workbook_) {
    // never saved: drop the workbook without writing it
    xlsxWriter().workbook_close(workbook_);
    // Removed after the close, which still works with that path.
    QFile::remove(temporario_);
  }
}

void Planilha::check(int error) const {
  if (error != LXW_NO_ERROR)
    throw ReportError(mensagemGravacao(caminho_, QString::fromUtf8(xlsxWriter().lxw_strerror(lxw_error(error)))));
}

// at() throws std::out_of_range for an index that addSheet did not return; a negative one becomes
// a huge size_t and fails likewise.
lxw_worksheet* Planilha::sheet(int index) const { return sheets_.at(size_t(index)); }

int Planilha::addSheet(const QString& name) {
  // A null name lets the library choose its default sheet name. Null comes back for a name it
  // rejects, such as a duplicate.
  lxw_worksheet* ws = xlsxWriter().workbook_add_worksheet(workbook_, name.isEmpty() ? nullptr : name.toUtf8().constData());
  if (!ws) throw ReportError(mensagemGravacao(caminho_, QStringLiteral("nome de planilha inválido: %1").arg(name)));
  sheets_.push_back(ws);
  // Indexes start at 0 and follow the order of creation.
  return int(sheets_.size()) - 1;
}

void Planilha::setColumnWidth(int s, int column, double width) {
  // The same column is passed as first and last, so the width applies to it alone.
  check(xlsxWriter().worksheet_set_column(sheet(s), lxw_col_t(column), lxw_col_t(column), width, nullptr));
}

void Planilha::writeText(int s, int row, int column, const QString& text) {
  if (text.isEmpty()) return;  // an empty text is an empty cell
  check(xlsxWriter().worksheet_write_string(sheet(s), lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr));
}

void Planilha::writeNumber(int s, int row, int column, double value) {
  check(xlsxWriter().worksheet_write_number(sheet(s), lxw_row_t(row), lxw_col_t(column), value, nullptr));
}

void Planilha::writeDateTime(int s, int row, int column, const QDateTime& value) {
  // The library takes seconds as a fraction: 30 s and 250 ms become 30.25.
  lxw_datetime dt{value.date().year(), value.date().month(), value.date().day(),
                  value.time().hour(), value.time().minute(),
                  value.time().second() + value.time().msec() / 1000.0};
  // A time of exactly midnight is taken to mean a plain date and shown without its time.
  check(xlsxWriter().worksheet_write_datetime(sheet(s), lxw_row_t(row), lxw_col_t(column), &dt,
                                 value.time() == QTime(0, 0) ? date_ : dateTime_));
}

void Planilha::save() {
  // Cleared so that an old ENOSPC is not mistaken for the cause of a failure in the close.
  errno = 0;
  const lxw_error error = xlsxWriter().workbook_close(workbook_);
  // The close has freed the workbook even if it failed; the null keeps the destructor from closing
  // it again. No sheet may be written after this point.
  workbook_ = nullptr;
  if (error != LXW_NO_ERROR) {
    // Kept before the removal, which may change errno.
    const int saved = errno;
    QFile::remove(temporario_);
    QString why = QString::fromUtf8(xlsxWriter().lxw_strerror(error));
    if (saved == ENOSPC) why = QStringLiteral("o disco está cheio");
    throw ReportError(mensagemGravacao(caminho_, why));
  }
  // Replaces an existing target in one step, so a reader finds either the old file or the complete
  // new one.
  if (std::rename(QFile::encodeName(temporario_).constData(), QFile::encodeName(caminho_).constData()) != 0) {
    // The text is fetched before the removal for the same reason as above.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(temporario_);
    throw ReportError(mensagemGravacao(caminho_, why));
  }
  // the temporary file was created private; the workbook gets the permissions of a new file
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(QFile::encodeName(caminho_).constData(), 0666 & ~mask);
}

}  // namespace kevra::core
