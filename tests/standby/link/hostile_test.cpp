// Hostile datagrams through the real decoder, parser and model, a frame drawn after each on
// one persistent canvas as the program does: none may crash a frame or leave the canvas
// unable to draw the next one, and each has the outcome the instrument promises.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "standby/layout/layout.hpp"
#include "standby/link/udp_source.hpp"
#include "support/model_fixture.hpp"
#include "support/param_name.hpp"

namespace ostra {
namespace {

class Hostile : public testing::ModelTest {
 protected:
  // One datagram as the listener and the frame loop handle it, then a frame.
  void feed(std::string_view bytes) {
    UDPSource src;
    src.merge(parse_datagram(bytes));
    Value data = src.take();
    Value cmds = Value::array();
    if (auto it = data.find("_cmds"); it != data.end()) {
      cmds = std::move(*it);
      data.erase("_cmds");
    }
    m().update(1.0 / 30, data);
    for (const auto& c : cmds)
      if (c.is_string()) m().command(c.get<std::string>());
    m().draw(canvas_);
  }
  plat::Image canvas_{OSTRA_W, OSTRA_H};
};

TEST_F(Hostile, DatagramsNeverStopTheInstrument) {
  const std::string wide(2000, 'W');
  const std::string rows[] = {
      // Texts rendered wider than a Cairo image can be, on both pages and in the messages.
      "LATACT=" + wide + ";VERTACT=" + wide + ";LATARM=" + wide + ";VERTARM=" + wide,
      "NAVSRC=" + wide + ";BRG1=" + wide + ";BRG2=" + wide + ";CDISCALE=" + wide,
      "PAGE=PFD;LATACT=" + wide + ";VERTREF=" + wide,
      R"({"messages": [")" + wide + R"(", ")" + wide + R"("], "vert_ref": ")" + wide + R"("})",
      // Numbers at the edge of a double, on both pages.
      "HDG=1.7976931348623157e308;TRK=-1.7976931348623157e308;ROLL=5.8e307;PITCH=-1e308",
      "PAGE=PFD;HDG=5.8e307;ROLL=-5.8e307;PITCH=1e308;ALT=1e308;IAS=-1e308;VSI=1e308;SLIP=1e308",
      "PAGE=PFD;FD=1;FDPITCH=1e308;FDROLL=-1e308;SELALT=1e308;SELHDG=-1e308;TURNRATE=1e308",
      "CRS=1e308;OBS=-1e308;CDI=1e308;GSI=-1e308;BRG1=VOR1;BRG1DEG=1e308;BRG2=VOR2;BRG2DEG=-1e308;DIST=1e308",
      // Held keys and floods of words are the listener's to bound; a burst must not break a frame.
      "CMD=encoderpress;CMD=encoderright;CMD=encoderright;CMD=encoderpress;CMD=encoderright",
  };
  for (const std::string& row : rows) {
    feed(row);
    EXPECT_EQ(cairo_status(canvas_.cr()), CAIRO_STATUS_SUCCESS) << row.substr(0, 60);
    feed("PAGE=HSI;HDG=90;ROLL=5;ALT=3000;IAS=100");
    EXPECT_EQ(m().alt, 3000.0) << "later data not applied after " << row.substr(0, 60);
    EXPECT_EQ(cairo_status(canvas_.cr()), CAIRO_STATUS_SUCCESS) << row.substr(0, 60);
  }
}


// Values the instrument must not take as they come: held to its own range, refused as its
// own bookkeeping, or dropped whole. After each, ordinary data shows on an undimmed page.
struct HostileCase {
  const char* what;
  std::string datagram;
  std::function<void(const Ostra&)> expect;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

std::string nested(int depth) {
  return R"({"vspeeds":)" + std::string(depth, '[') + std::string(depth, ']') + ",\"ias\":77}";
}

const HostileCase CASES[] = {
    {"backlight below the knob's range is held at 10", R"({"backlight":0})",
     [](const Ostra& m) { EXPECT_EQ(m.backlight, BACKLIGHT_MIN); }},
    {"negative backlight", R"({"backlight":-50})", [](const Ostra& m) { EXPECT_EQ(m.backlight, BACKLIGHT_MIN); }},
    {"backlight above the range", R"({"backlight":1e300})", [](const Ostra& m) { EXPECT_EQ(m.backlight, 100); }},
    {"the boot timer is the instrument's own", R"({"booting":true,"boot_t":-1e300})",
     [](const Ostra& m) {
       EXPECT_FALSE(m.booting);
       EXPECT_EQ(m.boot_t, 0.0);
     }},
    {"power state and connection latch are the instrument's own",
     R"({"power_on":false,"_manual_off":true,"connected":false,"_page_overridden":true})",
     [](const Ostra& m) {
       EXPECT_TRUE(m.power_on);
       EXPECT_FALSE(m._manual_off);
       EXPECT_FALSE(m.connected);   // not flight data: the waiting screen stays
       EXPECT_FALSE(m._page_overridden);
     }},
    {"filters are the instrument's own", R"({"_ias_smooth":1e308,"_ias_trend":-1e308,"_alt_trend":1e308})",
     [](const Ostra& m) {
       EXPECT_LT(std::abs(m._ias_trend), 1e6);
       EXPECT_LT(std::abs(m._alt_trend), 1e6);
       EXPECT_LT(m._ias_smooth.value_or(0), 1e6);
     }},
    {"the power flag still works", "PWR=0", [](const Ostra& m) { EXPECT_FALSE(m.power_on); }},
    {"nesting too deep: dropped whole", nested(MAX_JSON_DEPTH + 1), [](const Ostra& m) { EXPECT_EQ(m.ias, 0.0); }},
    {"a hundred thousand levels: dropped whole", nested(100000), [](const Ostra& m) { EXPECT_EQ(m.ias, 0.0); }},
    {"nesting within the bound is taken", nested(MAX_JSON_DEPTH - 1), [](const Ostra& m) { EXPECT_EQ(m.ias, 77.0); }},
    {"a byte that is not UTF-8 drops the datagram whole", "SELHDG=1\xFF" "23;IAS=50",
     [](const Ostra& m) {
       EXPECT_FALSE(m.sel_hdg);
       EXPECT_EQ(m.ias, 0.0);
     }},
    {"an overlong encoding drops it whole too", "NAVSRC=\xC0\xAF;ALT=7000",
     [](const Ostra& m) { EXPECT_EQ(m.alt, 2500.0); }},
    {"a huge airspeed is held to its range", "IAS=1e308", [](const Ostra& m) { EXPECT_EQ(m.ias, 2000.0); }},
    {"and a huge negative one", "IAS=-1e308", [](const Ostra& m) { EXPECT_EQ(m.ias, -2000.0); }},
    {"NaN in JSON marks the field invalid and keeps the rest", R"({"ias":NaN,"alt":4200,"hdg":-Infinity})",
     [](const Ostra& m) {
       EXPECT_TRUE(m.invalid("ias"));
       EXPECT_TRUE(m.invalid("hdg"));
       EXPECT_EQ(m.alt, 4200.0);
     }},
    {"a JSON number beyond a double is invalid, not the end of the datagram", R"({"alt":1e400,"vsi":300})",
     [](const Ostra& m) {
       EXPECT_TRUE(m.invalid("alt"));
       EXPECT_EQ(m.vsi, 300.0);
     }},
    {"a datagram of no known field does not end the waiting screen", R"({"x":1,"ias":null})",
     [](const Ostra& m) { EXPECT_FALSE(m.connected); }},
};

class HostileOutcome : public Hostile, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileOutcome, ThenOrdinaryDataShowsUndimmed) {
  const HostileCase& c = GetParam();
  feed("PAGE=PFD");
  feed(c.datagram);
  c.expect(m());
  m().page = "HSI";
  m().draw(canvas_);

  feed("PWR=1;PITCH=0;ROLL=0;IAS=100;ALT=1000;HDG=90;PAGE=PFD");
  const Color sky = canvas_.pixel(static_cast<int>(SF(ADI_CX)) + 20, static_cast<int>(SF(ADI_CY - 60)));
  // Dimmed no further than the knob's own setting allows.
  EXPECT_GE(sky.b, SKY.b * 8 / 10 * m().backlight / 100) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
  EXPECT_GT(sky.b, sky.r);
}

INSTANTIATE_TEST_SUITE_P(Standby, HostileOutcome, ::testing::ValuesIn(CASES), test_support::NameFromWhat());

}  // namespace
}  // namespace ostra
