// Hostile datagrams through the real parser and state table, a frame drawn after each on
// one persistent canvas as the program does: none may crash a frame or leave the canvas
// unable to draw the next one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "portrait/navmap/navdata.hpp"
#include "support/param_name.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::same_pixels;
using pelion::test::draw_frame_on;
using pelion::test::state_with;
using pelion::test::render_frame;

TEST(Hostile, DatagramsNeverStopTheDisplay) {
  const std::string wide(2000, 'W');
  const char* const power = "power_mode=1|";
  const std::string rows[] = {
      // Texts rendered wider than a Cairo image can be.
      "vor_name=" + wide,
      "LeftNavTEXT=" + wide,
      "RightNavTEXT=" + std::string(1100, 'M') + "|LeftNavTEXT=" + std::string(1100, '8'),
      // Numbers whose angle or offset would overflow a transform.
      "heading_deg=5.8e307",
      "heading_deg=-1.7976931348623157e308|ap_heading_deg=1.7e308|course_deg=-1e308",
      "roll=5.73e307|pitch=1e308",
      "roll=-1e308|roll_cmd=1e308|pitch_cmd=-1e308",
      "VOR1_RADIAL=1e308|VOR2_RADIAL=-1e308|GPS1_RADIAL=1e308|vor_bearing=1e308",
      "aircraft_lat=1e308|aircraft_lon=-1e308|map_range_index=2147483648",
      "alt=1e308|current_ias=-1e308|fpm_value=1e308|selected_alt=1e308|baro_hpa=0|wind_direction=1e308",
      "cdi_norm=1e308|gs_norm=-1e308|wind_spd=1e308|minimums=1e308|MINS_enabled=1",
  };
  const std::string normal = "power_mode=1|heading_deg=90|roll=10|pitch=2|alt=3000|current_ias=120";
  plat::Image reference(WIDTH, HEIGHT);
  draw_frame_on(reference, state_with(normal));

  plat::Image canvas(WIDTH, HEIGHT);
  for (const std::string& row : rows) {
    draw_frame_on(canvas, state_with(power + row));
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << row.substr(0, 60);
    draw_frame_on(canvas, state_with(normal));
    EXPECT_TRUE(same_pixels(canvas, reference)) << "later data no longer drawn after " << row.substr(0, 60);
  }
}

// Map labels from a nav data ident and route idents take the same text path.
TEST(Hostile, IdentsWiderThanAnImage) {
  regional_waypoints() = {{"AIRPORT", std::string(1100, 'L'), 53.01, -1.01}, {"VOR", "V", 53.02, -1.0}};
  StateStore store;
  Route route = {{53.0, -1.0, std::string(1100, 'R')}, {53.1, -1.1, "B"}};
  store.set_state({{"power_mode", 1LL}, {"menu_state", 2LL}, {"decltr_level", 3LL}, {"fms_waypoints", route},
                   {"aircraft_lat", 53.0}, {"aircraft_lon", -1.0}});
  plat::Image canvas(WIDTH, HEIGHT);
  draw_frame_on(canvas, store.get_state());
  EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
  regional_waypoints().clear();
}

namespace {

// Datagrams the listener must drop whole or still apply in full.
struct HostileCase {
  const char* what;
  std::string datagram;
  bool dropped;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

std::string distinct_unknown_keys() {
  std::string d = "power_mode=1";
  for (int i = 0; d.size() < MAX_DATAGRAM - 16; ++i) d += "|u" + std::to_string(i) + "=" + std::to_string(i);
  return d;
}

const HostileCase CASES[] = {
    {"a full datagram of distinct unknown keys", distinct_unknown_keys(), false},
    {"one byte over the limit", "power_mode=1|vor_name=" + std::string(MAX_DATAGRAM - 21, 'x'), true},
    {"bytes that are not UTF-8", "power_mode=1|roll=\xff", true},
};

class HostileOutcome : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileOutcome, DroppedWholeOrAppliedInFull) {
  const HostileCase& c = GetParam();
  const ParsedDatagram d = parse_datagram(c.datagram);
  EXPECT_EQ(d.error.has_value(), c.dropped);
  StateStore store;
  if (!d.error) store.set_state(d.batch);
  EXPECT_EQ(store.get_state().whole("power_mode"), c.dropped ? 0 : 1);
  plat::Image canvas(WIDTH, HEIGHT);
  draw_frame_on(canvas, store.get_state());
  EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Portrait, HostileOutcome, ::testing::ValuesIn(CASES), test_support::NameFromWhat());

}  // namespace

// The "no data" values bridges commonly send for air data (65535, -32768) are no readings:
// the air data bar shows the items as unusable, exactly as for a value that is not a number,
// instead of numbers that run into each other.
TEST(Hostile, NoDataValuesInTheAirDataBarShowAsUnusable) {
  const std::string base = "power_mode=1|heading_deg=90|alt=3000|current_ias=120|";
  const std::string keys[] = {"tas", "gs", "oat_c", "wind_spd", "wind_direction", "baro_hpa"};
  for (const char* no_data : {"65535", "-32768", "1e9"}) {
    std::string sentinel = base, unusable = base;
    for (const auto& k : keys) {
      sentinel += k + "=" + no_data + "|";
      unusable += k + "=x|";
    }
    EXPECT_TRUE(same_pixels(render_frame(state_with(sentinel)), render_frame(state_with(unusable)))) << no_data;
  }
}
