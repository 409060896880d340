/* The C interface as a C host uses it: compiled as C, linked against the installed-style
 * library, run in both modes. Exits non-zero with a line per failed check. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "vantrel_ostra.h"

static int failures = 0;

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

static void sleep_ms(long ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, NULL);
}

static void no_handle_is_an_error(void) {
  const char* names[] = {"ias"};
  const double values[] = {1.0};
  CHECK(ostra_create(0, 1, 0, NULL, 0, NULL) == OSTRA_E_ARGUMENT);
  CHECK(ostra_init_display(NULL) == OSTRA_E_ARGUMENT);
  CHECK(ostra_tick(NULL) == OSTRA_E_ARGUMENT);
  CHECK(ostra_update(NULL, names, values, 1) == OSTRA_E_ARGUMENT);
  CHECK(ostra_command(NULL, "encoderpress") == OSTRA_E_ARGUMENT);
  CHECK(ostra_backlight_pwm(NULL) == OSTRA_E_ARGUMENT);
  CHECK(ostra_start(NULL) == OSTRA_E_ARGUMENT);
  CHECK(ostra_join(NULL, 1.0) == OSTRA_E_ARGUMENT);
  ostra_destroy(NULL);
}

static void tokens(void) {
  CHECK(strcmp(ostra_parse_arduino("#ENCR\r\n"), "encoderright") == 0);
  CHECK(strcmp(ostra_parse_arduino("#PWRH"), "powerhold") == 0);
  CHECK(ostra_parse_arduino("#ENCP0") == NULL);
  CHECK(ostra_parse_arduino("hello") == NULL);
  CHECK(ostra_parse_arduino(NULL) == NULL);
}

/* 256 entries are taken; one more is refused before the list is read further. */
static void allow_list_is_capped(ostra_app* app) {
  static char list[257 * 16];
  size_t at = 0;
  int i;
  for (i = 0; i < 257; ++i)
    at += (size_t)snprintf(list + at, sizeof list - at, "%s10.0.%d.%d", i ? "," : "", i / 200, i % 200);
  CHECK(ostra_set_allow(app, list) == OSTRA_E_ARGUMENT);
  *strrchr(list, ',') = '\0';
  CHECK(ostra_set_allow(app, list) == OSTRA_OK);
  CHECK(ostra_set_allow(app, "127.0.0.1") == OSTRA_OK);
}

static void tick_mode(const char* dir) {
  ostra_app* app = NULL;
  const char* names[] = {"ias", "alt"};
  const double values[] = {95.0, 3200.0};
  const double bad[] = {NAN};
  const char* unknown[] = {"no_such_field"};
  int i, pwm = -1;

  CHECK(ostra_create(1, 1, 1, "127.0.0.1", 70000, &app) == OSTRA_E_ARGUMENT && app == NULL);
  /* A name would be looked up on the host's thread: addresses only. */
  CHECK(ostra_create(1, 1, 1, "localhost", 49052, &app) == OSTRA_E_ARGUMENT && app == NULL);
  CHECK(ostra_create(1, 1, 0, NULL, 0, &app) == OSTRA_OK && app != NULL);
  if (!app) return;
  allow_list_is_capped(app);
  CHECK(ostra_set_config_dir(app, dir) == OSTRA_OK);
  CHECK(ostra_backlight_pwm(app) == 255);
  CHECK(ostra_tick(app) == 0);
  CHECK(ostra_init_display(app) == OSTRA_OK);
  CHECK(ostra_init_display(app) == OSTRA_E_STATE);
  CHECK(ostra_set_config_dir(app, dir) == OSTRA_E_STATE);
  CHECK(ostra_start(app) == OSTRA_E_STATE);

  CHECK(ostra_update(app, names, values, 2) == OSTRA_OK);
  CHECK(ostra_update(app, names, bad, 1) == OSTRA_E_ARGUMENT);
  CHECK(ostra_update(app, unknown, values, 1) == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_text(app, "nav_src", "VLOC1") == OSTRA_OK);
  CHECK(ostra_update_json(app, "{\"vsi\": 500, \"ap_on\": true}") == OSTRA_OK);
  CHECK(ostra_update_json(app, "{\"vsi\": ") == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_json(app, "[1, 2]") == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_json(app, "{\"nonsense\": 1}") == OSTRA_E_ARGUMENT);
  CHECK(ostra_command(app, "powerbutton") == OSTRA_OK);
  CHECK(ostra_command(app, ostra_parse_arduino("#ENCL")) == OSTRA_OK);
  CHECK(ostra_command(app, ostra_parse_arduino("#ENCL")) == OSTRA_OK);
  /* Frames come at 30 per second; within two seconds the words have been applied. */
  for (i = 0; i < 200 && pwm != 204; ++i) {
    CHECK(ostra_tick(app) == 1);
    pwm = ostra_backlight_pwm(app);
    sleep_ms(10);
  }
  CHECK(pwm == 204);
  ostra_destroy(app);
}

/* A hostile host: texts that are not UTF-8, too deep or too large are refused as the
 * datagram path refuses them, in both modes the instrument keeps running, and a second
 * instrument in the process is refused while the first lives. */
static void hostile_host(const char* dir, int threaded) {
  ostra_app* app = NULL;
  ostra_app* second = NULL;
  const char* latin1_name[] = {"ias\xe9"};
  const double one[] = {1.0};
  size_t big_size = 10u * 1024 * 1024, depth = 100000, head, i;
  char* big = malloc(big_size + 1);
  char* deep = malloc(2 * depth + 16);
  if (!big || !deep) return;
  memset(big, 'A', big_size);
  big[big_size] = 0;
  memcpy(big, "{\"messages\": \"", 14);
  strcpy(big + big_size - 3, "\"}");
  strcpy(deep, "{\"vspeeds\": ");
  head = strlen(deep);
  for (i = 0; i < depth; ++i) deep[head + i] = '[';
  for (i = 0; i < depth; ++i) deep[head + depth + i] = ']';
  strcpy(deep + head + 2 * depth, "}");

  CHECK(ostra_create(1, 1, 0, NULL, 0, &app) == OSTRA_OK);
  if (!app) return;
  CHECK(ostra_create(1, 1, 0, NULL, 0, &second) == OSTRA_E_STATE && second == NULL);
  CHECK(ostra_set_config_dir(app, dir) == OSTRA_OK);
  CHECK((threaded ? ostra_start(app) : ostra_init_display(app)) == OSTRA_OK);
  CHECK(ostra_update_text(app, "nav_src", "VLOC\xe9") == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_json(app, "{\"messages\": \"caf\xe9\"}") == OSTRA_E_ARGUMENT);
  CHECK(ostra_update(app, latin1_name, one, 1) == OSTRA_E_ARGUMENT);
  CHECK(ostra_command(app, "encoder\xffleft") == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_json(app, deep) == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_json(app, big) == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_text(app, "messages", big + 14) == OSTRA_E_ARGUMENT);
  CHECK(ostra_update_text(app, "nav_src", "VLOC1") == OSTRA_OK);
  for (i = 0; i < 20; ++i) {
    if (!threaded) CHECK(ostra_tick(app) == 1);
    sleep_ms(20);
  }
  if (threaded) {
    CHECK(ostra_join(app, 0.0) == OSTRA_E_TIMEOUT); /* the loop still runs */
    CHECK(ostra_stop(app) == OSTRA_OK);
    CHECK(ostra_join(app, 3.0) == OSTRA_OK);
  }
  ostra_destroy(app);
  app = NULL;
  CHECK(ostra_create(1, 1, 0, NULL, 0, &app) == OSTRA_OK); /* the first is gone */
  ostra_destroy(app);
  free(big);
  free(deep);
}

static void threaded_mode(const char* dir) {
  ostra_app* app = NULL;
  int i, pwm = -1;
  CHECK(ostra_create(1, 1, 0, NULL, 0, &app) == OSTRA_OK);
  if (!app) return;
  CHECK(ostra_set_config_dir(app, dir) == OSTRA_OK);
  CHECK(ostra_start(app) == OSTRA_OK);
  CHECK(ostra_start(app) == OSTRA_E_STATE);
  CHECK(ostra_update_json(app, "{\"ias\": 80}") == OSTRA_OK);
  CHECK(ostra_command(app, "powerbutton") == OSTRA_OK);
  CHECK(ostra_command(app, "encoderleft") == OSTRA_OK);
  for (i = 0; i < 600 && pwm != 229; ++i) {
    pwm = ostra_backlight_pwm(app);
    sleep_ms(50);
  }
  CHECK(pwm == 229);
  CHECK(ostra_join(app, 0.0) == OSTRA_E_TIMEOUT);
  CHECK(ostra_join(app, NAN) == OSTRA_E_ARGUMENT);
  CHECK(ostra_stop(app) == OSTRA_OK);
  CHECK(ostra_join(app, 3.0) == OSTRA_OK);
  CHECK(ostra_tick(app) == 0);
  ostra_destroy(app);
}

/* A fresh folder of our own for the configuration file. */
static int make_temp_dir(char* dir, size_t n) {
#ifdef _WIN32
  const char* tmp = getenv("TEMP");
  snprintf(dir, n, "%s\\ostra-c-test-XXXXXX", tmp ? tmp : ".");
  return _mktemp_s(dir, strlen(dir) + 1) == 0 && _mkdir(dir) == 0;
#else
  snprintf(dir, n, "/tmp/ostra-c-test-XXXXXX");
  return mkdtemp(dir) != NULL;
#endif
}

int main(void) {
  char dir[512];
  char path[600];
  if (!make_temp_dir(dir, sizeof dir)) return 2;
  /* Knob changes go to an unused port, never to a bridge that may be running. */
  CHECK(ostra_set_feedback_port(9) == OSTRA_OK);
  CHECK(ostra_set_feedback_port(0) == OSTRA_E_ARGUMENT);

  no_handle_is_an_error();
  tokens();
  tick_mode(dir);
  threaded_mode(dir);
  hostile_host(dir, 0);
  hostile_host(dir, 1);

  snprintf(path, sizeof path, "%s/VantrelOstra_A.json", dir);
  remove(path);
#ifdef _WIN32
  _rmdir(dir);
#else
  rmdir(dir);
#endif
  if (failures) printf("%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
