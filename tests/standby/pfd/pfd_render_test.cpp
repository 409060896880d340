// The primary flight page drawn on an off-screen canvas, probed at the pixels its
// geometry gives, on the widened default panel (480 x 320) and on a plain 320 x 240 one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "standby/layout/layout.hpp"
#include "standby/pfd/airspeed_tape.hpp"
#include "standby/pfd/altitude_tape.hpp"
#include "standby/pfd/attitude.hpp"
#include "standby/pfd/heading_tape.hpp"
#include "standby/pfd/vsi.hpp"
#include "support/golden.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

using plat::Anchor;
using plat::PointF;
using plat::Rect;

bool near(Color a, Color b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

int at(double v) { return static_cast<int>(std::floor(v)); }

// How many pixels of a colour a box holds.
int count(const plat::Image& img, Rect r, Color c, int tol = 2) {
  int n = 0;
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) n += near(img.pixel(x, y), c, tol);
  return n;
}

class PfdRender : public testing::ModelTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    set_panel_size(GetParam().first, GetParam().second);
    ModelTest::SetUp();  // the model builds its fonts at this size
    canvas = plat::Image(OSTRA_W, OSTRA_H);
    m().update(0, Value::parse(R"({"page": "PFD", "pitch": 0})"));   // flight data ends the wait
  }
  void TearDown() override {
    ModelTest::TearDown();
    set_panel_size(480, 320);
  }
  Color px(double x, double y) const { return canvas.pixel(at(x), at(y)); }
  void draw() { m().draw(canvas); }

  // The text as blit_txt would place it: every pixel that its glyphs cover fully is in its
  // colour on the canvas. Edge pixels are skipped: they blend with whatever lies under them.
  void expect_text(const plat::Font& f, const std::string& text, Color c, PointF pos, Anchor a) {
    SCOPED_TRACE(text);
    const plat::Image& img = f.render(text, c);
    const Rect r = plat::anchored_rect(img.width(), img.height(), static_cast<int>(pos.x),
                                       static_cast<int>(pos.y), a);
    plat::Image ref(img.width(), img.height());
    ref.clear(BLACK);
    ref.blit(img, 0, 0);
    int bad = 0, lit = 0;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        if (!near(ref.pixel(x, y), c, 1)) continue;
        ++lit;
        bad += !near(canvas.pixel(r.x + x, r.y + y), c, 8);
      }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(bad, 0);
  }

  plat::Image canvas;
};

TEST_P(PfdRender, HorizonAtPitchAndRoll) {
  m().pitch = 10;
  m().roll = 20;
  draw();
  const double hz = 31.5;
  const PointF line = pfd::_rot(40, hz, 20), above = pfd::_rot(40, hz - 3, 20), below = pfd::_rot(40, hz + 3, 20);
  EXPECT_EQ(px(line.x, line.y), WHITE);
  EXPECT_TRUE(near(px(above.x, above.y), mix(SKY, SKY_DK, 0.5 / 28)));
  EXPECT_TRUE(near(px(below.x, below.y), mix(GROUND, GROUND_DK, 0.5 / 28)));
  // The 10-degree rung lies on the reference line, turned with the roll.
  const PointF rung = pfd::_rot(-20, 0, 20);
  EXPECT_EQ(px(rung.x, rung.y), WHITE);
  // Nose down 50: the horizon is 157.5 units up and the ground reaches its dark colour.
  m().pitch = -50;
  draw();
  const PointF dark = pfd::_rot(-60, -157.5 + 160, 20), light = pfd::_rot(-30, -157.5 + 100, 20);
  EXPECT_EQ(px(dark.x, dark.y), GROUND_DK);
  EXPECT_FALSE(near(px(light.x, light.y), GROUND_DK, 3));
}

TEST_P(PfdRender, AircraftSymbolOverTheSingleCueDirector) {
  m().fd_on = true;
  draw();
  const double cx = SF(ADI_CX), cy = SF(ADI_CY);
  EXPECT_EQ(px(cx - SF(23.3), cy + SF(13.3)), SYM_LIGHT);   // outer sliver
  EXPECT_EQ(px(cx + SF(16.7), cy + SF(13.3)), SYM_DARK);    // inner sliver
  EXPECT_EQ(px(cx + SF(55), cy), SYM_LIGHT);                // wing bar
  const int light_top = at(cy - std::max(2, S(2)) / 2.0 + 0.5);
  EXPECT_EQ(px(cx - SF(55), light_top - 1), BLACK);          // its black border
  EXPECT_EQ(px(cx - SF(25), cy - SF(6)), FD_BRIGHT);        // director arms
  EXPECT_EQ(px(cx + SF(25), cy - SF(6)), FD_BRIGHT);
  EXPECT_EQ(px(cx - SF(39.66), cy - SF(3.5)), FD_DARK);
  // A command 5 degrees up lifts the director 15.75 units.
  m().fd_pitch = 5;
  draw();
  EXPECT_EQ(px(cx - SF(25), cy - SF(6 + 15.75)), FD_BRIGHT);
  EXPECT_NE(px(cx - SF(25), cy - SF(6)), FD_BRIGHT);
  m().fd_on = false;
  m().fd_dual = true;
  draw();
  EXPECT_EQ(count(canvas, canvas.rect(), FD_BRIGHT, 0), 0);
}

TEST_P(PfdRender, CrossPointerDirectorAtItsLimit) {
  m().fd_on = true;
  m().fd_dual = true;
  m().fd_pitch = 5;
  m().fd_roll = 30;  // 25 or more degrees off: the vertical bar stops at 40 units
  draw();
  const double cx = SF(ADI_CX), cy = SF(ADI_CY);
  EXPECT_EQ(px(cx + SF(40), cy - SF(20)), FD_BRIGHT);
  EXPECT_EQ(px(cx + SF(40), cy + SF(24)), FD_BRIGHT);
  EXPECT_EQ(px(cx - SF(20), cy - SF(15.75)), FD_BRIGHT);
  EXPECT_NE(px(cx - SF(25), cy - SF(6)), FD_BRIGHT);  // no single cue
}

TEST_P(PfdRender, FailedAttitudeKeepsTapesAndRollScale) {
  m().att_valid = false;
  m().fd_on = true;
  draw();
  EXPECT_EQ(count(canvas, canvas.rect(), SYM_LIGHT, 0), 0);
  EXPECT_EQ(count(canvas, canvas.rect(), FD_BRIGHT, 0), 0);
  // The fixed index of the roll scale is still there.
  const double cx = SF(ADI_CX), top = SF(ADI_CY + 30 - 88);
  EXPECT_EQ(px(cx, top + SF(10)), WHITE);
  EXPECT_EQ(px(cx, top + SF(30)), DKGREY);
  EXPECT_EQ(count(canvas, pfd::asi_rect(), DKGREY, 0), 0);  // tape background lies over it
}

TEST_P(PfdRender, SpeedBandsBarberPoleAndRedBox) {
  m().ias = 150;
  draw();
  const Rect tape = pfd::asi_rect();
  const int cy = tape.centery(), sx = tape.right() - S(5);
  auto row = [&](double v) { return pfd::asi_row(v, 150, cy); };
  // Dimmed by the translucent tape background.
  const Color dim = [](Color c) { return Color(c.r * 165 / 255, c.g * 165 / 255, c.b * 165 / 255); }(YELLOW);
  EXPECT_TRUE(near(px(sx + 1, row(140)), YELLOW, 3)) << "band drawn over the background";
  EXPECT_FALSE(near(px(sx + 1, row(140)), dim, 3));
  const int vne = static_cast<int>(row(158));
  EXPECT_EQ(px(sx + 1, vne - 2), WHITE);
  EXPECT_EQ(px(sx + 1, vne - S(4) - 2), RED);
  EXPECT_EQ(px(sx + 1, vne - 2 * S(4) - 2), WHITE);
  const pfd::AsiReadout ro = pfd::asi_readout(tape, cy);
  EXPECT_EQ(px(ro.box.x + 3, ro.box.y + 3), BLACK);
  EXPECT_EQ(count(canvas, ro.drum, YELLOW, 0), 0);
  // Trend into VNE: yellow digits, box still black; at VNE the box turns red.
  m()._ias_trend = 10;
  draw();
  EXPECT_GT(count(canvas, ro.drum, YELLOW, 0), 10);
  EXPECT_EQ(px(ro.box.x + 3, ro.box.y + 3), BLACK);
  m().ias = 158;
  draw();
  EXPECT_EQ(px(ro.box.x + 3, ro.box.y + 3), RED);
  // Far above VNE the pole is 40 blocks long and ends inside the tape's lower half.
  m().ias = 218;
  m()._ias_trend = 0;
  draw();
  const int end = static_cast<int>(pfd::asi_row(158, 218, cy)) - 40 * S(4);
  EXPECT_EQ(px(sx + 1, end + 2), RED);
  EXPECT_FALSE(near(px(sx + 1, end - 2), RED, 30));
}

TEST_P(PfdRender, SelectedAltitudeAmberWithAlertBugStaysCyan) {
  m().alt = 5400;
  m().sel_alt = 5500;
  m().alt_alert = true;
  draw();
  const Rect box = pfd::sel_alt_box(canvas.width());
  EXPECT_GT(count(canvas, box, AMBER), 20);
  EXPECT_EQ(count(canvas, box, CYAN), 0);
  const double cy = box.y + box.h / 2.0;
  EXPECT_EQ(px(box.x + S(3) + S(6), cy - SF(7)), AMBER);  // the bug's upper tab
  const Rect tape = pfd::alt_rect();
  const double bug_y = pfd::alt_row(5500, 5400, tape.centery());
  EXPECT_EQ(px(tape.x + S(6), bug_y - SF(7)), CYAN);
  const plat::Rect ft = plat::anchored_rect(m().f_tiny.render("FT", AMBER).width(),
                                            m().f_tiny.render("FT", AMBER).height(), box.right() - S(4),
                                            static_cast<int>(cy), Anchor::MidRight);
  expect_text(m().f_med, "5500", AMBER, {double(ft.x - S(6)), cy}, Anchor::MidRight);
}

TEST_P(PfdRender, BarometricBoxInHectopascalsAndStd) {
  m().baro_units = "HPA";
  draw();
  const Rect bb = pfd::baro_box(canvas.width());
  EXPECT_EQ(canvas.pixel(bb.x, bb.y + 3), CYAN);
  EXPECT_EQ(canvas.pixel(bb.right() - 1, bb.y + 3), CYAN);
  EXPECT_NE(canvas.pixel(canvas.width() - 2, bb.y + 3), CYAN);  // 2 pixels short of the edge
  const PointF c{bb.x + bb.w / 2.0, bb.y + bb.h / 2.0};
  expect_text(m().f_med, "1013", CYAN, c, Anchor::Center);
  const int w = m().f_med.render("1013", CYAN).width();
  const int right = static_cast<int>(c.x) - w / 2 + w;
  expect_text(m().f_tiny, "HPA", CYAN, {double(right + S(4)), c.y}, Anchor::MidLeft);
  m().std = true;
  draw();
  expect_text(m().f_med, "STD", CYAN, c, Anchor::Center);
}

TEST_P(PfdRender, DeviationDiamondsPinnedAt2Point4Dots) {
  m().gsi = 3.0;
  m().cdi = -3.0;
  draw();
  const double gx = S(ALT_X - 9), gy = S(119);
  EXPECT_EQ(px(gx, gy + SF(48)), MAGENTA);
  EXPECT_NE(px(gx, gy + SF(60)), MAGENTA);
  const double cx = SF(ADI_CX), cy = S(203);
  EXPECT_EQ(px(cx - SF(48), cy), MAGENTA);
  EXPECT_NE(px(cx - SF(60), cy), MAGENTA);
  m().nav_src = "VLOC1";
  m().gsi.reset();
  draw();
  EXPECT_EQ(px(cx - SF(48), cy), GREEN);
  EXPECT_EQ(count(canvas, {static_cast<int>(gx) - S(6), static_cast<int>(gy) - S(60), S(12), S(120)}, GREEN), 0);
  m().nav_src = "None";
  draw();
  EXPECT_EQ(count(canvas, {static_cast<int>(cx) - S(60), static_cast<int>(cy) - S(6), S(120), S(12)}, GREEN), 0);
}

TEST_P(PfdRender, HeadingBugFilledAndHollow) {
  m().hdg = 90;
  m().sel_hdg = 95;
  draw();
  const Rect tape = pfd::hdg_rect();
  const double bx = tape.centerx() + SF(30), bottom = tape.bottom();
  EXPECT_EQ(px(bx - SF(8), bottom - SF(3)), CYAN);
  m().gpss = true;
  draw();
  EXPECT_NE(px(bx - SF(8), bottom - SF(3)), CYAN);
  const Rect edge{at(bx - S(11)) - 1, at(bottom - SF(5)), 3, 2};
  EXPECT_GT(count(canvas, edge, CYAN), 0);
  // Heading box: "090" centred 5 pixels low.
  const Rect box = pfd::hdg_box_rect(tape);
  expect_text(m().f_hdg, "090", WHITE, {box.x + box.w / 2.0, box.y + box.h / 2.0 + 5}, Anchor::Center);
}

TEST_P(PfdRender, AfcsBarShowsTheDemonstrationSet) {
  m().sel_alt = 5500;
  std::map<std::string, plat::FittedText> seen;
  plat::set_fit_observer([&](const plat::FittedText& t) { seen[t.text] = t; });
  draw();
  plat::set_fit_observer(nullptr);
  const double cy = S(19) / 2.0;
  const int w = canvas.width();
  const int x_ap = static_cast<int>(w * 0.4), x_vert = static_cast<int>(w / 2.0 + SF(15));
  EXPECT_EQ(canvas.pixel(x_ap, S(2)), GREY);
  // Each text in its colour where it was placed, at the size it was fitted to.
  const std::pair<const char*, Color> texts[] = {{"GPS", WHITE}, {"HDG", GREEN},   {"LOC", WHITE}, {"AP", GREEN},
                                                 {"ALTS", WHITE}, {"5500FT", CYAN}, {"ALT", GREEN}};
  for (const auto& [text, colour] : texts) {
    ASSERT_TRUE(seen.contains(text)) << text;
    const plat::FittedText& t = seen[text];
    expect_text(plat::fit_font(m().f_small, text, t.box.w), text, colour, {double(t.line.x), double(t.line.y)},
                Anchor::TopLeft);
  }
  // Lateral modes from the left after the source, vertical ones from the right, each
  // section clear of its separators.
  EXPECT_EQ(seen["GPS"].line.x, S(3));
  EXPECT_EQ(seen["HDG"].line.x, S(58) + S(4));
  EXPECT_GE(seen["LOC"].line.x, seen["HDG"].line.right() + S(5));
  EXPECT_LT(seen["LOC"].line.right(), x_ap);
  EXPECT_NEAR(seen["AP"].line.centerx(), (x_ap + x_vert) / 2, 1);
  EXPECT_EQ(seen["ALTS"].line.right(), w - S(3));
  EXPECT_LE(seen["5500FT"].line.right(), seen["ALTS"].line.x - S(6));
  EXPECT_LE(seen["ALT"].line.right(), seen["5500FT"].line.x - S(5));
  EXPECT_GT(seen["ALT"].line.x, x_vert);
  // The first annunciation from the bridge ends the demonstration.
  m().update(0, Value::parse(R"({"nav_src": "VLOC1"})"));
  draw();
  expect_text(m().f_small, "VLOC", WHITE, {double(S(3)), cy}, Anchor::MidLeft);
  EXPECT_EQ(count(canvas, {0, 0, w, S(19)}, GREEN), 0);
}

TEST_P(PfdRender, SlipBallAtItsLimitAndTurnBar) {
  m().slip = 5;
  m().turn_rate = 6;
  draw();
  const double cx = SF(ADI_CX), y = S(218);
  EXPECT_EQ(px(cx + SF(12.6), y), WHITE);
  EXPECT_NE(px(cx + SF(12.6) + S(7) + 2, y), WHITE);
  EXPECT_NE(px(cx, y), WHITE);
  const int top = S(229);
  EXPECT_EQ(px(cx + SF(38.4) - 1.5, top + 2), MAGENTA);
  EXPECT_NE(px(cx + SF(38.4) + 1.5, top + 2), MAGENTA);
  EXPECT_NE(px(cx - 2, top + 2), MAGENTA);
}

TEST_P(PfdRender, VerticalSpeedBarPointerAndReference) {
  const plat::Rect r{S(VSI_X), S(21), S(VSI_W), S(194)};
  const int cy = r.centery();
  const double ax = r.x + S(11);  // inside the pointer, left of the ticks
  m().vsi = 40;  // too small to show: no bar, pointer at the centre
  draw();
  EXPECT_EQ(count(canvas, r, MAGENTA, 0), 0);
  EXPECT_EQ(px(ax, cy), WHITE);
  m().vsi = 2000;  // beyond full scale: bar end and pointer at the 1400 mark
  m().vs_ref = -500;
  draw();
  const double y1400 = cy - SF(97);
  EXPECT_EQ(px(r.x + S(14) + 1, y1400 + S(10)), MAGENTA);  // below the pointer
  EXPECT_EQ(px(r.x + S(14) + 1, cy - 2), MAGENTA);
  EXPECT_NE(px(r.x + S(14) + 1, y1400 - 3), MAGENTA);
  EXPECT_EQ(px(ax, y1400), WHITE);
  EXPECT_EQ(px(r.right() - S(2), cy + SF(97 * 5 / 14.0)), CYAN);
  // Without air data neither bar nor pointer, and both readouts show amber dashes.
  m().air_valid = false;
  draw();
  EXPECT_EQ(count(canvas, r, MAGENTA, 0), 0);
  EXPECT_NE(px(ax, y1400), WHITE);
  const pfd::AltReadout ro = pfd::alt_readout(pfd::alt_rect(), pfd::alt_rect().centery());
  expect_text(m().f_med, "-----", AMBER, {ro.box.x + ro.box.w / 2.0, ro.box.y + ro.box.h / 2.0}, Anchor::Center);
  const pfd::AsiReadout ao = pfd::asi_readout(pfd::asi_rect(), pfd::asi_rect().centery());
  expect_text(m().f_med, "---", AMBER, {ao.drum.x + ao.drum.w / 2.0, ao.box.y + ao.box.h / 2.0}, Anchor::Center);
}

TEST_P(PfdRender, TrackModeFollowsTheTrack) {
  m().hdg = 90;
  m().trk = 100;
  m().sel_hdg = 105;
  m().hdg_mode = "TRK";
  draw();
  const plat::Rect tape = pfd::hdg_rect();
  const double bottom = tape.bottom();
  const plat::Rect box = pfd::hdg_box_rect(tape);
  expect_text(m().f_hdg, "100", WHITE, {box.x + box.w / 2.0, box.y + box.h / 2.0 + 5}, Anchor::Center);
  EXPECT_EQ(px(tape.centerx() + SF(30) - SF(8), bottom - SF(3)), MAGENTA);  // bug, in magenta
  // The track pointer sits under the heading box's pointer; in heading mode it shows.
  EXPECT_EQ(count(canvas, {tape.centerx() + S(60) - S(4), tape.bottom() - S(8), S(8), S(6)}, MAGENTA), 0);
  m().hdg_mode = "HDG";
  m().sel_hdg = 95;
  draw();
  EXPECT_EQ(px(tape.centerx() + SF(60), bottom - SF(4)), MAGENTA);
  EXPECT_EQ(px(tape.centerx() + SF(30) - SF(8), bottom - SF(3)), CYAN);
}

// Values so large that adding one tape step no longer changes them must still give a
// frame: every scale loop is bounded by its count, not only by the value it steps.
TEST_P(PfdRender, AbsurdValuesStillDrawAFrame) {
  m().update(0, Value::parse(R"({"pitch": 1e300, "roll": -1e300, "ias": 1e300, "alt": -1e300,
    "vsi": 1e300, "hdg": 1e300, "trk": -1e300, "sel_alt": 1e300, "sel_hdg": -1e300, "gs": 1e300,
    "fd_on": true, "fd_pitch": -1e300, "slip": 1e300, "turn_rate": -1e300, "gsi": 1e300, "cdi": -1e300})"));
  m()._ias_smooth = m().ias;
  m()._ias_trend = 1e300;
  m()._alt_trend = -1e300;
  draw();
  const pfd::AsiReadout ro = pfd::asi_readout(pfd::asi_rect(), pfd::asi_rect().centery());
  EXPECT_EQ(px(ro.box.x + 3, ro.box.y + 3), RED);  // far above VNE
  m().update(0, Value::parse(R"({"ias": 1e17, "alt": 1e17})"));
  m()._ias_smooth = m().ias;
  draw();
}

// The PFD page is drawn over the last frame without a clear, as its sky and ground cover
// every pixel; every other screen clears first. Either way nothing of what lay beneath
// may show: a frame drawn over magenta must equal the same frame drawn over black.
TEST_P(PfdRender, NothingOfTheLastFrameShowsThrough) {
  const char* states[] = {
      R"({"pitch": 0, "roll": 0})",      R"({"pitch": 7.5, "roll": -18})", R"({"pitch": 90, "roll": 45})",
      R"({"pitch": -90, "roll": 180})",  R"({"pitch": -33, "roll": 91})",  R"({"pitch": 1e300, "roll": -1e300})",
      R"({"pitch": 12, "roll": -135})",  R"({"page": "HSI"})",
      R"({"page": "PFD", "att_valid": false})",
  };
  for (const char* state : states) {
    SCOPED_TRACE(state);
    m().update(0, Value::parse(state));
    plat::Image over_magenta(OSTRA_W, OSTRA_H), over_black(OSTRA_W, OSTRA_H);
    over_magenta.fill({255, 0, 255});
    over_black.fill({0, 0, 0});
    m().draw(over_magenta);
    m().draw(over_black);
    int differ = 0;
    for (int y = 0; y < OSTRA_H; ++y)
      differ += std::memcmp(over_magenta.data() + y * over_magenta.stride(), over_black.data() + y * over_black.stride(),
                            static_cast<size_t>(OSTRA_W) * 4) != 0;
    EXPECT_EQ(differ, 0) << "rows that differ";
  }
}

INSTANTIATE_TEST_SUITE_P(Panels, PfdRender, ::testing::Values(std::pair{480, 320}, std::pair{320, 240}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace ostra

namespace ostra {
namespace {

// The vertical speed bar and pointer show over the selected altitude and barometric boxes
// across the scale's whole range, at every panel size: a steep climb reaches the rows of
// the one, a steep descent those of the other.
class VsiOnTop : public testing::ModelTest {};

TEST_F(VsiOnTop, BarAndPointerOverTheBoxesAtEverySize) {
  for (const auto& [w, h] : {std::pair{320, 240}, {480, 320}, {800, 600}, {1920, 1080}}) {
    set_panel_size(w, h);
    m().rebuild_fonts();
    for (const double fpm : {1150.0, 1600.0, 2500.0, -1400.0, -2500.0}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(fpm));
      m().update(0, Value::parse(R"({"page": "PFD", "alt": 5500, "sel_alt": 6500, "vsi": )" + std::to_string(fpm) + "}"));
      plat::Image canvas(OSTRA_W, OSTRA_H);
      m().draw(canvas);
      const plat::Rect r = pfd::vsi_rect();
      const double y = pfd::vsi_row(fpm, r.centery());
      // The pointer's white body a third of the way in from its base.
      EXPECT_EQ(canvas.pixel(at(r.x + SF(pfd::VSI_ARROW_X) + SF(pfd::VSI_ARROW_W) / 3), at(y)), WHITE);
      // The bar's magenta in the rows of the box it reaches, beside the pointer.
      const plat::Rect box = fpm > 0 ? pfd::sel_alt_box(canvas.width()) : pfd::baro_box(canvas.width());
      int magenta = 0;
      for (int yy = box.y; yy < box.bottom(); ++yy)
        for (int xx = r.x; xx < r.right(); ++xx) magenta += canvas.pixel(xx, yy) == MAGENTA;
      const bool reaches = fpm > 0 ? y < box.bottom() - SF(pfd::VSI_ARROW_H) - 2 : y > box.y + SF(pfd::VSI_ARROW_H) + 2;
      if (reaches) {
        EXPECT_GT(magenta, 0);
      }
    }
  }
  set_panel_size(480, 320);
}

}  // namespace
}  // namespace ostra
