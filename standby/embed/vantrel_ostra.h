/* VantrelOstra standby instrument inside a host program: a plain C interface.
 *
 * One opaque handle per instrument. Every call returns OSTRA_OK (0) or a negative error
 * code; nothing else crosses this interface (no exceptions, no ownership of host memory).
 *
 * Tick mode (window on the host's thread):
 *     ostra_create -> ostra_init_display -> ostra_tick on every pass of the host's loop
 *     (ostra_update / ostra_command from the same thread) -> ostra_destroy
 * Threaded mode (window and 30 fps loop on a thread of the instrument's own):
 *     ostra_create -> ostra_start -> ostra_update / ostra_command from any thread
 *     -> ostra_stop -> ostra_join -> ostra_destroy
 */
#ifndef VANTREL_OSTRA_H
#define VANTREL_OSTRA_H

#include <stddef.h>

/* On Windows the DLL exports exactly the functions below (hosts reach them through the
 * import library or GetProcAddress). */
#if defined(_WIN32) && defined(VANTREL_OSTRA_BUILD)
#define OSTRA_API __declspec(dllexport)
#else
#define OSTRA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ostra_app ostra_app;

enum {
  OSTRA_OK = 0,
  OSTRA_E_ARGUMENT = -1, /* null handle or text, text not UTF-8 or over 4096 bytes, bad or
                            too deeply nested JSON, unknown field, non-finite value */
  OSTRA_E_STATE = -2,    /* not allowed now: display already open, loop already started,
                            another instrument alive in this process */
  OSTRA_E_DISPLAY = -3,  /* the window could not be opened */
  OSTRA_E_TIMEOUT = -4,  /* ostra_join: the loop is still running */
  OSTRA_E_FULL = -5,     /* ostra_command: too many words (1024) or bytes (64 KiB) queued
                            without a frame */
  OSTRA_E_INTERNAL = -6  /* anything else, out of memory included */
};

/* Makes an instrument. windowed: ordinary window instead of borderless on the panel;
 * skip_boot: no splash and aligning phases (process-wide, for every later model);
 * listen_udp: also gather datagrams on udp_ip:udp_port (NULL ip means "127.0.0.1"). udp_ip
 * is a dotted IPv4 address; a host name is refused (OSTRA_E_ARGUMENT), as looking it up
 * could hold the host's thread.
 * *out is set only on success. One instrument per process: a second ostra_create while
 * one lives returns OSTRA_E_STATE. */
OSTRA_API int ostra_create(int windowed, int skip_boot, int listen_udp, const char* udp_ip, int udp_port, ostra_app** out);

/* Folder of the unit configuration file (default: beside the executable). Only before
 * the display is opened. */
OSTRA_API int ostra_set_config_dir(ostra_app* app, const char* dir);

/* Anti-aliased lines, polygons, circles and arcs (on != 0) or the plain pixels of the
 * default (on == 0), over the unit configuration file's "smooth" key. Only before the
 * display is opened. */
OSTRA_API int ostra_set_smooth(ostra_app* app, int on);

/* Process-wide: the port on 127.0.0.1 that changes made with the knob are sent to
 * (default 49053). Set it before a display is opened. */
OSTRA_API int ostra_set_feedback_port(int port);

/* A cockpit on several computers. ostra_set_allow: the senders the listener takes
 * datagrams from, a comma-separated list of addresses and networks ("192.168.1.20,
 * 10.0.0.0/24", at most 256 entries; more are refused with OSTRA_E_ARGUMENT); others are
 * dropped unread. A udp_ip beyond the loopback interface (for
 * example "0.0.0.0") needs it, or the listener is not started. Only before the display is
 * opened. */
OSTRA_API int ostra_set_allow(ostra_app* app, const char* senders);
/* Process-wide, before a display is opened: where feedback and monitor reports go, as
 * "HOST:PORT" (an IPv4 address or a name, looked up once here; without ":PORT" the
 * feedback port or 49006). NULL restores the default. Once any of these three was set,
 * feedback and report lines end in the unit field (";UNIT=A"). */
OSTRA_API int ostra_set_feedback_to(const char* host_port);
OSTRA_API int ostra_set_report_to(const char* host_port);

/* Tick mode. ostra_tick returns 1 while running, 0 once the window was closed (or Esc or
 * Q pressed), or an error. It never waits and draws only when a frame is due. */
OSTRA_API int ostra_init_display(ostra_app* app);
OSTRA_API int ostra_tick(ostra_app* app);

/* Field values for the next frame, all applied in one update. Unknown field names are
 * refused and nothing of that call is applied. */
OSTRA_API int ostra_update(ostra_app* app, const char* const* fields, const double* values, size_t count);
OSTRA_API int ostra_update_text(ostra_app* app, const char* field, const char* value);
/* A JSON object of field names and values, e.g. {"ias": 95, "nav_src": "VLOC1"}. */
OSTRA_API int ostra_update_json(ostra_app* app, const char* json);

/* A knob or button word: encoderleft, encoderright, encoderpress, encoderhold,
 * powerbutton, powerhold (trimmed and lower-cased by the instrument). */
OSTRA_API int ostra_command(ostra_app* app, const char* word);

/* The command word for one serial-line token of a control panel ("#ENCR" gives
 * "encoderright"), or NULL for a release token or any other line. The text is static. */
OSTRA_API const char* ostra_parse_arduino(const char* line);

/* The backlight as a 0-255 duty value (255 before the display is open), or an error. */
OSTRA_API int ostra_backlight_pwm(const ostra_app* app);

/* Threaded mode. ostra_join waits up to timeout_s seconds. */
OSTRA_API int ostra_start(ostra_app* app);
OSTRA_API int ostra_stop(ostra_app* app);
OSTRA_API int ostra_join(ostra_app* app, double timeout_s);

/* Ends a running loop, waits for it and frees everything. NULL is allowed. */
OSTRA_API void ostra_destroy(ostra_app* app);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_OSTRA_H */
