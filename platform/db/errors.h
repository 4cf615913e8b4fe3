#pragma once
// Errors of the database layer. The text is the database's own message, unchanged.
#include <stdexcept>
#include <string>
#include <QString>

namespace kevra::db {

// Oracle's code of a lock that another session held past the wait: the database was busy, the
// statement itself did not fail and can be tried again later.
inline constexpr char kBusyCode[] = "ORA-00054";

// Whether a message (also one that a caller wrapped in its own text) says the database was busy.
inline bool isBusyMessage(const QString& message) { return message.contains(QLatin1String(kBusyCode)); }

class DatabaseError : public std::runtime_error {
public:
  explicit DatabaseError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  // The message as Qt text (what() holds the same text in UTF-8).
  const QString& message() const noexcept { return message_; }
  // The database was busy (ORA-00054): another session held a lock past the wait.
  bool isBusy() const { return isBusyMessage(message_); }

private:
  QString message_;
};

}  // namespace kevra::db
