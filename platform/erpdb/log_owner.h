#pragma once
// Which file a log belongs to. SQLite keeps a file's log (NAME-wal) and the log's index
// (NAME-shm) beside the file, under its name, and takes whatever log it finds there for the
// file's own. A file replaced while a session had it open (a backup moved into its place, `mv`)
// leaves the old file's log at the path: that session's close leaves it there (SQLite does not
// fold a log into a file that has moved), and every later session would read the old file's
// pages over the new file's. So each session marks the log of every file it opens with the file
// it was written for (its inode and birth time, in an extended attribute of the log's), and a
// session that finds at a file's path a log marked for another file sets the log and its index
// aside, under names that say what they are, before SQLite opens the file: it is never applied
// and never deleted. A log without a mark (one of another program's, or on a file system that
// keeps no extended attributes) is taken for the file's own, as SQLite takes it.
#include <QString>
#include <QStringList>

#include <chrono>

namespace kevra::erpdb::detail {

// Before SQLite opens `files` (the database at mainPath): sets aside every log there that is
// marked for another file than the one at its path, under the database's writers' lock (waited
// for until `deadline`), with its index; one text each, in the user's language, that names the
// file, the log and the names it was given. Throws db::DatabaseError when such a log cannot be
// set aside (the file is then not opened).
QStringList setAsideLogsOfOtherFiles(const QString& mainPath, const QStringList& files,
                                     std::chrono::steady_clock::time_point deadline);

// Once SQLite has opened `file`: marks its log as the log of that file, unless it has a mark.
void markLogOf(const QString& file);

}  // namespace kevra::erpdb::detail
