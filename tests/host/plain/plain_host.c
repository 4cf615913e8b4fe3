/* A host of the plug-in written in C: it knows the library by its file and its exports only, makes
   its QApplication through the C interface of qt_shim.h, and calls the exports from its own C
   frames, also from a timer inside one of the plug-in's modal loops. The same file, compiled as
   C++ without unwind tables (no_unwind_host), is a host whose frames no unwinder can walk.

   plain_host CASE, where CASE is
     lookup              LibExit from the host's timer inside the lookup's loop: refused by its
                         return value, the reason in Qt's warnings; after the loop LibExit and
                         the unload work
     application-ended   the host ends its QApplication with the plug-in's dialog still open, then
                         calls LibExit and unloads
     second-application  the same, with a second QApplication made before LibExit and the unload
     libexit-then-second-application
                         LibExit with the dialog open, the end of the QApplication, a second one,
                         LibExit again and the unload; then a load in the second one
     dialog-left-open    cycles of load, the dialog and a lookup, LibExit with the dialog left
                         open, and the unload: each unload frees the dialog and unmaps the library,
                         each load is a fresh one
     libexit-again       LibExit with the dialog open, then again once it is closed: the library
                         stays loaded until the host unloads it
     worker-unload WHAT [libexit]
                         the unload on a thread of the host's, after WHAT (no-use, lookup, dialog:
                         the dialog left open) with or without LibExit first; the GUI thread goes
                         on, the library lets itself go, and a later load is a fresh one
     worker-unload-reload, worker-unload-reload-on-a-thread
                         the same with the dialog left open and no LibExit, and the next load made
                         at once, before the GUI thread's events have run, on the GUI thread or
                         on a thread of the host's
   It exits with 0 when every check held. */
#include "qt_shim.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition, ...)                                    \
  do {                                                           \
    if (!(condition)) {                                          \
      ++failures;                                                \
      fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #condition); \
      fprintf(stderr, __VA_ARGS__);                              \
      fputc('\n', stderr);                                       \
    }                                                            \
  } while (0)

static void* library = NULL;
static int32_t (*lib_exit)(void) = NULL;
static void (*price_table)(int32_t, uint8_t) = NULL;

static char folder[] = "/tmp/plain_host_XXXXXX";

/* The database the library logs in to by itself, made by the project's seeding program, and the
   login settings that name it. */
static int make_database(void) {
  char command[4096];
  char user[256] = "";
  char file[512];
  FILE* seed;
  if (!mkdtemp(folder)) return 0;
  snprintf(file, sizeof file, "%s/erp.db", folder);
  snprintf(command, sizeof command, "'%s' '%s'", KEVRA_DATABASE_SEED, file);
  seed = popen(command, "r");
  if (!seed) return 0;
  if (!fgets(user, sizeof user, seed)) user[0] = '\0';
  if (pclose(seed) != 0 || user[0] == '\0') return 0;
  user[strcspn(user, "\r\n")] = '\0';
  setenv("KEVRA_DB_SERVER", file, 1);
  setenv("KEVRA_DB_ADMIN_USER", user, 1);
  setenv("KEVRA_DB_ADMIN_PASSWORD", "demo-password", 1);
  setenv("KEVRA_DB_ROLE_PASSWORD", "KEVRAROLE0123456789ABCDEFGHIJ", 1);
  return 1;
}

static void remove_database(void) {
  char command[600];
  snprintf(command, sizeof command, "rm -rf '%s'", folder);
  if (system(command) != 0) fprintf(stderr, "could not remove %s\n", folder);
}

static int load(void) {
  library = dlopen(KEVRA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 0;
  }
  *(void**)(&lib_exit) = dlsym(library, "LibExit");
  *(void**)(&price_table) = dlsym(library, "Ex_F_RTabelaPrecoEmail");
  return lib_exit != NULL && price_table != NULL;
}

static void unload(void) {
  CHECK(dlclose(library) == 0, "dlclose: %s", dlerror());
  library = NULL;
  CHECK(!shim_mapped(KEVRA_PLUGIN_PATH), "the library is still mapped after the unload");
  CHECK(!shim_window_exists("F_RTabelaPrecoEmail"), "the dialog outlived the unload");
}

/* The unload on a thread of the host's, which the GUI thread waits for. */
static void* unload_library(void* handle) {
  if (dlclose(handle) != 0) fprintf(stderr, "dlclose on the thread: %s\n", dlerror());
  return NULL;
}

static void unload_on_a_thread(void) {
  pthread_t thread;
  CHECK(pthread_create(&thread, NULL, &unload_library, library) == 0, "no thread");
  pthread_join(thread, NULL);
  library = NULL;
}

static void* load_library(void* loaded) {
  *(int*)loaded = load();
  return NULL;
}

static int load_on_a_thread(void) {
  pthread_t thread;
  int loaded = 0;
  if (pthread_create(&thread, NULL, &load_library, &loaded) != 0) return 0;
  pthread_join(thread, NULL);
  return loaded;
}

/* The GUI thread's events run until the library is unmapped (a minute at most). */
static int spin_until_unmapped(void) {
  int i;
  for (i = 0; i < 6000 && shim_mapped(KEVRA_PLUGIN_PATH); ++i) shim_spin(10);
  return !shim_mapped(KEVRA_PLUGIN_PATH);
}

/* What the host's timer saw inside the plug-in's lookup. */
struct inside_lookup {
  int call_lib_exit;
  int lookups;
  int32_t result;
  char warning[2048];
};

static void on_tick(void* data) {
  struct inside_lookup* seen = (struct inside_lookup*)data;
  if (strcmp(shim_active_modal_class(), "TF_PesquisaGlobal5") != 0) return;
  ++seen->lookups;
  if (seen->call_lib_exit) {
    seen->result = lib_exit();
    snprintf(seen->warning, sizeof seen->warning, "%s", shim_last_library_warning());
  }
  shim_reject_active_modal();
}

/* The non-modal price-table dialog, and one of its lookups run from its button. */
static void open_dialog_and_lookup(struct inside_lookup* seen) {
  price_table(0, 0);
  CHECK(shim_click("F_RTabelaPrecoEmail", "b_pesquisaEquipe"), "no price-table dialog with its lookup button");
  CHECK(seen->lookups == 1, "the lookup ran %d times", seen->lookups);
}

static void lookup_case(void) {
  struct inside_lookup seen;
  memset(&seen, 0, sizeof seen);
  seen.call_lib_exit = 1;
  seen.result = -1;
  shim_every(10, on_tick, &seen);
  open_dialog_and_lookup(&seen);
  CHECK(seen.result == 1, "LibExit inside the lookup returned %d, not 1 (in use)", (int)seen.result);
  CHECK(strstr(seen.warning, "Nada foi liberado") != NULL, "the refusal's text: '%s'", seen.warning);
  CHECK(strstr(seen.warning, "\"Pesquisa\"") != NULL, "the refusal does not name the lookup: '%s'", seen.warning);
  /* The lookup still works after the refusal, and the dialog that opened it. */
  seen.call_lib_exit = 0;
  CHECK(shim_click("F_RTabelaPrecoEmail", "b_pesquisaUnidades"), "the dialog went with the refusal");
  CHECK(seen.lookups == 2, "the second lookup ran: %d", seen.lookups);
  shim_stop_timers();
  CHECK(shim_close("F_RTabelaPrecoEmail"), "the dialog is gone");
  CHECK(lib_exit() == 0, "LibExit after the loop");
  unload();
}

static void application_ended_case(int second_application) {
  struct inside_lookup seen;
  memset(&seen, 0, sizeof seen);
  shim_every(10, on_tick, &seen);
  open_dialog_and_lookup(&seen);
  /* The dialog stays open: the end of the QApplication takes it. */
  shim_application_end();
  if (second_application) {
    shim_application_start();
    shim_spin(20);
  }
  CHECK(lib_exit() == 0, "LibExit after the end of the QApplication");
  CHECK(lib_exit() == 0, "a second LibExit");
  unload();
  if (second_application) shim_spin(20); /* the host goes on */
}

/* A load that serves its exports as a fresh one: the dialog and a lookup, then LibExit and the
   unload on the GUI thread, which unmaps the library at once unless `at_once` is 0 (a reference
   of an earlier unload's on another thread may still be going). */
static void fresh_load_serves(struct inside_lookup* seen, int at_once, int on_a_thread) {
  CHECK(on_a_thread ? load_on_a_thread() : load(), "the library did not load again");
  if (!library) return;
  /* A load on the GUI thread starts afresh: an earlier session's window is gone before any export. */
  if (!on_a_thread)
    CHECK(!shim_window_exists("F_RTabelaPrecoEmail"), "the earlier session's dialog outlived the load");
  seen->lookups = 0;
  open_dialog_and_lookup(seen);
  CHECK(shim_close("F_RTabelaPrecoEmail"), "the dialog of the new load is not open");
  CHECK(lib_exit() == 0, "LibExit of the new load");
  if (at_once) {
    unload();
    return;
  }
  CHECK(dlclose(library) == 0, "dlclose: %s", dlerror());
  library = NULL;
  CHECK(!shim_window_exists("F_RTabelaPrecoEmail"), "the dialog outlived the unload");
  CHECK(spin_until_unmapped(), "the library stays mapped after the unload");
}

static void libexit_then_second_application_case(void) {
  struct inside_lookup seen;
  memset(&seen, 0, sizeof seen);
  shim_every(10, on_tick, &seen);
  open_dialog_and_lookup(&seen);
  CHECK(lib_exit() == 0, "LibExit with the dialog open");
  shim_application_end();
  shim_application_start();
  shim_spin(20);
  CHECK(lib_exit() == 0, "LibExit in the second QApplication");
  CHECK(lib_exit() == 0, "LibExit again in the second QApplication");
  unload();
  shim_every(10, on_tick, &seen);
  fresh_load_serves(&seen, 1, 0);
  shim_stop_timers();
}

static void dialog_left_open_case(void) {
  struct inside_lookup seen;
  int cycle;
  memset(&seen, 0, sizeof seen);
  shim_every(10, on_tick, &seen);
  for (cycle = 1; cycle <= 10 && failures == 0; ++cycle) {
    if (cycle > 1) CHECK(load(), "cycle %d: no load", cycle);
    if (!library) break;
    seen.lookups = 0;
    open_dialog_and_lookup(&seen);
    CHECK(lib_exit() == 0, "cycle %d: LibExit with the dialog open", cycle);
    unload();
    shim_spin(10); /* the host goes on */
  }
  shim_stop_timers();
}

static void libexit_again_case(void) {
  struct inside_lookup seen;
  memset(&seen, 0, sizeof seen);
  shim_every(10, on_tick, &seen);
  open_dialog_and_lookup(&seen);
  shim_stop_timers();
  CHECK(lib_exit() == 0, "LibExit with the dialog open");
  CHECK(shim_close("F_RTabelaPrecoEmail"), "the dialog left open");
  CHECK(lib_exit() == 0, "LibExit once the dialog is closed");
  CHECK(shim_mapped(KEVRA_PLUGIN_PATH), "LibExit unloaded the library the host holds");
  unload();
}

/* reload_at_once: 0 once the library is gone, 1 at once on the GUI thread, 2 at once on a thread. */
static void worker_unload_case(const char* what, int call_lib_exit, int reload_at_once) {
  struct inside_lookup seen;
  memset(&seen, 0, sizeof seen);
  shim_every(10, on_tick, &seen);
  if (strcmp(what, "lookup") == 0) {
    open_dialog_and_lookup(&seen);
    CHECK(shim_close("F_RTabelaPrecoEmail"), "the dialog is not open");
  } else if (strcmp(what, "dialog") == 0) {
    open_dialog_and_lookup(&seen);
    shim_screenshot("F_RTabelaPrecoEmail", "dialog_before_the_unload_on_a_thread");
  } else if (strcmp(what, "no-use") != 0) {
    CHECK(0, "no such use: %s", what);
  }
  if (call_lib_exit) CHECK(lib_exit() == 0, "LibExit before the unload");
  unload_on_a_thread();
  if (reload_at_once) {
    fresh_load_serves(&seen, 0, reload_at_once == 2);
  } else {
    CHECK(spin_until_unmapped(), "the library stays mapped after the unload on a thread");
    CHECK(!shim_window_exists("F_RTabelaPrecoEmail"), "the dialog outlived the unload");
    fresh_load_serves(&seen, 1, 0);
  }
  shim_stop_timers();
  CHECK(spin_until_unmapped(), "the library stays mapped at the end");
  CHECK(shim_thread_warnings() == 0, "Qt said an object was used from the wrong thread");
}

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "";
  if (!make_database()) {
    fprintf(stderr, "the database could not be made\n");
    return 2;
  }
  shim_application_start();
  if (!load()) {
    remove_database();
    return 2;
  }
  if (strcmp(which, "lookup") == 0) {
    lookup_case();
  } else if (strcmp(which, "application-ended") == 0) {
    application_ended_case(0);
  } else if (strcmp(which, "second-application") == 0) {
    application_ended_case(1);
  } else if (strcmp(which, "libexit-then-second-application") == 0) {
    libexit_then_second_application_case();
  } else if (strcmp(which, "dialog-left-open") == 0) {
    dialog_left_open_case();
  } else if (strcmp(which, "libexit-again") == 0) {
    libexit_again_case();
  } else if (strcmp(which, "worker-unload") == 0 && argc > 2) {
    worker_unload_case(argv[2], argc > 3 && strcmp(argv[3], "libexit") == 0, 0);
  } else if (strcmp(which, "worker-unload-reload") == 0) {
    worker_unload_case("dialog", 0, 1);
  } else if (strcmp(which, "worker-unload-reload-on-a-thread") == 0) {
    worker_unload_case("dialog", 0, 2);
  } else {
    fprintf(stderr, "usage: %s CASE (see plain_host.c)\n", argv[0]);
    ++failures;
  }
  shim_application_end();
  remove_database();
  if (failures == 0) printf("%s: passed\n", which);
  fflush(stdout);
  return failures == 0 ? 0 : 1;
}
