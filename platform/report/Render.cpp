/*
 * Paints laid-out pages through one routine, paintPage(), for the preview, printers and PDF files
 * alike. Page contents are in millimetres from the margin corner and are scaled to device pixels
 * as they are drawn. writePdf() and print() set the page layout first, begin a painter and hand a
 * range of pages to paintDocument(). PdfWriterThreads runs writePdf() on a pool and carries its
 * result or exception back through a future.
 */
#include "platform/report/Render.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/report/TextMetrics.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/protected_files.h"

namespace kevra::report {

namespace {

// There are 72 points to an inch of 25.4 mm; pen widths come in points, positions in millimetres.
constexpr double kMmPerPoint = 25.4 / 72.0;

QRectF toDevice(const QRectF& mm, double s) {
  return QRectF(mm.left() * s, mm.top() * s, mm.width() * s, mm.height() * s);
}

QPageLayout pageLayout(const Document& d) {
  const QSizeF size = d.pageSize;
  // The size is given to Qt upright and the orientation turns it: 297 x 210 mm becomes 210 x 297
  // with Landscape. The margins are those of the turned page and need no swap.
  const bool landscape = size.width() > size.height();
  const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter);
  return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     d.margins, QPageLayout::Millimeter);
}

// The page numbers count from 0 and include both ends. The painter must already be active on the
// device.
void paintDocument(QPainter& painter, QPagedPaintDevice& device, const Document& document,
                   int fromPage, int toPage) {
  const double pxPerMm = device.logicalDpiX() / 25.4;
  for (int i = fromPage; i <= toPage; ++i) {
    // Beginning the painter has already opened the first page, so a new one is asked for only from
    // the second on; otherwise the output would start with a blank sheet.
    if (i > fromPage && !device.newPage())
      throw ReportError(QCoreApplication::translate("kevra::report", "Não foi possível iniciar uma nova página."));
    paintPage(painter, document.pages[size_t(i)], pxPerMm);
  }
}

}  // namespace

void paintPage(QPainter& painter, const Page& page, double s) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QPaintDevice& device = *painter.device();
  // Points into page.ops, which stays unchanged during the loop. Only text sets the painter's
  // font, so the cached choice still holds after rectangles, lines and images.
  const Font* current = nullptr;  // consecutive texts mostly share their font
  for (const DrawOp& op : page.ops) {
    switch (op.kind) {
      case DrawOp::Kind::Text: {
        if (!current || !(*current == op.font)) {
          painter.setFont(deviceFont(op.font, s, device));
          current = &op.font;
        }
        // Set for each text, even under the same font, because rectangles and lines change the pen
        // in between.
        painter.setPen(op.font.color);
        painter.drawText(toDevice(op.rect, s), int(op.alignment) | Qt::TextSingleLine | Qt::TextDontClip, op.text);
        break;
      }
      case DrawOp::Kind::Rect: {
        const QRectF r = toDevice(op.rect, s);
        if (op.fill.alpha() > 0) painter.fillRect(r, op.fill);
        if (op.pen.alpha() > 0) {
          // Thin pens are held at one device pixel: 0.5 pt at 3.78 pixels per mm is about 0.67
          // pixel and becomes 1, while at 1200 dpi it is about 8.3 and stays.
          painter.setPen(QPen(op.pen, std::max(1.0, op.penWidthPt * kMmPerPoint * s)));
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(r);
        }
        break;
      }
      case DrawOp::Kind::Line: {
        const QRectF r = toDevice(op.rect, s);
        painter.setPen(QPen(op.pen, std::max(1.0, op.penWidthPt * kMmPerPoint * s), Qt::SolidLine, Qt::FlatCap));
        // The line runs along the rectangle's diagonal, so a height of 0 gives a horizontal line
        // and a width of 0 a vertical one.
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
      }
      case DrawOp::Kind::Image:
        painter.drawImage(toDevice(op.rect, s), op.image);
        break;
    }
  }
  painter.restore();
}

namespace {

// The file could not be opened or written: a full disk (no space left, or the device said so)
// is told as such.
[[noreturn]] void failed(const QFileDevice& file, const QString& fileName) {
  // Asks about the folder, since the file itself may not exist when opening it failed.
  const QStorageInfo storage(QFileInfo(fileName).absolutePath());
  if ((storage.isValid() && storage.bytesAvailable() == 0) || file.errorString() == qt_error_string(ENOSPC))
    throw ReportError(QCoreApplication::translate("kevra::report", "Não foi possível gravar o arquivo %1: o disco está cheio.").arg(fileName),
                      ReportError::Cause::DiskFull);
  throw ReportError(QCoreApplication::translate("kevra::report", "Não foi possível gravar o arquivo %1: %2")
                        .arg(fileName, file.errorString()));
}

}  // namespace

void writePdf(const Document& document, const QString& fileName, PdfFile kind) {
  std::unique_ptr<QFileDevice> file;
  // QSaveFile writes to a temporary file and takes the final name only in commit(); leaving by an
  // exception before that keeps the previous file.
  if (kind == PdfFile::Kept) file = std::make_unique<QSaveFile>(fileName);
  else file = std::make_unique<QFile>(fileName);
  // Fails before the clean-up guard exists, so a scratch file that could not be opened is not
  // removed.
  if (!file->open(QIODevice::WriteOnly)) failed(*file, fileName);
  // A scratch file that failed half way does not stay behind.
  struct Apaga {
    QFileDevice* f;
    bool ativo;
    // Runs before the file object is destroyed, as the guard is declared after it. The cast holds
    // because the flag starts true only for Scratch, which made a QFile.
    ~Apaga() {
      if (ativo) static_cast<QFile*>(f)->remove();
    }
  } apaga{file.get(), kind == PdfFile::Scratch};
  {
    // The inner block ends the painter and destroys the writer before the file is committed or
    // closed.
    QPdfWriter writer(file.get());
    writer.setTitle(document.pdfTitle);
    writer.setCreator(QStringLiteral("Kevra"));
    writer.setResolution(1200);
    writer.setPageLayout(pageLayout(document));
    QPainter painter;
    if (!painter.begin(&writer))
      throw ReportError(QCoreApplication::translate("kevra::report", "Não foi possível gravar o arquivo %1.").arg(fileName));
    if (!document.pages.empty()) paintDocument(painter, writer, document, 0, document.pageCount() - 1);
    painter.end();
  }
  bool ok = false;
  if (kind == PdfFile::Kept) {
    ok = static_cast<QSaveFile&>(*file).commit();
  } else {
    // Write errors met while painting show up here. The result is carried past close(), so a close
    // that succeeds cannot hide a failed flush.
    ok = file->flush() && file->error() == QFileDevice::NoError;
    file->close();
    ok = ok && file->error() == QFileDevice::NoError;
  }
  if (!ok) failed(*file, fileName);
  apaga.ativo = false;
}

void writePdf(Report& report, const QString& fileName, PdfFile kind) { writePdf(layout(report), fileName, kind); }

PdfWriterThreads::PdfWriterThreads(int threads) : pool_(std::make_unique<QThreadPool>()) {
  // With 8 cores this gives 7, cut to 4; with a single core 0, raised to 1.
  if (threads <= 0) threads = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
  pool_->setMaxThreadCount(threads);
  pool_->setExpiryTimeout(-1);  // a thread lives as long as the writer: its fonts stay loaded
}

// Files still queued are written too, so their futures become ready before the pool goes.
PdfWriterThreads::~PdfWriterThreads() { pool_->waitForDone(); }

int PdfWriterThreads::threads() const { return pool_->maxThreadCount(); }

std::future<void> PdfWriterThreads::write(Document document, const QString& fileName, PdfFile kind) {
  // The pool takes a copyable function and a promise can only be moved, hence the shared pointer.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> result = done->get_future();
  pool_->start([done, document = std::move(document), fileName, kind] {
    try {
      writePdf(document, fileName, kind);
      done->set_value();
    } catch (...) {
      // Every exception is stored in the future; none may leave a pool thread.
      done->set_exception(std::current_exception());
    }
  });
  return result;
}

void refuseDatabaseOutputFile(QPrintDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  // The order of the test below matters: Qt's own connection is cut only once both widgets are
  // found, so any other dialog keeps a working OK button.
  auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  // OK runs Qt's check of the fields, which opens the output file; ours runs first, then Qt's.
  if (!buttons || !file || !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
    return;  // another dialog than Qt's own: the file is refused before printing all the same
  QPrintDialog* d = &dialog;
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, [d, file] {
    // The name counts only while its field is enabled; otherwise the check goes straight on to
    // Qt's.
    if (file->isEnabled()) {
      try {
        kevra::ui::refuseProtectedFile(file->text());
      } catch (const kevra::ui::ProtectedFileError& e) {
        kevra::ui::MessageBox::errorTitled(d->windowTitle(), QString::fromUtf8(e.what()));
        file->setFocus();
        file->selectAll();
        return;
      }
    }
    QMetaObject::invokeMethod(d, "_q_checkFields");
  });
}

bool print(const Document& document, const PrintOptions& options) {
  // Declared before the painter, so the printer outlives it on every way out.
  std::unique_ptr<QPrinter> own;
  QPrinter* printer = options.printer;
  if (!printer) {
    own = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer = own.get();
  }
  printer->setDocName(document.documentName);
  printer->setPageLayout(pageLayout(document));
  // Clears a range left on the caller's printer: with fromPage() at 0 the whole document is
  // printed unless the dialog sets another.
  printer->setFromTo(0, 0);
  if (options.showDialog) {
    QPrintDialog dialog(printer, options.dialogParent);
    kevra::ui::protectFileModels(&dialog);
    refuseDatabaseOutputFile(dialog);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, std::max(1, document.pageCount()));
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  // A print to file never overwrites the open database's files.
  if (printer->outputFormat() == QPrinter::PdfFormat) kevra::ui::refuseProtectedFile(printer->outputFileName());
  int from = 0, to = document.pageCount() - 1;
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    // The dialog counts from 1: pages 2 to 4 become indexes 1 to 3, and an end beyond the document
    // is cut to its last page.
    from = std::max(0, printer->fromPage() - 1);
    to = std::min(to, printer->toPage() - 1);
  }
  QPainter painter;
  if (!painter.begin(printer))
    throw ReportError(QCoreApplication::translate("kevra::report", "Não foi possível iniciar a impressora %1.")
                          .arg(printer->printerName()));
  // An empty document has to = -1, so no page is painted.
  if (from <= to) paintDocument(painter, *printer, document, from, to);
  painter.end();
  return true;
}

}  // namespace kevra::report
