#pragma once
// Where a job's ESC/P bytes go: a file, or a CUPS queue through the `lp` command.
#include "platform/textprint/textprint.h"

#include <QByteArray>

namespace kevra::textprint {

// Writes `copies` copies of the stream to target.filePath when it is set, else hands them
// to CUPS: `lp` is started directly (no shell) with the queue, the copies, the title and the
// raw option, and reads the bytes from its standard input. Failures throw
// std::runtime_error with the reason (no `lp` installed, a queue name that is no queue
// name, a file that cannot be written, `lp` failing).
void sendToTarget(const QByteArray& bytes, const PrintTarget& target, const QString& title,
                  int copies = 1);

// A CUPS destination name: letters, digits, '_', '-', '.', and '@' for a remote host, not
// starting with '-'.
bool isValidQueueName(const QString& queue);

}  // namespace kevra::textprint
