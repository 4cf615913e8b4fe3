/* Loaded into a program under test with LD_PRELOAD: the calls by which a program moves, links,
 * deletes and syncs files pass through here on their way to the C library, so that a test can
 * see their order, stop the program at one of them (killed, or held until the test lets it go)
 * and make one fail. Nothing of this is in a program that users run.
 *
 * Set in the environment of the program:
 *   KEVRA_SHIM_LOG=FILE         each call appended to FILE, one a line: "renameat2 FROM TO",
 *                               "rename FROM TO", "link FROM TO", "unlink PATH", "fsync PATH",
 *                               "fdatasync PATH" (the path the descriptor is open on), each
 *                               followed by " = 0" or " = -ERRNO" once it returned.
 *   KEVRA_SHIM_RENAMEAT2=ERRNO  renameat2 fails with this errno number (EINVAL: a file system
 *                               that cannot rename without replacing) and does nothing.
 *   KEVRA_SHIM_AT="WHEN CALL PATTERN"
 *                               the first CALL (renameat2, rename, link, unlink, fsync,
 *                               fdatasync) whose path (the destination of a move or a link)
 *                               matches the shell pattern PATTERN, WHEN "before" or "after" it
 *                               runs, is where the program stops: it kills itself (SIGKILL)
 *                               unless one of these says otherwise:
 *   KEVRA_SHIM_AFTER="CALL PATTERN"
 *                               only calls after the first such call that succeeded count;
 *   KEVRA_SHIM_HOLD=FILE        makes FILE there, then waits until the test deletes it;
 *   KEVRA_SHIM_FAIL=ERRNO       ("before" only) the call then fails with this errno number and
 *                               does nothing.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int envNumber(const char* name) {
  const char* v = getenv(name);
  return v && *v ? atoi(v) : 0;
}

static void logCall(const char* call, const char* a, const char* b, int result) {
  const char* file = getenv("KEVRA_SHIM_LOG");
  if (!file || !*file) return;
  char line[8192];
  const int n = snprintf(line, sizeof line, "%s %s%s%s = %d\n", call, a, b ? " " : "", b ? b : "", result);
  if (n <= 0 || n >= (int)sizeof line) return;
  const int saved = errno;
  const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (write(fd, line, (size_t)n) != n) { /* a log cut short shows in the test */ }
    close(fd);
  }
  errno = saved;
}

static int stopDone = 0;
static int armed = 0;

/* Whether `call` on `path` matches the setting `name`, "CALL PATTERN". */
static int matches(const char* name, const char* call, const char* path) {
  const char* at = getenv(name);
  char c[32], pattern[4096];
  return at && path && sscanf(at, "%31s %4095s", c, pattern) == 2 && strcmp(c, call) == 0 &&
         fnmatch(pattern, path, 0) == 0;
}

/* A call that succeeded: the stop is armed once the call KEVRA_SHIM_AFTER names has come. */
static void done(const char* call, const char* path) {
  if (!getenv("KEVRA_SHIM_AFTER") || matches("KEVRA_SHIM_AFTER", call, path)) armed = 1;
}

/* Whether the program stops at `when` of `call` on `path`; 0 to go on, else the errno to fail
 * the call with. */
static int stopAt(const char* when, const char* call, const char* path) {
  const char* at = getenv("KEVRA_SHIM_AT");
  if (!getenv("KEVRA_SHIM_AFTER")) armed = 1;
  if (stopDone || !armed || !at || !path) return 0;
  char w[16], c[32], pattern[4096];
  if (sscanf(at, "%15s %31s %4095s", w, c, pattern) != 3) return 0;
  if (strcmp(w, when) != 0 || strcmp(c, call) != 0 || fnmatch(pattern, path, 0) != 0) return 0;
  stopDone = 1;
  const char* hold = getenv("KEVRA_SHIM_HOLD");
  const int fail = envNumber("KEVRA_SHIM_FAIL");
  if (hold && *hold) {
    const int fd = open(hold, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    const struct timespec tick = {0, 2000000};
    while (access(hold, F_OK) == 0) nanosleep(&tick, NULL);
  } else if (!fail) {
    raise(SIGKILL);
  }
  return strcmp(when, "before") == 0 ? fail : 0;
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

static int finish(int result) { return result < 0 ? -errno : result; }

static int fail(int error) {
  errno = error;
  return -1;
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
  int (*real)(int, const char*, int, const char*, unsigned int) =
      (int (*)(int, const char*, int, const char*, unsigned int))next("renameat2");
  int r;
  const int refused = envNumber("KEVRA_SHIM_RENAMEAT2");
  if (refused) {
    r = fail(refused);
  } else {
    const int error = stopAt("before", "renameat2", newpath);
    r = error ? fail(error) : real(olddirfd, oldpath, newdirfd, newpath, flags);
  }
  const int saved = errno;
  logCall("renameat2", oldpath, newpath, finish(r));
  if (r == 0) {
    stopAt("after", "renameat2", newpath);
    done("renameat2", newpath);
  }
  errno = saved;
  return r;
}

int rename(const char* oldpath, const char* newpath) {
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))next("rename");
  const int error = stopAt("before", "rename", newpath);
  const int r = error ? fail(error) : real(oldpath, newpath);
  const int saved = errno;
  logCall("rename", oldpath, newpath, finish(r));
  if (r == 0) {
    stopAt("after", "rename", newpath);
    done("rename", newpath);
  }
  errno = saved;
  return r;
}

int link(const char* oldpath, const char* newpath) {
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))next("link");
  const int error = stopAt("before", "link", newpath);
  const int r = error ? fail(error) : real(oldpath, newpath);
  const int saved = errno;
  logCall("link", oldpath, newpath, finish(r));
  if (r == 0) {
    stopAt("after", "link", newpath);
    done("link", newpath);
  }
  errno = saved;
  return r;
}

int unlink(const char* path) {
  int (*real)(const char*) = (int (*)(const char*))next("unlink");
  const int error = stopAt("before", "unlink", path);
  const int r = error ? fail(error) : real(path);
  const int saved = errno;
  logCall("unlink", path, NULL, finish(r));
  if (r == 0) {
    stopAt("after", "unlink", path);
    done("unlink", path);
  }
  errno = saved;
  return r;
}

static int syncCall(const char* call, int fd) {
  int (*real)(int) = (int (*)(int))next(call);
  char fdLink[64], path[4096];
  snprintf(fdLink, sizeof fdLink, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(fdLink, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  const int error = stopAt("before", call, path);
  const int r = error ? fail(error) : real(fd);
  const int saved = errno;
  logCall(call, path, NULL, finish(r));
  if (r == 0) {
    stopAt("after", call, path);
    done(call, path);
  }
  errno = saved;
  return r;
}

int fsync(int fd) { return syncCall("fsync", fd); }
int fdatasync(int fd) { return syncCall("fdatasync", fd); }
