#include "standby/app/net_settings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "standby/model/ostra.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

TEST(NetSettings, UnitFileKeysUnderTheCommandLine) {
  const Value file = Value::parse(R"({"listen": "0.0.0.0", "allow": ["192.168.1.20", "10.0.0.0/8"],
                                      "feedback_to": "192.168.1.20", "report_to": "192.168.1.20:5000",
                                      "page": "PFD"})");
  const auto from_file = net_choice_from_config(file);
  ASSERT_TRUE(from_file) << from_file.error;
  NetChoice cl;
  cl.feedback_to = "127.0.0.3:6000";
  const auto net = resolve_net(overlay(*from_file, cl), 49053);
  ASSERT_TRUE(net) << net.error;
  EXPECT_TRUE(net->listen.ip.is_any());
  EXPECT_EQ(net->listen.allow.text(), "192.168.1.20, 10.0.0.0/8");
  EXPECT_EQ(net->feedback_to->text(), "127.0.0.3:6000");   // the command line wins
  EXPECT_EQ(net->report_to.text(), "192.168.1.20:5000");
  EXPECT_FALSE(net->send_from());                           // every interface: the system picks

  // Without a file or options: today's single computer.
  const auto plain = resolve_net(*net_choice_from_config(Value()), 49053);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->listen.ip, plat::Ipv4::loopback());
  EXPECT_FALSE(plain->feedback_to);
  EXPECT_EQ(plain->report_to.text(), "127.0.0.1:49006");
  EXPECT_FALSE(plain->send_from());
}

TEST(NetSettings, RefusesWhatWouldOpenOrMisdirectTheInstrument) {
  struct Case {
    const char* file;       // unit file text
    const char* says;       // part of the error
  };
  const Case cases[] = {
      {R"({"listen": "0.0.0.0"})", "--allow ADDR[/MASK]"},
      {R"({"listen": "192.168.1.30", "allow": []})", "--allow ADDR[/MASK]"},
      {R"({"listen": 17})", "\"listen\" must be a text"},
      {R"({"allow": {"a": 1}})", "\"allow\" must be a text or a list"},
      {R"({"allow": ["192.168.1.20", 5]})", "\"allow\" must be a text or a list"},
      {R"({"listen": "0.0.0.0", "allow": "192.168.1.20/24"})", "192.168.1.0/24"},
      // A value from the file is named by its key, not by an option the user never gave.
      {R"({"feedback_to": "bad host:1"})", "the unit file, key \"feedback_to\": "},
      {R"({"feedback_to": "127.0.0.32:0"})", "the unit file, key \"feedback_to\": "},
      {R"({"report_to": "[::1]:49006"})", "IPv6"},
  };
  for (const auto& c : cases) {
    const auto choice = net_choice_from_config(Value::parse(c.file));
    const std::string error = choice ? resolve_net(*choice, 49053).error : choice.error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.file << " -> " << error;
  }
}

TEST(NetSettings, ListeningOnAnAddressOfItsOwnSendsFromIt) {
  NetChoice c;
  c.listen = "127.0.0.4";
  const auto net = resolve_net(c, 49053);
  ASSERT_TRUE(net) << net.error;   // loopback needs no allow list
  ASSERT_TRUE(net->send_from());
  EXPECT_EQ(net->send_from()->text(), "127.0.0.4");
}

using testing::ModelTest;

// The model rewrites its unit file on every save; the network keys are the user's and must
// survive it.
TEST_F(ModelTest, ASaveKeepsTheNetworkKeys) {
  std::ofstream(config_file()) << R"({"listen": "0.0.0.0", "allow": ["192.168.1.20"], "page": "HSI"})";
  make_model();
  m().page = "PFD";
  ASSERT_TRUE(m()._save_config());
  const Value saved = read_config_object(config_file());
  EXPECT_EQ(saved.value("page", ""), "PFD");
  EXPECT_EQ(saved.value("listen", ""), "0.0.0.0");
  EXPECT_EQ(saved["allow"], Value::parse(R"(["192.168.1.20"])"));
}

}  // namespace
}  // namespace ostra
