// Whole PFD pages against reference pictures in tests/golden (UPDATE_GOLDEN=1 rewrites
// them; look at every picture that changes before committing it).
#include <gtest/gtest.h>

#include "standby/layout/layout.hpp"
#include "support/golden.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

class PfdGolden : public testing::ModelTest {
 protected:
  void TearDown() override {
    ModelTest::TearDown();
    set_panel_size(480, 320);
  }
  plat::Image frame() {
    plat::Image canvas(OSTRA_W, OSTRA_H);
    m().draw(canvas);
    return canvas;
  }
  void busy() {
    m().update(0, Value::parse(R"({
      "page": "PFD", "pitch": 7.5, "roll": -18, "ias": 118.6, "alt": 5480, "vsi": 850, "hdg": 273.4,
      "trk": 276, "gs": 131, "sel_alt": 6500, "sel_hdg": 290, "vs_ref": 700, "turn_rate": 2.4,
      "slip": 0.3, "fd_on": true, "fd_pitch": 9, "fd_roll": -12, "ap_on": true, "lat_active": "HDG",
      "lat_armed": "LOC", "vert_active": "VS", "vert_armed": "ALTS", "nav_src": "GPS1", "cdi": 0.8,
      "gsi": -1.2, "crs": 285, "messages": ["CHECK GPS"], "baro": 30.01})"));
    m()._ias_smooth = m().ias;
    m()._ias_trend = 14;
    m()._alt_trend = 160;
  }
};

TEST_F(PfdGolden, BusyPageOnTheWidenedPanel) {
  busy();
  golden::expect_matches(frame(), "pfd_busy_480x320");
}

// Anti-aliased shapes on a large panel, where plain edges show their stairs most.
TEST_F(PfdGolden, BusyPageSmoothAt800x600) {
  set_panel_size(800, 600);
  m().rebuild_fonts();
  busy();
  m().smooth = true;
  golden::expect_matches(frame(), "pfd_busy_smooth_800x600");
}

TEST_F(PfdGolden, CrossPointersAndNegativeAltitudeOnAPlainPanel) {
  set_panel_size(320, 240);
  m().rebuild_fonts();
  m().update(0, Value::parse(R"({"page": "PFD", "pitch": -4, "roll": 25, "ias": 99.75, "alt": -50,
    "vsi": -2000, "hdg": 359.6, "trk": 2, "fd_on": true, "fd_dual": true, "fd_pitch": -2,
    "fd_roll": 5, "nav_src": "VLOC1", "cdi": -3, "baro_units": "HPA", "gpss": true,
    "sel_hdg": 10, "turn_rate": -3})"));
  golden::expect_matches(frame(), "pfd_dual_320x240");
}

TEST_F(PfdGolden, AligningWithTapesOver) {
  m().update(0, Value::parse(R"({"page": "PFD", "ias": 0, "std": true})"));
  m().booting = true;
  m().boot_t = 4.0;
  golden::expect_matches(frame(), "pfd_aligning_480x320");
}

// Every failure presentation at once, over the busy page: attitude fail, amber dashes in
// the airspeed, altitude, selected altitude, barometric, heading and ground speed
// readouts; no trend vectors, VS pointer or bar, director, deviation or ball.
TEST_F(PfdGolden, UnusableValuesShowTheirFailures) {
  busy();
  m().update(0, Value::parse(R"({"pitch": "nan", "ias": "x", "alt": "inf", "vsi": [], "hdg": "-", "sel_alt": "?",
    "baro": "bad", "gs": "x", "fd_pitch": "x", "gsi": "x", "cdi": "x", "slip": "x", "turn_rate": "x",
    "hdg": "nan"})"));
  golden::expect_matches(frame(), "pfd_invalid_480x320");
}

TEST_F(PfdGolden, UnusableHeadingOnTheHsi) {
  busy();
  m().update(0, Value::parse(R"({"page": "HSI", "hdg": "nan", "gs": "x", "dist": "x", "brg1": "VOR1",
    "brg1_deg": 40})"));
  golden::expect_matches(frame(), "hsi_invalid_480x320");
}

// Past their limits the readouts hold there, in amber.
TEST_F(PfdGolden, ReadoutsHeldAtTheirLimits) {
  busy();
  m().update(0, Value::parse(R"({"ias": 1250, "alt": 120000, "vsi": 9000})"));
  m()._ias_smooth = m().ias;
  golden::expect_matches(frame(), "pfd_limits_480x320");
}

}  // namespace
}  // namespace ostra
