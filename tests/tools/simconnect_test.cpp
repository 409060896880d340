// SimConnect's bytes without a socket: the client's packets as a server reads them, the
// reader against broken and hostile streams, and the data block into the instruments' units.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/sim_bridge/simconnect_protocol.hpp"

namespace simbridge::sc {
namespace {

uint32_t u32(const std::string& d, size_t at) {
  uint32_t v;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}

std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string f64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

std::string server_message(uint32_t id, const std::string& body, uint32_t protocol = 5) {
  return le32(static_cast<uint32_t>(12 + body.size())) + le32(protocol) + le32(id) + body;
}

std::string open_answer(const std::string& app) {
  std::string body = app + std::string(256 - app.size(), '\0');
  for (uint32_t n : {11u, 0u, 0u, 0u, 11u, 0u, 62651u, 3u, 0u, 0u}) body += le32(n);
  return server_message(2, body);
}

TEST(SimConnectPackets, HeaderSizesAndFieldsAsAServerReadsThem) {
  for (const Version& v : versions()) {
    Writer w(v);
    const std::string open = w.open("sim-bridge");
    ASSERT_EQ(open.size(), 296u) << v.name;
    EXPECT_EQ(u32(open, 0), 296u);
    EXPECT_EQ(u32(open, 4), v.protocol);
    EXPECT_EQ(u32(open, 8), 0xF0000001u);
    EXPECT_EQ(u32(open, 12), 1u);   // the first packet's serial
    EXPECT_EQ(std::string(open.c_str() + 16), "sim-bridge");
    EXPECT_EQ(open.substr(16 + 256 + 5, 3), std::string(v.alias, 3));
    EXPECT_EQ(u32(open, 16 + 256 + 8), v.major);
    EXPECT_EQ(u32(open, 16 + 256 + 16), v.build_major);
    EXPECT_EQ(w.next_serial(), 2u);
  }
  Writer w(*version_named("msfs"));
  // A name longer than its field is cut and still ends in a NUL.
  const std::string def = w.add_to_data_definition(7, std::string(300, 'A'), "feet", DataType::Float64, 9);
  ASSERT_EQ(def.size(), 16u + 4 + 256 + 256 + 12);
  EXPECT_EQ(u32(def, 8), 0xF000000Cu);
  EXPECT_EQ(u32(def, 16), 7u);
  EXPECT_EQ(def[20 + 255], '\0');
  EXPECT_EQ(std::string(def.c_str() + 276), "feet");
  EXPECT_EQ(u32(def, 532), 4u);
  EXPECT_EQ(u32(def, 540), 9u);
  const std::string req = w.request_data(1, 1, PERIOD_SIM_FRAME, REQUEST_CHANGED);
  ASSERT_EQ(req.size(), 48u);
  EXPECT_EQ(u32(req, 8), 0xF000000Eu);
  EXPECT_EQ(u32(req, 28), 3u);
  EXPECT_EQ(u32(req, 32), 1u);
  const std::string ev = w.transmit_event(2, 270);
  ASSERT_EQ(ev.size(), 36u);
  EXPECT_EQ(u32(ev, 8), 0xF0000005u);
  EXPECT_EQ(u32(ev, 20), 2u);
  EXPECT_EQ(u32(ev, 24), 270u);
  EXPECT_EQ(u32(ev, 32), EVENT_GROUP_IS_PRIORITY);
  EXPECT_EQ(version_named("p3d"), nullptr);
}

TEST(SimConnectReader, WholeMessagesFromAnyPiecesAndTheBufferStaysSmall) {
  const std::string stream = open_answer("KittyHawk") + server_message(4, le32(0xFFFFFFFF) + le32(10) + le32(1)) +
                             server_message(3, "") + server_message(77, "whatever");
  Reader r;
  std::vector<Message> got;
  for (const char c : stream) {
    r.feed(std::string_view(&c, 1));
    while (auto m = r.next()) got.push_back(*m);
    EXPECT_LT(r.pending(), 320u);
  }
  ASSERT_FALSE(r.failed()) << r.error();
  ASSERT_EQ(got.size(), 4u);
  ASSERT_TRUE(std::holds_alternative<OpenMsg>(got[0]));
  EXPECT_EQ(std::get<OpenMsg>(got[0]).app, "KittyHawk");
  EXPECT_EQ(std::get<OpenMsg>(got[0]).sc_major, 11u);
  EXPECT_EQ(std::get<EventMsg>(got[1]).event, 10u);
  EXPECT_EQ(std::get<EventMsg>(got[1]).data, 1u);
  EXPECT_TRUE(std::holds_alternative<QuitMsg>(got[2]));
  EXPECT_EQ(std::get<OtherMsg>(got[3]).id, 77u);
  EXPECT_EQ(r.pending(), 0u);
}

TEST(SimConnectReader, BrokenOrHostileStreamsFailForGood) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;   // empty: no failure, more bytes wanted
  };
  const std::string huge = le32(0x7FFFFFF0) + le32(5) + le32(2) + std::string(64, '\0');
  const Case cases[] = {
      {"size below the header", le32(4) + le32(5) + le32(2), "a message claims 4 bytes"},
      {"size far beyond any message", huge, "a message claims 2147483632 bytes"},
      {"size one past the limit", le32(Reader::MAX_MESSAGE + 1), "a message claims 65537 bytes"},
      {"open without its fields", server_message(2, "KittyHawk"), "an open message of 21 bytes is too short"},
      {"exception cut short", server_message(1, le32(5)), "an exception message of 16 bytes is too short"},
      {"event cut short", server_message(4, le32(1) + le32(2)), "an event message of 20 bytes is too short"},
      {"data without its header", server_message(8, le32(1) + le32(0) + le32(1)), "a data message of 24 bytes is too short"},
      {"a message begun, not ended", open_answer("KittyHawk").substr(0, 100), ""},
  };
  for (const Case& c : cases) {
    Reader r;
    r.feed(c.bytes);
    EXPECT_FALSE(r.next().has_value()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    // Once failed, nothing more is read, whatever follows.
    r.feed(server_message(3, ""));
    EXPECT_FALSE(r.next().has_value()) << c.what;
    EXPECT_EQ(r.failed(), *c.error != '\0') << c.what;
  }
}

std::string payload(double pitch, double bank, double cdi, double radial, const std::string& ident) {
  std::string out;
  for (const Var& v : variables()) {
    const std::string_view n = v.name;
    double x = 0.0;
    if (n == "PLANE PITCH DEGREES") x = pitch;
    else if (n == "PLANE BANK DEGREES") x = bank;
    else if (n == "NAV CDI:1") x = cdi;
    else if (n == "NAV RADIAL:1") x = radial;
    else if (n == "INDICATED ALTITUDE") x = 4500.0;
    else if (n == "AMBIENT WIND VELOCITY") x = 16.878;   // feet per second
    else if (n == "NAV TOFROM:1") x = 2.0;
    out += f64(x);
  }
  return out + ident + std::string(8 - ident.size(), '\0');
}

TEST(SimConnectData, ValuesTakeTheInstrumentsSignsAndUnits) {
  SimState s;
  const std::vector<uint8_t> none(variables().size() + 1, 0);
  ASSERT_EQ(payload(0, 0, 0, 0, "").size(), data_size());
  // Nose down 5 and left wing down 20 in SimConnect's signs: nose up and right wing down here.
  ASSERT_TRUE(apply(payload(-5.0, -20.0, 63.5, 270.0, "OT\x01R"), none, s));
  EXPECT_DOUBLE_EQ(s.pitch_deg, 5.0);
  EXPECT_DOUBLE_EQ(s.roll_deg, 20.0);
  EXPECT_DOUBLE_EQ(s.cdi_fs, 0.5);
  EXPECT_DOUBLE_EQ(s.nav_brg_deg, 90.0);   // on the 270 radial the station lies east
  EXPECT_NEAR(s.wind_kt, 10.0, 0.01);
  EXPECT_TRUE(s.nav_from);
  EXPECT_EQ(s.nav_id, "OTR");   // control characters never reach a datagram
  EXPECT_DOUBLE_EQ(s.alt_ft, 4500.0);

  // Not-a-number and absurd values are held to what the instruments can show.
  std::string wild = payload(std::nan(""), 1e300, -1e9, 0, "ABCDEFGH");
  SimState w = s;
  ASSERT_TRUE(apply(wild, none, w));
  EXPECT_DOUBLE_EQ(w.pitch_deg, 5.0);
  EXPECT_DOUBLE_EQ(w.cdi_fs, -2.0);
  EXPECT_EQ(w.nav_id, "ABCDEFGH");   // a full field, and not a byte past it

  // A datum the simulator refused is not in the block: the ones after it move up.
  std::vector<uint8_t> refused = none;
  refused[0] = 1;
  const std::string without_pitch = payload(-9.0, -30.0, 0, 0, "IRHD").substr(8);
  SimState r;
  ASSERT_TRUE(apply(without_pitch, refused, r));
  EXPECT_DOUBLE_EQ(r.pitch_deg, 0.0);
  EXPECT_DOUBLE_EQ(r.roll_deg, 30.0);
  EXPECT_EQ(r.nav_id, "IRHD");
  // A block shorter than the definition changes nothing.
  SimState before = r;
  EXPECT_FALSE(apply(without_pitch.substr(0, 40), refused, r));
  EXPECT_EQ(r.roll_deg, before.roll_deg);
}

TEST(SimConnectData, SettingsGoBackAsWholeUnitsOfTheirEvents) {
  struct Case {
    Change c;
    const char* event;
    uint32_t data;
  };
  const Case cases[] = {
      {{Setting::Heading, 25.4}, "HEADING_BUG_SET", 25},
      {{Setting::Heading, 359.7}, "HEADING_BUG_SET", 0},
      {{Setting::Course, 180.5}, "VOR1_SET", 181},
      {{Setting::Altitude, 5100.0}, "AP_ALT_VAR_SET_ENGLISH", 5100},
      {{Setting::Altitude, -500.0}, "AP_ALT_VAR_SET_ENGLISH", static_cast<uint32_t>(-500)},
      {{Setting::Altitude, 1e12}, "AP_ALT_VAR_SET_ENGLISH", 100000},
  };
  for (const Case& k : cases) {
    EXPECT_STREQ(setting_event(k.c.what), k.event);
    EXPECT_EQ(event_data(k.c), k.data) << k.c.value;
  }
}

}  // namespace
}  // namespace simbridge::sc
