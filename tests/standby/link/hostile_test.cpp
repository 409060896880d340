// Hostile datagrams through the real decoder, parser and model, a frame drawn after each on
// one persistent canvas as the program does: none may crash a frame or leave the canvas
// unable to draw the next one.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "standby/layout/layout.hpp"
#include "standby/link/udp_source.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

class Hostile : public testing::ModelTest {
 protected:
  // One datagram as the listener and the frame loop handle it, then a frame.
  void feed(std::string_view bytes) {
    UDPSource src;
    src.merge(_parse(decode_datagram(bytes)));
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

}  // namespace
}  // namespace ostra
