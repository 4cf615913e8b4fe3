#pragma once
// Errors of the database layer. The text is the database's own message, unchanged.
#include <stdexcept>
#include <string>
#include <QString>

namespace kevra::db {

class DatabaseError : public std::runtime_error {
public:
  explicit DatabaseError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  // The message as Qt text (what() holds the same text in UTF-8).
  const QString& message() const noexcept { return message_; }

private:
  QString message_;
};

}  // namespace kevra::db
