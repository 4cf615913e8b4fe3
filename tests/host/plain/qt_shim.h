/* The little of Qt that the plain hosts use, behind a C interface: a host written in C, or one
   built without unwind tables, makes its QApplication, its timers and its clicks through it, and
   calls the plug-in's exports from its own C frames. */
#ifndef KEVRA_TEST_QT_SHIM_H
#define KEVRA_TEST_QT_SHIM_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*shim_callback)(void* data);

/* Makes the host's QApplication; a second call after shim_application_end makes another. */
void shim_application_start(void);
/* Destroys it (the plug-in's post routine runs inside). */
void shim_application_end(void);
/* Calls `callback` every `ms` milliseconds from the event loop, inside any modal loop too, until
   shim_stop_timers. */
void shim_every(int ms, shim_callback callback, void* data);
void shim_stop_timers(void);
/* Runs the events for `ms` milliseconds. */
void shim_spin(int ms);
/* Clicks the tool button `button` of the visible top-level window whose object name is
   `window`: returns 0 when there is none, 1 once the click has returned. */
int shim_click(const char* window, const char* button);
/* Closes the visible top-level window `window`; returns 0 when there is none. */
int shim_close(const char* window);
/* The class name of the active modal window, or an empty text. */
const char* shim_active_modal_class(void);
/* Rejects (closes) the active modal window. */
void shim_reject_active_modal(void);
/* The last message of Qt's warnings that starts with "kevra:", or an empty text. */
const char* shim_last_library_warning(void);
/* Whether the library at `path`, or the core it loads beside it (the same name with "_core"
   before ".so"), is mapped into this process. */
int shim_mapped(const char* path);
/* Whether a top-level widget whose object name is `window` exists, shown or not. */
int shim_window_exists(const char* window);
/* Saves a picture of the visible top-level window `window` as plain_host_NAME.png in the folder
   KEVRA_TEST_OUTPUT names (nothing when it names none). */
void shim_screenshot(const char* window, const char* name);
/* How many of Qt's messages so far say that an object was used from the wrong thread. */
int shim_thread_warnings(void);

#ifdef __cplusplus
}
#endif

#endif
