#include "standby/model/ostra.hpp"

#include <algorithm>
#include <array>

#include "standby/layout/layout.hpp"

namespace ostra {

bool SKIP_BOOT = true;
std::string UNIT_ID = "A";

const std::vector<std::string> Ostra::AFCS_KEYS = {"ap_on",       "fd_on",      "lat_active", "lat_armed",
                                                   "vert_active", "vert_armed", "vert_ref",   "nav_src"};
const Ostra::AfcsDemo Ostra::AFCS_DEMO = {"GPS1", "HDG", "LOC", true, true, "ALT", "ALTS"};

bool Ostra::is_own_bookkeeping(std::string_view name) {
  // What the instrument keeps for itself: the pilot's power hold and page choice, the
  // boot timer, the connection latch, and the filters. Written from outside they could
  // hold the splash or a dark screen for good while valid data flows; hosts read them.
  static const std::array<std::string_view, 11> OWN = {
      "power_on",  "_manual_off", "booting",  "boot_t",    "connected",  "_page_overridden",
      "_ias_prev", "_alt_prev",   "_ias_smooth", "_ias_trend", "_alt_trend"};
  return std::find(OWN.begin(), OWN.end(), name) != OWN.end();
}

void Ostra::rebuild_fonts() {
  f_micro = load_font(6);
  f_tiny = load_font(9);
  f_small = load_font(11);
  f_hdg = load_font(11);
  f_hdg_tape = load_font(9);
  f_vsi = load_font(6);
  f_med = load_font(14);
  f_big = load_font(18);
  f_box = load_font(20);
  f_drum = load_font(16);
  f_logo = load_font(40);
}

void Ostra::reboot() {
  boot_t = 0.0;
  booting = !SKIP_BOOT;
}

BaroDisplay Ostra::baro_display() const {
  if (baro_units == "IN") return {baro, "IN", 2};
  return {baro * BARO_HPA_PER_IN, baro_units, 0};
}

}  // namespace ostra
