// What a failed input does to the standby's pages: the pointer, bar or symbol it drives is
// left out and a red flag stands in its place; the roll scale of a failed attitude stands
// level without its pointer; the annunciation bar no longer names a failed selected altitude.
#include <gtest/gtest.h>

#include <string>

#include "standby/hsi/hsi_geometry.hpp"
#include "standby/layout/layout.hpp"
#include "standby/link/udp_source.hpp"
#include "standby/pfd/deviation.hpp"
#include "standby/pfd/lower_indicators.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

int exact_count(const plat::Image& img, plat::Rect r, Color c) {
  int n = 0;
  for (int y = std::max(0, r.y); y < std::min(img.height(), r.bottom()); ++y)
    for (int x = std::max(0, r.x); x < std::min(img.width(), r.right()); ++x) {
      const Color p = img.pixel(x, y);
      n += p.r == c.r && p.g == c.g && p.b == c.b;
    }
  return n;
}

class FailedInputs : public testing::ModelTest {
 protected:
  plat::Image draw(const std::string& datagram) {
    make_model();
    m().booting = false;
    m().update(0, parse_datagram("PAGE=PFD;" + datagram).fields);
    plat::Image canvas(OSTRA_W, OSTRA_H);
    m().draw(canvas);
    return canvas;
  }
};

TEST_F(FailedInputs, EachFailedPointerIsLeftOutAndFlagged) {
  const std::string base =
      "PITCH=0;ROLL=0;IAS=100;ALT=3000;HDG=90;NAVSRC=VLOC1;CDI=0.5;GSI=-0.5;CRS=90;FD=1;FDPITCH=3;FDROLL=5;"
      "SLIP=0.2;TURNRATE=2";
  const plat::Rect all{0, 0, OSTRA_W, OSTRA_H};
  const double gsi_cx = S(ALT_X - pfd::GSI_X);
  const plat::Rect gsi{int(gsi_cx) - S(10), S(pfd::GSI_Y - 62), S(20), S(124)};
  const plat::Rect cdi{S(ATT_L), S(pfd::CDI_Y - 10), S(ATT_R - ATT_L), S(20)};
  struct Case {
    const char* key;
    const char* page;
    plat::Rect area;
    Color ink;
  };
  const Case cases[] = {
      {"CDI", "PFD", cdi, GREEN},       {"GSI", "PFD", gsi, GREEN},       {"FDPITCH", "PFD", all, FD_BRIGHT},
      {"FDROLL", "PFD", all, FD_BRIGHT},
      {"TURNRATE", "PFD", {S(ATT_L), S(pfd::TURN_BAR_Y - 2), S(ATT_R - ATT_L), S(pfd::TURN_BAR_H + 4)}, MAGENTA},
  };
  for (const Case& c : cases) {
    const std::string page = ";PAGE=" + std::string(c.page);
    const plat::Image good = draw(base + page);
    ASSERT_GT(exact_count(good, c.area, c.ink), 0) << c.key;
    for (const char* bad : {"nan", "inf", "failed", ""}) {
      SCOPED_TRACE(std::string(c.key) + "=" + bad);
      const plat::Image img = draw(base + page + ";" + c.key + "=" + bad);
      EXPECT_EQ(exact_count(img, c.area, c.ink), 0);
      EXPECT_GT(exact_count(img, all, RED), 0);
    }
  }
}

TEST_F(FailedInputs, TheHsiDeviationAndBearingsGoWithTheirFlags) {
  const std::string base = R"({"page_udp": "HSI", "hdg": 90, "nav_src": "VLOC1", "cdi": 1.0, "crs": 90,
                               "brg1": "VOR1", "brg1_deg": 45})";
  auto hsi = [this, &base](const std::string& also) {
    make_model();
    m().booting = false;
    m().update(0, Value::parse(base));
    if (!also.empty()) m().update(0, Value::parse(also));
    plat::Image img(OSTRA_W, OSTRA_H);
    m().draw(img);
    return img;
  };
  const plat::Rect all{0, 0, OSTRA_W, OSTRA_H};
  const plat::Image good = hsi("");
  struct Case {
    const char* key;
    Color ink;   // the pointer's colour: less of it, and red for the flag
  };
  for (const Case& c : {Case{"cdi", GREEN}, Case{"brg1_deg", CYAN}}) {
    SCOPED_TRACE(c.key);
    const plat::Image img = hsi(std::string(R"({")") + c.key + R"(": "nan"})");
    EXPECT_EQ(exact_count(good, all, RED), 0);
    EXPECT_GT(exact_count(img, all, RED), 0);
    EXPECT_LT(exact_count(img, all, c.ink), exact_count(good, all, c.ink));
  }
  // Neither the deviation bar nor its dots: fewer white pixels than with a bar.
  EXPECT_LT(exact_count(hsi(R"({"cdi": "nan"})"), all, WHITE), exact_count(good, all, WHITE));
}

TEST_F(FailedInputs, AFailedAttitudeShowsALevelRollScaleWithoutPointer) {
  const plat::Image level = draw("PITCH=0;ROLL=0;IAS=100");
  for (const char* failed : {"PITCH=nan;ROLL=35;IAS=100", "PITCH=0;ROLL=nan;IAS=100", "PITCH=0;ROLL=;IAS=100"}) {
    SCOPED_TRACE(failed);
    const plat::Image img = draw(failed);
    // The roll scale's arc and ticks stand where a level attitude has them.
    const plat::Rect arc{S(ATT_L), S(19), S(ATT_R - ATT_L), S(40)};
    int whites_level = exact_count(level, arc, WHITE), whites = exact_count(img, arc, WHITE);
    EXPECT_GT(whites, 0);
    EXPECT_LT(whites, whites_level);   // the sky pointer is gone
  }
  // The same after a good bank: the last good one is not held.
  make_model();
  m().booting = false;
  m().update(0, parse_datagram("PAGE=PFD;PITCH=0;ROLL=35;IAS=100").fields);
  m().update(0, parse_datagram("ROLL=nan").fields);
  plat::Image held(OSTRA_W, OSTRA_H);
  m().draw(held);
  const plat::Image fresh = draw("PITCH=0;ROLL=nan;IAS=100");
  const plat::Rect arc{S(ATT_L), S(19), S(ATT_R - ATT_L), S(40)};
  EXPECT_EQ(exact_count(held, arc, WHITE), exact_count(fresh, arc, WHITE));
}

TEST_F(FailedInputs, TheAnnunciationBarDropsAFailedSelectedAltitude) {
  const std::string afcs = "PITCH=0;ROLL=0;IAS=100;VERTACT=VS;LATACT=HDG";
  const plat::Rect bar{0, 0, OSTRA_W, S(19)};
  const plat::Image never = draw(afcs);
  make_model();
  m().booting = false;
  m().update(0, parse_datagram("PAGE=PFD;" + afcs + ";SELALT=7000").fields);
  m().update(0, parse_datagram("SELALT=nan").fields);
  plat::Image failed(OSTRA_W, OSTRA_H);
  m().draw(failed);
  int differ = 0;
  for (int y = bar.y; y < bar.bottom(); ++y)
    for (int x = bar.x; x < bar.right(); ++x) differ += !(failed.pixel(x, y) == never.pixel(x, y));
  EXPECT_EQ(differ, 0);
}

TEST_F(FailedInputs, EmptyOrBlankNumbersFailAsOnThePortrait) {
  for (const char* blank : {"IAS=", "IAS=-", "IAS=None", "IAS= "}) {
    SCOPED_TRACE(blank);
    make_model();
    m().update(0, parse_datagram("IAS=95").fields);
    ASSERT_FALSE(m().invalid("ias"));
    m().update(0, parse_datagram(blank).fields);
    EXPECT_TRUE(m().invalid("ias"));
  }
}

// With a limit set, flight data that stops for that long raises an amber "NO DATA" over the
// attitude until data returns; without one (the default) nothing ever times out.
TEST_F(FailedInputs, AQuietBridgeRaisesNoDataOnlyWhenAsked) {
  const plat::Rect all{0, 0, OSTRA_W, OSTRA_H};
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "--stale-after 2" : "no limit");
    make_model();
    m().booting = false;
    if (limited) m().quiet.set_limit(2.0);
    m().update(0.1, parse_datagram("PAGE=PFD;PITCH=0;ROLL=0;IAS=100").fields);
    for (int i = 0; i < 30; ++i) m().update(0.1, Value::object());   // 3 s without data
    plat::Image quiet(OSTRA_W, OSTRA_H);
    m().draw(quiet);
    EXPECT_EQ(exact_count(quiet, all, AMBER) > 0, limited);
    m().update(0.1, parse_datagram("IAS=101").fields);
    plat::Image back(OSTRA_W, OSTRA_H);
    m().draw(back);
    EXPECT_EQ(exact_count(back, all, AMBER), 0);
  }
}

}  // namespace
}  // namespace ostra
