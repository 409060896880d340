// The menu item list, the tile value texts and the setup rows, from model state alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/model_fixture.hpp"

namespace {

using namespace ostra;
using ostra::testing::ModelTest;

class OstraUIItems : public ModelTest {};

std::vector<std::string> ids(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

TEST_F(OstraUIItems, PresenceAndOrderByPageSourceAndObs) {
  struct Row {
    const char* page;
    const char* nav_src;
    std::optional<double> obs;
    std::vector<std::string> ids;
  };
  const Row rows[] = {
      {"PFD", "GPS1", std::nullopt, {"back", "hdg", "alt", "hsi", "setup"}},
      {"PFD", "VLOC1", 10.0, {"back", "hdg", "alt", "hsi", "setup"}},  // no course on PFD
      {"HSI", "GPS1", std::nullopt, {"back", "hdg", "alt", "pfd", "setup"}},
      {"HSI", "VLOC1", std::nullopt, {"back", "hdg", "alt", "pfd", "crs", "setup"}},
      {"HSI", "GPS2", 0.0, {"back", "hdg", "alt", "pfd", "obs", "setup"}},
      {"HSI", "VLOC2", 0.0, {"back", "hdg", "alt", "pfd", "crs", "obs", "setup"}},
      {"HSI", "vloc1", std::nullopt, {"back", "hdg", "alt", "pfd", "setup"}},  // case matters
      {"HSI", "", std::nullopt, {"back", "hdg", "alt", "pfd", "setup"}},
      // Any page text but "PFD" counts as a non-PFD page, "hsi" included.
      {"hsi", "VLOC1", 5.0, {"back", "hdg", "alt", "pfd", "crs", "obs", "setup"}},
  };
  for (const Row& r : rows) {
    m().page = r.page;
    m().nav_src = r.nav_src;
    m().obs = r.obs;
    EXPECT_EQ(ids(m().ui().items()), r.ids) << r.page << " " << r.nav_src;
  }
}

TEST_F(OstraUIItems, LabelsAndKinds) {
  m().nav_src = "VLOC1";
  m().obs = 1.0;
  const auto items = m().ui().items();
  ASSERT_EQ(items.size(), 7u);
  const std::pair<const char*, const char*> expected[] = {
      {"Back", "action"}, {"Heading", "edit"}, {"Altitude", "edit"}, {"PFD", "page"},
      {"Course", "edit"}, {"OBS", "edit"},     {"Setup", "action"}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].label, expected[i].first);
    EXPECT_EQ(items[i].kind, expected[i].second);
  }
  m().page = "PFD";
  EXPECT_EQ(m().ui().items()[3].label, "HSI");
  m().hdg_mode = "TRK";
  EXPECT_EQ(m().ui().items()[1].label, "Track");
}

TEST_F(OstraUIItems, ValueTexts) {
  struct Row {
    const char* id;
    std::optional<double> value;  // sel_hdg, sel_alt, crs or obs as the id names
    const char* text;
  };
  const Row rows[] = {
      {"hdg", std::nullopt, "---\u00B0"}, {"hdg", 5.9, "005\u00B0"},
      {"hdg", 124.4, "124\u00B0"},        {"hdg", 359.99, "359\u00B0"},
      {"hdg", 367.0, "007\u00B0"},        {"hdg", -20.0, "340\u00B0"},   // from outside, beyond a turn
      {"alt", std::nullopt, "-----"},     {"alt", 2500.0, "2500'"},
      {"alt", -1000.0, "-1000'"},         {"alt", 1234.9, "1234'"},
      {"crs", 0.0, "000\u00B0"},          {"crs", 87.6, "087\u00B0"},
      {"obs", std::nullopt, "000\u00B0"}, {"obs", 270.5, "270\u00B0"},
      {"back", std::nullopt, ""},         {"pfd", std::nullopt, ""},
      {"setup", std::nullopt, ""},
  };
  for (const Row& r : rows) {
    Ostra& model = m();
    std::string id = r.id;
    if (id == "hdg") model.sel_hdg = r.value;
    if (id == "alt") model.sel_alt = r.value;
    if (id == "crs") model.crs = r.value.value_or(0.0);
    if (id == "obs") model.obs = r.value;
    EXPECT_EQ(model.ui().value_of({id, "", ""}), r.text) << id;
  }
}

// Pending messages add an item just before Setup; every other item keeps its place.
TEST_F(OstraUIItems, MessagesItemOnlyWhileMessagesArePending) {
  m().messages = {"LOW FUEL", "CHECK GEAR"};
  EXPECT_EQ(ids(m().ui().items()), (std::vector<std::string>{"back", "hdg", "alt", "pfd", "msg", "setup"}));
  m().nav_src = "VLOC1";
  m().obs = 1.0;
  const auto items = m().ui().items();
  EXPECT_EQ(ids(items), (std::vector<std::string>{"back", "hdg", "alt", "pfd", "crs", "obs", "msg", "setup"}));
  EXPECT_EQ(items[6].label, "Messages");
  EXPECT_EQ(items[6].kind, "action");
  EXPECT_EQ(m().ui().value_of(items[6]), "2");  // how many are waiting
  m().page = "PFD";
  EXPECT_EQ(ids(m().ui().items()), (std::vector<std::string>{"back", "hdg", "alt", "hsi", "msg", "setup"}));
  m().messages.clear();
  EXPECT_EQ(ids(m().ui().items()), (std::vector<std::string>{"back", "hdg", "alt", "hsi", "setup"}));
}

TEST_F(OstraUIItems, SetupRows) {
  const auto& rows = OstraUI::SETUP_ROWS;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(OstraUI::SETUP_BACK, 5);
  const char* fields[] = {"brg1", "brg2", "baro_units", "hdg_mode"};
  const char* labels[] = {"Bearing Pointer 1", "Bearing Pointer 2", "Baro Units", "Bug Source",
                          "Monitor Select"};
  const std::vector<std::string> options[] = {
      {"None", "GPS1", "VLOC1"}, {"None", "GPS2", "VLOC2"}, {"IN", "HPA", "MB"},
      {"HDG", "TRK"}, {}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_STREQ(rows[i].label, labels[i]);
    EXPECT_EQ(rows[i].options, options[i]);
    if (i < 4) EXPECT_STREQ(rows[i].field, fields[i]);
    else EXPECT_EQ(rows[i].field, nullptr);  // Monitor Select is an action
  }
}

TEST_F(OstraUIItems, FontsAreTheModelsCurrentOnes) {
  EXPECT_EQ(&m().ui().f_micro(), &m().f_micro);
  EXPECT_EQ(&m().ui().f_tiny(), &m().f_tiny);
  EXPECT_EQ(&m().ui().f_small(), &m().f_small);
  EXPECT_EQ(&m().ui().f_med(), &m().f_med);
}

}  // namespace
