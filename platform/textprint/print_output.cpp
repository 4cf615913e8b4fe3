/*
 * Delivers a finished byte stream to a file or to the `lp` command and waits until that is done.
 * sendToTarget is the way in: a file path wins over a queue, and the copy count is raised to at
 * least 1 first. Both routes report trouble by throwing through fail, so a plain return means that
 * the file was committed or that lp ended with code 0.
 */
#include "platform/textprint/print_output.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

#include "platform/ui/protected_files.h"

namespace kevra::textprint {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Copies are appended one after the other, so 3 copies give one file holding the stream three
// times. QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
// leaves an existing file as it was.
void writeFile(const QByteArray& bytes, const QString& path, int copies) {
  kevra::ui::refuseProtectedFile(path);
  QSaveFile file(path);
  const auto failed = [&] {
    fail(QCoreApplication::translate("kevra::textprint",
                                     "Não foi possível gravar a impressão em \"%1\": %2")
             .arg(path, file.errorString()));
  };
  if (!file.open(QIODevice::WriteOnly)) failed();
  // The result of write needs no test here: QSaveFile remembers a write error and commit then
  // returns false.
  for (int copy = 0; copy < copies; ++copy) file.write(bytes);
  if (!file.commit()) failed();
}

void sendToCups(const QByteArray& bytes, const QString& queue, const QString& title, int copies) {
  const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
  if (lp.isEmpty())
    fail(QCoreApplication::translate("kevra::textprint",
                                     "O comando \"lp\" do CUPS não está instalado (pacote "
                                     "cups-client): não é possível enviar a impressão à fila. "
                                     "Instale-o ou imprima para um arquivo."));
  if (!queue.isEmpty() && !isValidQueueName(queue))
    fail(QCoreApplication::translate("kevra::textprint",
                                     "Nome de fila de impressão inválido: \"%1\".")
             .arg(queue));

  QString jobTitle = title;
  jobTitle.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1F\\x7F]")));
  QStringList args;
  if (!queue.isEmpty()) args << QStringLiteral("-d") << queue;
  // lp does the copying, so the bytes are sent once; raw keeps CUPS from converting bytes that are
  // already printer commands.
  args << QStringLiteral("-n") << QString::number(copies) << QStringLiteral("-o")
       << QStringLiteral("raw");
  if (!jobTitle.isEmpty()) args << QStringLiteral("-t") << jobTitle;
  args << QStringLiteral("--");  // the data comes on standard input

  QProcess process;
  process.setProgram(lp);
  process.setArguments(args);
  process.start();
  if (!process.waitForStarted(10000))
    fail(QCoreApplication::translate("kevra::textprint",
                                     "Não foi possível iniciar o comando \"lp\": %1")
             .arg(process.errorString()));
  process.write(bytes);
  // Closing the channel gives lp its end of input; without it lp would wait for more data until
  // the time limit below.
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(1000);
    fail(QCoreApplication::translate(
        "kevra::textprint", "O comando \"lp\" não terminou a tempo; a impressão foi cancelada."));
  }
  // A crashed process has no meaningful exit code, so the exit status is tested as well.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    fail(QCoreApplication::translate("kevra::textprint",
                                     "O CUPS recusou a impressão (lp terminou com código %1): %2")
             .arg(process.exitCode())
             .arg(reason));
  }
}

}  // namespace

bool isValidQueueName(const QString& queue) {
  // An empty name does not match, so callers that accept the default destination test for empty
  // first.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.][A-Za-z0-9_.@-]*$"));
  return pattern.match(queue).hasMatch();
}

void sendToTarget(const QByteArray& bytes, const PrintTarget& target, const QString& title,
                  int copies) {
  copies = std::max(1, copies);
  if (!target.filePath.isEmpty()) return writeFile(bytes, target.filePath, copies);
  sendToCups(bytes, target.queue, title, copies);
}

}  // namespace kevra::textprint
