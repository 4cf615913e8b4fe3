#pragma once
// Files that a user's choice must never overwrite: the open database's files. A print to file, a
// save of the printer stream or an export aimed at one of them (directly, through a link, or
// under another name of the same file) is refused with a message that names it, and nothing is
// written.
//
// The files come from a source the program installs once it knows its database (the plug-in at
// DBSync: the files of the session's connection); without one nothing is protected. The source
// is asked at each check, on the thread that runs the dialogs, so files attached later count.
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace kevra::ui {

// The database files' paths; each one's "-wal", "-shm" and "-lock" companions are protected
// with it.
using ProtectedFilesSource = std::function<QStringList()>;
void setProtectedFilesSource(ProtectedFilesSource source);
void clearProtectedFilesSource();
bool hasProtectedFilesSource();

// The protected file that `path` would write, or an empty text. Identity goes by device and
// inode where the file exists, else by the canonical path (links followed); nothing is opened.
QString protectedFileAt(const QString& path);

// Refusal of a write to a protected file, its message in the session's language.
class ProtectedFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Throws ProtectedFileError when `path` is a protected file.
void refuseProtectedFile(const QString& path);

}  // namespace kevra::ui
