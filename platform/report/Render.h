#pragma once
// Drawing a laid-out report on a device: a QPainter (the preview), a printer, a PDF file.
// Every output takes its settings with the call: nothing is left on the report for the next.
#include <QString>

#include <future>
#include <memory>

#include "platform/report/Document.h"

class QPainter;
class QPrintDialog;
class QPrinter;
class QThreadPool;
class QWidget;

namespace kevra::report {

// Paints one page with its printable area's top left corner at the painter's origin, at
// `pxPerMm` device pixels per millimetre.
void paintPage(QPainter& painter, const Page& page, double pxPerMm);

// What a PDF file is for. A kept file is replaced whole and flushed to disk before the call
// returns; a scratch file (read back at once, in a folder of its own, then deleted) is written
// in place without the flush, and removed again when writing it fails.
enum class PdfFile { Kept, Scratch };

// Writes the document as a PDF file with its page size, margins and title; the text stays
// selectable. The file appears whole or not at all; failures throw ReportError saying why.
void writePdf(const Document& document, const QString& fileName, PdfFile kind = PdfFile::Kept);
// Lays the report out and writes it.
void writePdf(Report& report, const QString& fileName, PdfFile kind = PdfFile::Kept);

// Writes laid-out documents as PDF files on threads of its own, several at once, while the
// caller goes on (with the next document's data, say). Each call's future is ready when its
// file is written; get() throws the ReportError that writePdf would have thrown. Each thread
// keeps its fonts from one file to the next. Destroying it waits for the files still being
// written.
class PdfWriterThreads {
 public:
  // `threads` 0: one per processor core beyond the caller's, at least one and at most four.
  explicit PdfWriterThreads(int threads = 0);
  ~PdfWriterThreads();
  PdfWriterThreads(const PdfWriterThreads&) = delete;
  PdfWriterThreads& operator=(const PdfWriterThreads&) = delete;
  int threads() const;
  std::future<void> write(Document document, const QString& fileName, PdfFile kind);

 private:
  std::unique_ptr<QThreadPool> pool_;
};

// Makes the print dialog refuse, when OK is pressed and before Qt opens the output file to see
// whether it may be written, an output file that is one of the open database's files: the
// message names it and the dialog stays open for another choice.
void refuseDatabaseOutputFile(QPrintDialog& dialog);

struct PrintOptions {
  bool showDialog = true;       // ask for printer, pages and copies first
  QWidget* dialogParent = nullptr;
  QPrinter* printer = nullptr;  // a printer set up by the caller; otherwise the default one
};

// Prints the document (its document name names the job); false when the user cancels the
// print dialog. A printer that does not start throws ReportError.
bool print(const Document& document, const PrintOptions& options = {});

}  // namespace kevra::report
