#include "platform/erpdb/write_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/db/errors.h"

namespace kevra::erpdb {
namespace {

using db::DatabaseError;

// The file: a header that says what it is, the next ticket, then one record per slot (the
// ticket + 1 that last used it, 0 for none, and its mark). Its size is fixed when it is made,
// so a full disk never fails a later write.
constexpr char kMagic[] = "KEVRA writers' lock 1\n";
constexpr qint64 kCounterAt = 32;
constexpr qint64 kSlotsAt = 64;
constexpr std::uint64_t kSlots = 1024;
constexpr qint64 kFileSize = kSlotsAt + qint64(kSlots) * 16;
constexpr std::uint64_t kWaiting = 1;
constexpr std::uint64_t kHolding = 2;
// The record locks: the first byte guards the counter, then one byte per slot.
constexpr std::uint64_t kCounterByte = 0;
std::uint64_t slotByte(std::uint64_t ticket) { return 1 + ticket % kSlots; }
qint64 slotAt(std::uint64_t ticket) { return kSlotsAt + qint64(ticket % kSlots) * 16; }

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Pauses between two looks at a lock that another session holds: short at first (the lock
// usually changes hands within a commit), then up to half a millisecond.
class Backoff {
 public:
  void pause(WriteLock::Clock::time_point deadline) {
    const auto left = deadline - WriteLock::Clock::now();
    std::this_thread::sleep_for(std::min<WriteLock::Clock::duration>(next_, left));
    next_ = std::min<std::chrono::microseconds>(next_ * 2, std::chrono::microseconds(500));
  }

 private:
  std::chrono::microseconds next_{20};
};

bool writeAll(int fd, const void* data, size_t size, qint64 at) {
  return ::pwrite(fd, data, size, at) == static_cast<ssize_t>(size);
}

}  // namespace

WriteLock::WriteLock(QString path) : path_(std::move(path)) {
  const QByteArray file = path_.toLocal8Bit();
  fd_ = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  auto refuse = [&](const QString& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw DatabaseError(QStringLiteral("O arquivo de bloqueio do banco de dados %1 não pode ser usado: %2.").arg(path_, why));
  };
  if (fd_ < 0) refuse(QStringLiteral("não abre para gravação (%1)").arg(reason(errno)));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) refuse(reason(errno));
  if (!S_ISREG(st.st_mode)) refuse(QStringLiteral("não é um arquivo comum"));
  if ((st.st_mode & 0222) == 0) refuse(QStringLiteral("é somente leitura"));
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  Backoff backoff;
  while (!lockByte(kCounterByte, true)) {
    if (errno != EAGAIN && errno != EACCES) refuse(QStringLiteral("não aceita bloqueios (%1)").arg(reason(errno)));
    if (Clock::now() >= deadline) refuse(QStringLiteral("outra sessão o mantém bloqueado"));
    backoff.pause(deadline);
  }
  char head[sizeof kMagic - 1] = {};
  const ssize_t n = ::pread(fd_, head, sizeof head, 0);
  const bool ours = n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
  // A lock file of an earlier version was an SQLite database that held nothing but its lock:
  // it is made over. Anything else is not ours to change.
  static const char sqliteHeader[] = "SQLite format 3";
  const bool former = n >= 15 && std::memcmp(head, sqliteHeader, 15) == 0;
  if (n < 0) refuse(QStringLiteral("não pode ser lido (%1)").arg(reason(errno)));
  if (!ours && n > 0 && !former)
    refuse(QStringLiteral("não é um arquivo de bloqueio do banco de dados (o conteúdo é outro)"));
  if (!ours) {
    QByteArray fresh(kFileSize, '\0');
    std::memcpy(fresh.data(), kMagic, sizeof kMagic - 1);
    if (::ftruncate(fd_, 0) != 0 || !writeAll(fd_, fresh.constData(), size_t(fresh.size()), 0))
      refuse(QStringLiteral("não pode ser gravado (%1)").arg(reason(errno)));
  } else if (st.st_size < kFileSize) {
    refuse(QStringLiteral("está incompleto (%1 bytes)").arg(st.st_size));
  }
  lockByte(kCounterByte, false);
}

WriteLock::~WriteLock() {
  release();
  if (fd_ >= 0) ::close(fd_);
}

bool WriteLock::lockByte(std::uint64_t offset, bool take) {
  struct flock fl {};
  fl.l_type = take ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

bool WriteLock::byteLocked(std::uint64_t offset) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: keep waiting
  return fl.l_type != F_UNLCK;
}

bool WriteLock::readSlot(std::uint64_t ticket, std::uint64_t& owner, std::uint64_t& mark) {
  std::uint64_t record[2] = {};
  if (::pread(fd_, record, sizeof record, slotAt(ticket)) != static_cast<ssize_t>(sizeof record)) return false;
  owner = record[0];
  mark = record[1];
  return true;
}

void WriteLock::writeSlot(std::uint64_t ticket, std::uint64_t mark) {
  const std::uint64_t record[2] = {ticket + 1, mark};
  writeAll(fd_, record, sizeof record, slotAt(ticket));
}

bool WriteLock::drawTicket(Clock::time_point deadline) {
  Backoff backoff;
  while (!lockByte(kCounterByte, true)) {
    if (Clock::now() >= deadline) return false;
    backoff.pause(deadline);
  }
  std::uint64_t next = 0;
  bool ok = ::pread(fd_, &next, sizeof next, kCounterAt) == static_cast<ssize_t>(sizeof next);
  // The slot is free unless kSlots sessions are queued before this one.
  ok = ok && lockByte(slotByte(next), true);
  if (ok) {
    writeSlot(next, kWaiting);
    const std::uint64_t after = next + 1;
    if (!writeAll(fd_, &after, sizeof after, kCounterAt)) {
      lockByte(slotByte(next), false);
      ok = false;
    }
  }
  lockByte(kCounterByte, false);
  if (ok) {
    ticket_ = next;
    queued_ = true;
  }
  return ok;
}

bool WriteLock::acquire(Clock::time_point deadline) {
  if (held_) return true;
  const auto start = Clock::now();
  if (!drawTicket(deadline)) {
    lastWait_ = Clock::now() - start;
    return false;
  }
  // The turn comes once the ticket before this one has let go of its slot after it held the
  // lock; a ticket whose session gave up or died while it waited passes the turn on to the one
  // before it. Tickets older than the slots are long done.
  Backoff backoff;
  for (std::uint64_t before = ticket_; before-- > 0 && ticket_ - before <= kSlots;) {
    while (byteLocked(slotByte(before))) {
      if (Clock::now() >= deadline) {
        lockByte(slotByte(ticket_), false);  // marked waiting: the next ticket passes over it
        queued_ = false;
        lastWait_ = Clock::now() - start;
        return false;
      }
      backoff.pause(deadline);
    }
    std::uint64_t owner = 0, mark = 0;
    if (!readSlot(before, owner, mark) || owner != before + 1 || mark != kWaiting) break;
  }
  writeSlot(ticket_, kHolding);
  held_ = true;
  lastWait_ = Clock::now() - start;
  return true;
}

void WriteLock::release() {
  if (!queued_) return;
  lockByte(slotByte(ticket_), false);
  queued_ = false;
  held_ = false;
}

}  // namespace kevra::erpdb
