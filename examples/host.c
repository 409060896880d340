/* The smallest host of the standby instrument: a C program that links the installed
 * library, opens the instrument in an ordinary window and flies it through a slow turn
 * itself, in tick mode, until the window is closed (or for SECONDS, when given).
 *
 *   cc examples/host.c -o host $(pkg-config --cflags --libs --static vantrel_ostra)
 *   ./host          # until the window is closed, Esc or Q
 *   ./host 5        # five seconds
 *
 * It listens for no datagrams; its own updates are the flight data. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "vantrel_ostra.h"

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  const double limit = argc > 1 ? atof(argv[1]) : 0.0;
  ostra_app* app = NULL;
  int rc = ostra_create(1, 1, 0, NULL, 0, &app);   /* windowed, no boot, no listener */
  if (rc == OSTRA_OK) rc = ostra_init_display(app);
  if (rc != OSTRA_OK) {
    fprintf(stderr, "host: the instrument did not start (error %d)\n", rc);
    ostra_destroy(app);
    return 1;
  }
  const char* fields[] = {"ias", "alt", "hdg", "roll", "pitch"};
  const double start = now_s();
  int running = 1;
  while (running == 1) {
    const double t = now_s() - start;
    if (limit > 0 && t >= limit) break;
    /* A standard-rate turn at 100 knots, climbing 500 feet a minute. */
    const double values[] = {100.0, 3000.0 + t * 500.0 / 60.0, t * 3.0, 15.0, 2.0};
    ostra_update(app, fields, values, 5);
    running = ostra_tick(app);
    struct timespec pause = {0, 5 * 1000000L};
    nanosleep(&pause, NULL);
  }
  ostra_destroy(app);
  return running < 0 ? 1 : 0;
}
