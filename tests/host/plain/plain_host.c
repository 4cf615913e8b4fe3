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
   It exits with 0 when every check held. */
#include "qt_shim.h"

#include <dlfcn.h>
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
  } else {
    fprintf(stderr, "usage: %s lookup|application-ended|second-application\n", argv[0]);
    ++failures;
  }
  shim_application_end();
  remove_database();
  if (failures == 0) printf("%s: passed\n", which);
  return failures == 0 ? 0 : 1;
}
