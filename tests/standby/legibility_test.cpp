// Every fitted text of the standby pages drawn whole inside its box and clear of the
// others, on the panel sizes the instrument meets, widened and stretched; and the pointers
// that other items used to hide.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/text_fit.hpp"
#include "standby/layout/layout.hpp"
#include "standby/pfd/heading_tape.hpp"
#include "standby/pfd/vsi.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

using plat::Rect;

bool inside(Rect in, Rect out) {
  return in.x >= out.x && in.y >= out.y && in.right() <= out.right() && in.bottom() <= out.bottom();
}
bool overlap(Rect a, Rect b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.right() && b.x < a.right() && a.y < b.bottom() &&
         b.y < a.bottom();
}

struct Panel {
  int w, h;
  bool stretch;
};

class Legibility : public testing::ModelTest {
 protected:
  void TearDown() override {
    plat::set_fit_observer(nullptr);
    ModelTest::TearDown();
    FILL_MODE = "widen";
    set_panel_size(480, 320);
  }
  void use_panel(Panel p) {
    FILL_MODE = p.stretch ? "stretch" : "widen";
    set_panel_size(p.w, p.h);
    make_model();  // fonts and UI at this size
  }
  std::vector<plat::FittedText> draw() {
    std::vector<plat::FittedText> seen;
    plat::set_fit_observer([&](const plat::FittedText& t) { seen.push_back(t); });
    plat::Image canvas(OSTRA_W, OSTRA_H);
    m().draw(canvas);
    plat::set_fit_observer(nullptr);
    return seen;
  }
};

struct Scene {
  const char* name;
  std::function<void(Ostra&)> set;
  std::vector<std::string> texts;  // must be among the fitted texts drawn
};

const std::string LONG_MESSAGE = "TRAFFIC ADVISORY: CHECK FUEL BALANCE - 10 MN";  // 44 characters

TEST_F(Legibility, TextsWholeInsideTheirBoxesAndApartOnEveryPanel) {
  const Panel panels[] = {{320, 240, false},  {480, 320, false},  {480, 320, true},  {640, 480, false},
                          {800, 600, false},  {1280, 720, false}, {1280, 720, true}, {1920, 1080, false},
                          {1920, 1080, true}};
  const std::vector<Scene> scenes = {
      {"aligning", [](Ostra& o) { o.booting = true, o.boot_t = 4.0; }, {"ATTITUDE ALIGNING", "KEEP WINGS LEVEL"}},
      {"attitude fail", [](Ostra& o) { o.update(0, Value::parse(R"({"att_valid": false})")); },
       {"ATTITUDE", "FAIL", "K", "T"}},
      {"power-up annunciations",
       [](Ostra& o) { o.update(0, Value::parse(R"({"page": "PFD", "sel_alt": 10500})")); },
       {"GPS", "HDG", "LOC", "AP", "ALT", "10500FT", "ALTS"}},
      {"approach annunciations",
       [](Ostra& o) {
         o.update(0, Value::parse(R"({"page": "PFD", "nav_src": "VLOC1", "lat_active": "HDG", "lat_armed": "LOC",
           "ap_on": true, "vert_active": "GS", "vert_armed": "ALTS", "sel_alt": 10500})"));
       },
       {"VLOC", "HDG", "LOC", "AP", "GS", "10500FT", "ALTS"}},
      {"HSI texts",
       [](Ostra& o) {
         o.update(0, Value::parse(R"({"page": "HSI", "nav_src": "VLOC1", "cdi_scale": "TERM", "obs": 120,
           "messages": ["CHECK GPS"]})"));
       },
       {"VLOC", "TERM"}},
      {"setup page",
       [](Ostra& o) {
         for (const char* c : {"encoderpress", "encoderright", "encoderright", "encoderright", "encoderright",
                               "encoderpress"})
           o.command(c);
       },
       {"press, then click a screen"}},
      {"messages page",
       [](Ostra& o) {
         o.messages.assign(8, LONG_MESSAGE);
         o.ui().mode = UIMode::MSG;
       },
       {LONG_MESSAGE}},
  };
  for (const Panel& p : panels) {
    for (const Scene& s : scenes) {
      SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h) + (p.stretch ? " stretched, " : ", ") + s.name);
      use_panel(p);
      m().update(0, Value::parse(R"({"page": "PFD", "gs": 432})"));
      s.set(m());
      const auto seen = draw();
      const Rect canvas{0, 0, OSTRA_W, OSTRA_H};
      for (const std::string& want : s.texts) {
        EXPECT_TRUE(std::ranges::any_of(seen, [&](const auto& t) { return t.text == want; })) << want << " not drawn";
      }
      for (size_t i = 0; i < seen.size(); ++i) {
        const plat::FittedText& t = seen[i];
        EXPECT_TRUE(inside(t.ink, t.box) && inside(t.ink, canvas)) << '"' << t.text << "\" is cut";
        for (size_t j = i + 1; j < seen.size(); ++j)
          EXPECT_FALSE(overlap(t.ink, seen[j].ink)) << '"' << t.text << "\" touches \"" << seen[j].text << '"';
      }
    }
  }
}

TEST_F(Legibility, PointersStayInViewOverTheBoxesBesideThem) {
  for (const Panel p : {Panel{320, 240, false}, Panel{480, 320, false}}) {
    SCOPED_TRACE(p.w);
    use_panel(p);
    // A steep climb puts the vertical speed pointer where the selected altitude box lies;
    // track on heading puts the track pointer inside the heading box's pointer.
    m().update(0, Value::parse(R"({"page": "PFD", "vsi": 1300, "sel_alt": 9000, "hdg": 90, "trk": 90.5})"));
    plat::Image canvas(OSTRA_W, OSTRA_H);
    m().draw(canvas);
    const Rect vsi = pfd::vsi_rect();
    const double y = pfd::vsi_row(1300, vsi.centery());
    EXPECT_EQ(canvas.pixel(vsi.x + S(pfd::VSI_ARROW_X) + S(2), static_cast<int>(y)), WHITE);
    const Rect tape = pfd::hdg_rect();
    const double tx = tape.centerx() + 0.5 * SF(6);
    EXPECT_EQ(canvas.pixel(static_cast<int>(tx), tape.bottom() - S(5)), MAGENTA);
  }
}

}  // namespace
}  // namespace ostra
