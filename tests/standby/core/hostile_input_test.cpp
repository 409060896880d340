// Hostile but possible datagrams, each through the real parser and model and followed by
// frames of both pages: the expected outcome (dropped, clamped, ignored or drawn), and
// then ordinary data must show as usual.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "standby/core/layout.hpp"
#include "standby/link/udp_source.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

struct Hostile {
  const char* what;
  std::string datagram;
  std::function<void(const Ostra&)> expect;
};

std::string nested(int depth) {
  return R"({"vspeeds":)" + std::string(depth, '[') + std::string(depth, ']') + ",\"ias\":77}";
}

std::string huge_numbers() {
  std::string d;
  for (const char* k : {"PITCH", "ROLL", "SLIP", "IAS", "ALT", "VSI", "HDG", "TRK", "GS", "BARO", "SELALT",
                        "SELHDG", "TURNRATE", "FDPITCH", "FDROLL", "VSREF", "CDI", "GSI", "CRS", "OBS", "DIST",
                        "BRG1DEG", "BRG2DEG"})
    d += std::string(k) + "=1.7e308;";
  return d + "FD=1;FDDUAL=1;BRG1=NAV1;BRG2=GPS1;STD=1";
}

const Hostile CASES[] = {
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
       EXPECT_TRUE(m.connected);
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
    {"huge numbers everywhere: drawn", huge_numbers(), [](const Ostra& m) { EXPECT_EQ(m.roll, 1.7e308); }},
    {"huge negative numbers: drawn", "ROLL=-1.7e308;PITCH=-1.7e308;HDG=-1.7e308;ALT=-1.7e308;IAS=-1.7e308",
     [](const Ostra& m) { EXPECT_EQ(m.roll, -1.7e308); }},
    {"long texts in every text field: drawn",
     "LATACT=" + std::string(420, 'L') + ";LATARM=" + std::string(420, 'M') + ";VERTACT=" + std::string(420, 'V') +
         ";VERTARM=" + std::string(420, 'W') + ";VERTREF=" + std::string(420, 'R') + ";NAVSRC=" +
         std::string(420, 'N') + ";CDISCALE=" + std::string(420, 'C') + ";BRG1=" + std::string(300, 'B'),
     [](const Ostra& m) { EXPECT_EQ(m.lat_active.size(), 420u); }},
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.what; }

class HostileInput : public testing::ModelTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileInput, OutcomeThenOrdinaryDataShows) {
  const Hostile& c = GetParam();
  plat::Image canvas(OSTRA_W, OSTRA_H);
  m().update(1.0 / 30, Value::parse(R"({"page":"PFD"})"));
  const Parsed p = _parse(decode_datagram(c.datagram));
  m().update(1.0 / 30, p.fields);
  for (const auto& w : p.cmds) m().command(w);
  c.expect(m());
  for (const char* page : {"PFD", "HSI"}) {
    m().page = page;
    m().draw(canvas);
  }

  // Ordinary data afterwards: the PFD page shows its sky above the horizon, undimmed.
  const Parsed ok = _parse("PWR=1;PITCH=0;ROLL=0;IAS=100;ALT=1000;HDG=90;PAGE=PFD");
  m().update(1.0 / 30, ok.fields);
  m().draw(canvas);
  const Color sky = canvas.pixel(static_cast<int>(SF(ADI_CX)) + 20, static_cast<int>(SF(ADI_CY - 60)));
  EXPECT_GE(sky.b, SKY.b * 8 / 10 * m().backlight / 100) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
  EXPECT_GT(sky.b, sky.r);
}

INSTANTIATE_TEST_SUITE_P(Standby, HostileInput, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                           std::string n;
                           for (const char* p = info.param.what; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return std::to_string(info.index) + "_" + n;
                         });

}  // namespace
}  // namespace ostra
