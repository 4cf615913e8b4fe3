#pragma once
// The host's side of the database: the embedded demo ERP database, opened (or created and
// seeded on first use), and the session hand-over rows it leaves for the plug-in.
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

class QThread;

namespace kevra::db {
class Session;
}
namespace kevra::erpdb {
class ErpSession;
}

namespace kevra::host {

class DatabaseOpenError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A company of the ERP (KEVRA_FIS.EMPRESA).
struct Company {
  int code = 0;
  QString name;
};

class HostDatabase {
public:
  // Opens the database at path; when it does not exist, creates and seeds it first (its folder
  // too), or, when another host is creating it at that moment, waits for it; then checks every
  // file of it with SQLite's quick check. Throws DatabaseOpenError naming the file and the
  // reason (a damaged file: the first problem found and what to do; nothing is written into any
  // file); a database that could not be created leaves none of its files behind (only the empty
  // lock file beside it).
  explicit HostDatabase(const QString& path, const QString& user = defaultUser());
  ~HostDatabase();

  // Readies the calling thread to open a database while another thread loads the plug-in
  // (see kevra::erpdb::ErpSession::prepareThread).
  static void prepareThread();

  // The database user of the host's session: the demo database's user (the seeded employee's
  // USERNAME).
  static QString defaultUser();

  // The handle the plug-in adopts through DBSync.
  kevra::db::Session* session() const;
  const QString& path() const { return path_; }
  // Whether this host created the database (not another one started beside it).
  bool created() const { return created_; }
  // What the user must be told before the host goes on: the database found at the path is not
  // the one that the host opened there last time (its files were deleted or replaced, and a new
  // one was created or another put in its place), and the folders beside it that creations
  // killed on their way left (kevra::erpdb::abandonedCreations). Empty when it is the same, or
  // the first, and nothing was left.
  // The host remembers, per absolute path, the identity of the database it last opened there
  // (in its settings, outside the database's folder).
  const QString& notice() const { return notice_; }

  // Replaces the host's parameter rows of kevra.kevra_session ("*BDE*" names) by the
  // connection's parameters, the language and the default company, in that order, and makes
  // that company the session's current one.
  void writeHandOver(int language, int company);

  // The companies of the database, by code.
  QList<Company> companies() const;

  // Hands the connection to another thread, which alone uses it from then on (a connection
  // belongs to the thread that opened it). Called on the thread that holds it.
  void moveToThread(QThread* thread);

  // One line for the status bar: file and user.
  QString description() const;

private:
  // Compares the database's identity with the one remembered for its path (found missing
  // before the start created it, or not) and remembers the database's.
  void noteIdentity(const QString& remembered, bool missing);
  QString path_;
  bool created_ = false;
  QString notice_;
  std::unique_ptr<kevra::erpdb::ErpSession> session_;
};

}  // namespace kevra::host
