// The HSI page drawn whole by the model, probed at the points its geometry gives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "hsi/render_probe.hpp"
#include "standby/hsi/hsi_geometry.hpp"
#include "support/golden.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

using namespace hsi;
using plat::Anchor;
using probe::at;
using probe::text_at;

class HsiPage : public testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    m().connected = true;
    m().page = "HSI";
  }
  const plat::Image& frame() {
    canvas = plat::Image(OSTRA_W, OSTRA_H);
    m().draw(canvas);
    return canvas;
  }
  // The point at rose radius rad, moved `side` rose units to the right across the direction.
  plat::PointF beside(double deg, double rad, double side) const {
    const double a = deg * std::numbers::pi / 180, cx = SF(DESIGN_W / 2.0), cy = SF(130);
    const double x = rad * std::sin(a) + side * std::cos(a), y = -rad * std::cos(a) + side * std::sin(a);
    return {cx + SF(x) * 120 / 92, cy + SF(y) * 100 / 92};
  }
  Rose rose() const { return make_rose(displayed_direction(model_->hdg_mode, model_->hdg, model_->trk)); }
  // Independent of polar: a point at rose radius rad, deg clockwise from the top.
  plat::PointF screen(double deg, double rad) const {
    const double a = deg * std::numbers::pi / 180, cx = SF(DESIGN_W / 2.0), cy = SF(130);
    return {cx + SF(rad * std::sin(a)) * 120 / 92, cy - SF(rad * std::cos(a)) * 100 / 92};
  }
  plat::Image canvas;
};

TEST_F(HsiPage, CardinalLabelsTurnWithTheHeadingAndStayUpright) {
  struct Row { double hdg; const char* label; double screen_deg; };
  const Row rows[] = {
      {0, "N", 0}, {0, "E", 90}, {0, "W", 270},
      {90, "E", 0}, {90, "N", 270}, {90, "S", 90},
      {270, "W", 0}, {270, "N", 90},
  };
  for (const Row& r : rows) {
    m().hdg = r.hdg;
    m().trk = r.hdg + 135;  // keep the dashed track line and the needle off the labels
    m().crs = r.hdg + 60;
    EXPECT_TRUE(text_at(frame(), m().f_med, r.label, WHITE, screen(r.screen_deg, 70)))
        << "heading " << r.hdg << " label " << r.label;
  }
}

// Rotated probes on the bug's two tabs (its middle is the notch).
std::array<plat::PointF, 2> bug_tabs(plat::PointF p, double rot_deg) {
  const double a = rot_deg * std::numbers::pi / 180, off = S(16) / 2.0 - 2;
  return {{{p.x + off * std::sin(a), p.y - off * std::cos(a)}, {p.x - off * std::sin(a), p.y + off * std::cos(a)}}};
}

TEST_F(HsiPage, TrackModeTurnsTheRoseByTrackAndPaintsTheBugMagenta) {
  m().hdg = 80;
  m().trk = 100;
  m().sel_hdg = 130;
  m().crs = 250;
  struct Row { const char* mode; plat::Color bug; };
  for (const Row row : {Row{"TRK", MAGENTA}, Row{"HDG", CYAN}}) {
    m().hdg_mode = row.mode;
    if (row.bug == CYAN) m().hdg = 100;  // the same rose, now by heading
    const auto& f = frame();
    const plat::PointF p = screen(30, 96);   // 130 on a rose showing 100 at the top
    const double rot = std::atan2(p.y - SF(130), p.x - SF(DESIGN_W / 2.0)) * 180 / std::numbers::pi;
    for (const auto& q : bug_tabs(p, rot)) EXPECT_EQ(at(f, q), row.bug) << row.mode;
    EXPECT_TRUE(text_at(f, m().f_med, "130\u00B0", row.bug,
                        {double(OSTRA_W - S(2) - S(4)), double(OSTRA_H - S(2) - S(32) + S(32) / 2)}, Anchor::MidRight))
        << row.mode;
    EXPECT_TRUE(text_at(f, m().f_med, "100\u00B0", WHITE, {double(heading_box_rect(rose()).centerx()),
                                                            double(heading_box_rect(rose()).centery())}));
  }
  // In track mode the track pointer and its dashes point straight up.
  m().hdg_mode = "TRK";
  m().hdg = 80;
  const auto& f = frame();
  EXPECT_EQ(at(f, screen(0, 85)), MAGENTA);
  EXPECT_EQ(at(f, screen(0, 42.5)), MAGENTA);
  EXPECT_EQ(at(f, screen(0, 47.5)), BLACK);  // the gap between two dashes
}

// Any white pixel of the ring near the top of the ellipse of rose radius 60.
bool ring_shown(const plat::Image& f, plat::PointF top) {
  return probe::count(f, {int(top.x) - 1, int(top.y) - 1, 3, 4}, WHITE) > 0;
}

TEST_F(HsiPage, BearingRingAndPointersBySource) {
  struct Row {
    const char *brg1, *brg2;
    std::optional<double> deg1, deg2;
    bool ring;
    bool head1, head2;
  };
  const Row rows[] = {
      {"None", "None", 45.0, 135.0, false, false, false},
      {"", "", 45.0, 135.0, false, false, false},          // an empty source counts as off
      {"GPS1", "None", std::nullopt, 135.0, true, false, false},  // ring, no pointer
      {"None", "VLOC2", 45.0, std::nullopt, true, false, false},
      {"GPS1", "VLOC2", 45.0, 135.0, true, true, true},
      {"None", "GPS2", 45.0, 135.0, true, false, true},
  };
  m().trk = 300;
  m().crs = 225;
  for (const Row& r : rows) {
    m().brg1 = r.brg1;
    m().brg2 = r.brg2;
    m().brg1_deg = r.deg1;
    m().brg2_deg = r.deg2;
    const auto& f = frame();
    EXPECT_EQ(ring_shown(f, screen(0, 60)), r.ring) << r.brg1 << "/" << r.brg2;
    // Pointer shafts between radius 66 and 88, at the head and at the tail.
    EXPECT_EQ(at(f, screen(45, 82)) == CYAN, r.head1) << r.brg1;
    EXPECT_EQ(at(f, screen(225, 72)) == CYAN, r.head1) << r.brg1;
    EXPECT_EQ(at(f, screen(135, 82)) == CYAN, r.head2) << r.brg2;
  }
  // Pointer 1's head is filled; pointer 2's is only outlined (hollow beside the shaft).
  m().brg1 = "GPS1";
  m().brg2 = "GPS2";
  const auto& f = frame();
  EXPECT_EQ(at(f, beside(45, 78, 2.5)), CYAN);
  EXPECT_EQ(at(f, beside(135, 78, 2.5)), BLACK);
  EXPECT_EQ(at(f, beside(135, 78, -2.5)), BLACK);
  const auto around = [&](plat::PointF p) { return probe::count(f, {int(p.x) - 1, int(p.y) - 1, 3, 3}, CYAN); };
  EXPECT_GT(around(beside(135, 76, 2.5)), 0);  // its base edge
  EXPECT_EQ(around(beside(135, 72, 2.5)), 0);  // and nothing below it
}

TEST_F(HsiPage, NeedleFollowsObsAndShowsIt) {
  m().trk = 300;
  m().crs = 0;
  const plat::PointF obs_pos{SF(DESIGN_W / 2.0) + SF(46), SF(130) + SF(30)};
  auto f = frame().copy();
  EXPECT_EQ(at(f, screen(0, 60)), MAGENTA);   // needle head at the course
  EXPECT_EQ(at(f, screen(180, 50)), MAGENTA); // and its tail
  EXPECT_FALSE(text_at(f, m().f_small, "OBS", MAGENTA, obs_pos, Anchor::MidRight));

  m().obs = 90;
  f = frame().copy();
  EXPECT_EQ(at(f, screen(90, 60)), MAGENTA);
  EXPECT_EQ(at(f, screen(270, 50)), MAGENTA);
  EXPECT_EQ(at(f, screen(0, 60)), BLACK);
  EXPECT_TRUE(text_at(f, m().f_small, "OBS", MAGENTA, obs_pos, Anchor::MidRight));
}

TEST_F(HsiPage, DeviationBarIsPinnedAtTwoPointFourDots) {
  m().trk = 300;
  m().crs = 0;
  m().cdi = 2.4;
  const plat::Image pinned = frame().copy();
  // 2.4 dots = 64.8 rose units right of the course line, parallel to it.
  EXPECT_EQ(at(pinned, screen(90, 64.8)), MAGENTA);
  EXPECT_EQ(at(pinned, {screen(90, 64.8).x, screen(90, 64.8).y - SF(25 * 100.0 / 92)}), MAGENTA);
  m().cdi = 3.0;
  const auto& f = frame();
  for (int y = 0; y < f.height(); ++y)
    for (int x = 0; x < f.width(); ++x) ASSERT_EQ(f.pixel(x, y), pinned.pixel(x, y)) << x << "," << y;
  m().cdi = -3.0;
  EXPECT_EQ(at(frame(), screen(270, 64.8)), MAGENTA);
  // The dots stay put: rings at one and two dots either side.
  EXPECT_EQ(at(canvas, screen(90, 27)), BLACK);  // a ring's hollow centre
}

TEST_F(HsiPage, CornerBoxReadouts) {
  m().gs = 110.5;
  const plat::Rect tr = corner_box(Corner::TopRight, OSTRA_W, OSTRA_H);
  const plat::Rect bl = corner_box(Corner::BottomLeft, OSTRA_W, OSTRA_H);
  const plat::Rect br = corner_box(Corner::BottomRight, OSTRA_W, OSTRA_H);
  auto f = frame().copy();
  EXPECT_TRUE(text_at(f, m().f_med, "---", MAGENTA, box_value_pos(tr), Anchor::MidBottom));
  EXPECT_TRUE(text_at(f, m().f_micro, "DIST NM", GREY, box_caption_pos(tr), Anchor::MidTop));
  EXPECT_TRUE(text_at(f, m().f_med, "---\u00B0", CYAN, {double(br.centerx()), double(br.centery())}));
  EXPECT_TRUE(text_at(f, m().f_med, "110", CYAN, box_value_pos(bl), Anchor::MidBottom));
  EXPECT_TRUE(text_at(f, m().f_small, "GPSS", DKGREY, {double(S(2) + S(92) / 2), double(S(2) + S(32) / 2)}));

  m().dist = 12.34;
  m().sel_hdg = 359.6;
  m().gs = 111.5;
  m().gpss = true;
  f = frame().copy();
  EXPECT_TRUE(text_at(f, m().f_med, "12.3", MAGENTA, box_value_pos(tr), Anchor::MidBottom));
  EXPECT_TRUE(text_at(f, m().f_med, "360\u00B0", CYAN, {double(br.right() - S(4)), double(br.centery())},
                      Anchor::MidRight));
  EXPECT_EQ(at(f, {br.x + S(5) + 1.0, double(br.centery() - S(6))}), CYAN);  // the bug's upper tab
  EXPECT_TRUE(text_at(f, m().f_med, "112", CYAN, box_value_pos(bl), Anchor::MidBottom));
  EXPECT_TRUE(text_at(f, m().f_small, "GPSS", GREEN, {double(S(2) + S(92) / 2), double(S(2) + S(32) / 2)}));
}

TEST_F(HsiPage, LocaliserSourceIsGreenWithoutItsNumber) {
  m().nav_src = "VLOC1";
  m().trk = 300;
  m().crs = 0;
  m().messages = {"CHECK FUEL"};
  const auto& f = frame();
  const double cx = SF(DESIGN_W / 2.0), cy = SF(130);
  EXPECT_TRUE(text_at(f, m().f_small, "VLOC", GREEN, {cx - SF(46), cy - SF(30)}, Anchor::MidLeft));
  EXPECT_TRUE(text_at(f, m().f_small, "ENR", GREEN, {cx + SF(46), cy - SF(30)}, Anchor::MidRight));
  EXPECT_TRUE(text_at(f, m().f_small, "MSG", YELLOW, {cx - SF(46), cy + SF(30)}, Anchor::MidLeft));
  EXPECT_EQ(at(f, screen(0, 60)), GREEN);   // needle
  EXPECT_EQ(at(f, screen(0, 25)), GREEN);   // deviation bar on the course line
}

// The silhouette keeps its own proportions: the rose's stretch does not widen it.
TEST_F(HsiPage, AircraftSilhouetteAtTheCentreIsNotStretched) {
  m().trk = 300;
  m().crs = 0;  // needle and bar straight up and down, under the fuselage
  const auto& f = frame();
  const double cx = SF(DESIGN_W / 2.0), cy = SF(130), wing_y = cy + SF(21 * 0.3);
  EXPECT_EQ(at(f, {cx, cy}), WHITE);
  EXPECT_EQ(at(f, {cx + SF(17 * 0.9), wing_y}), WHITE);   // right wing, near its tip
  EXPECT_EQ(at(f, {cx - SF(17 * 0.9), wing_y}), WHITE);
  EXPECT_EQ(at(f, {cx + SF(17 * 1.15), wing_y}), BLACK);  // beyond it, where a stretched wing would reach
  EXPECT_EQ(at(f, {cx + SF(17 * 0.6), cy - SF(21 * 0.5)}), BLACK);  // ahead of the wing, beside the nose
}

TEST_F(HsiPage, BusyPageGolden) {
  m().hdg = 47.3;
  m().trk = 52;
  m().sel_hdg = 75;
  m().crs = 30;
  m().cdi = -0.8;
  m().nav_src = "GPS1";
  m().cdi_scale = "TERM";
  m().brg1 = "GPS1";
  m().brg1_deg = 110;
  m().brg2 = "VLOC2";
  m().brg2_deg = 320;
  m().dist = 18.4;
  m().gs = 128;
  m().gpss = true;
  m().messages = {"TRAFFIC"};
  golden::expect_matches(frame(), "hsi_busy");
  // The same page with anti-aliased shapes: rose, needles, bug and aircraft smooth.
  m().smooth = true;
  golden::expect_matches(frame(), "hsi_busy_smooth");
}

// A plain 4:3 panel at scale 1 and a wide one: the rose stays centred on the design width
// and the corner boxes on the canvas corners.
class HsiPanels : public HsiPage {
 protected:
  void TearDown() override {
    set_panel_size(480, 320);
    HsiPage::TearDown();
  }
  void use_panel(int w, int h) {
    set_panel_size(w, h);
    m().rebuild_fonts();
  }
};

TEST_F(HsiPanels, TrackModeAtScaleOneGolden) {
  use_panel(320, 240);
  m().hdg_mode = "TRK";
  m().hdg = 200;
  m().trk = 212;
  m().sel_hdg = 190;
  m().obs = 245;
  m().cdi = 3;
  m().nav_src = "VLOC1";
  m().cdi_scale = "LOC";
  m().brg2 = "GPS2";
  m().brg2_deg = 180;
  golden::expect_matches(frame(), "hsi_track_320x240");
}

TEST_F(HsiPanels, WidePanelKeepsTheRoseCentredAndTheBoxesInTheCorners) {
  use_panel(640, 320);  // design width 378 at scale 1.333
  ASSERT_GT(DESIGN_W, DESIGN_W_BASE);
  m().trk = 300;
  m().crs = 225;
  const auto& f = frame();
  EXPECT_TRUE(text_at(f, m().f_med, "N", WHITE, screen(0, 70)));
  EXPECT_DOUBLE_EQ(rose().cx, SF(DESIGN_W / 2.0));
  const plat::Rect br = corner_box(Corner::BottomRight, OSTRA_W, OSTRA_H);
  EXPECT_EQ(at(f, {br.right() - 1.0, br.centery() + 0.0}), WHITE);  // its right outline
  EXPECT_EQ(br.right(), OSTRA_W - S(2));
}

}  // namespace
}  // namespace ostra
