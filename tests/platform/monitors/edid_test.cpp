// EDID identity: three real monitors' blocks (linuxhw/EDID contributors, CC BY 4.0) and
// small made-up blocks for the rules the real ones do not reach.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/monitors/edid.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_hex(const fs::path& p) {
  std::ifstream in(p);
  std::vector<uint8_t> out;
  std::string tok;
  while (in >> tok) out.push_back(uint8_t(std::stoul(tok, nullptr, 16)));
  return out;
}

fs::path edid_dir() { return fs::path(TEST_SOURCE_DIR) / "platform" / "monitors" / "edid"; }

// A base block with the given vendor bytes, product code and numeric serial, and four
// empty descriptor slots.
std::vector<uint8_t> block(uint8_t v0 = 0x3E, uint8_t v1 = 0x79, uint16_t product = 0x0001, uint32_t serial = 0) {
  std::vector<uint8_t> e(128, 0);
  e[8] = v0;
  e[9] = v1;
  e[10] = uint8_t(product & 0xFF);
  e[11] = uint8_t(product >> 8);
  for (int i = 0; i < 4; ++i) e[12 + i] = uint8_t(serial >> (8 * i));
  for (size_t off : {54, 72, 90, 108}) e[off + 3] = 0x10;  // dummy descriptors
  return e;
}

void descriptor(std::vector<uint8_t>& e, size_t slot, uint8_t tag, const std::string& text) {
  const size_t off = 54 + 18 * slot;
  for (size_t i = 0; i < 18; ++i) e[off + i] = 0;
  e[off + 3] = tag;
  std::string field = text + "\n";
  field.resize(13, ' ');
  for (size_t i = 0; i < 13; ++i) e[off + 5 + i] = uint8_t(field[i]);
}

struct RealMonitor {
  const char* file;
  const char* make;
  const char* pnp;
  uint16_t product;
  const char* serial;
  const char* name;
  const char* model;
  const char* hw_id;
};

const RealMonitor REAL[] = {
    // Serial descriptor wins over the numeric serial; name descriptor is the model.
    {"dell-e2219hn.hex", "Dell", "DEL", 0x2009, "CX2TG8A50E6B", "E2219HN", "E2219HN", "DEL2009"},
    // The name descriptor comes after the range limits.
    {"aoc-1619w.hex", "AOC", "AOC", 0x1619, "H2499XA007188", "1619w", "1619w", "AOC1619"},
    // No serial, no name: only alphanumeric strings, so the model is the product code.
    {"lgd-lp133wh2.hex", "LG", "LGD", 0x0217, "", "", "0217", "LGD0217"},
};

TEST(Edid, RealMonitors) {
  for (const auto& r : REAL) {
    SCOPED_TRACE(r.file);
    const auto d = plat::edid_details(read_hex(edid_dir() / r.file));
    EXPECT_EQ(d.make, r.make);
    EXPECT_EQ(d.pnp, r.pnp);
    EXPECT_EQ(d.product_code, r.product);
    EXPECT_EQ(d.serial, r.serial);
    EXPECT_EQ(d.edid_name, r.name);
    EXPECT_EQ(d.model, r.model);
    EXPECT_EQ(plat::edid_hw_id(d), r.hw_id);
  }
}

// edid-decode, where installed, reads the same files independently.
TEST(Edid, AgreesWithEdidDecode) {
  if (std::system("command -v edid-decode >/dev/null 2>&1") != 0) GTEST_SKIP() << "edid-decode not installed";
  for (const auto& r : REAL) {
    SCOPED_TRACE(r.file);
    const auto bytes = read_hex(edid_dir() / r.file);
    const fs::path bin = fs::temp_directory_path() / ("edid-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FILE* p = ::popen(("edid-decode " + bin.string() + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::map<std::string, std::string> said;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s(line);
      const auto colon = s.find(": ");
      if (colon == std::string::npos) continue;
      std::string key = s.substr(0, colon), value = s.substr(colon + 2);
      key.erase(0, key.find_first_not_of(' '));
      while (!value.empty() && (value.back() == '\n' || value.back() == '\'')) value.pop_back();
      if (!value.empty() && value.front() == '\'') value.erase(0, 1);
      said.emplace(key, value);
    }
    ::pclose(p);
    fs::remove(bin);
    const auto d = plat::edid_details(bytes);
    EXPECT_EQ(said["Manufacturer"], d.pnp);
    EXPECT_EQ(said["Model"], std::to_string(d.product_code));
    EXPECT_EQ(said["Display Product Name"], d.edid_name);
    const std::string serial =
        said.count("Display Product Serial Number") ? said["Display Product Serial Number"] : said["Serial Number"];
    EXPECT_EQ(serial, d.serial);
  }
}

TEST(Edid, SerialRules) {
  struct Case {
    uint32_t number;
    const char* descriptor;   // nullptr: no serial descriptor
    const char* serial;
  } cases[] = {
      {999, nullptr, ""},          {1000, nullptr, "1000"},   {0xFFFFFFFF, nullptr, ""},
      {0, nullptr, ""},            {5000, "12", "5000"},      {5000, "A1", "A1"},
      {5000, "1234", "1234"},      {0, "   ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " / " + (c.descriptor ? c.descriptor : "none"));
    auto e = block(0x3E, 0x79, 1, c.number);
    if (c.descriptor) descriptor(e, 1, 0xFF, c.descriptor);
    EXPECT_EQ(plat::edid_details(e).serial, c.serial);
  }
}

TEST(Edid, DescriptorsInOrderAndTimingsSkipped) {
  auto e = block();
  descriptor(e, 0, 0xFC, "FIRST");
  descriptor(e, 2, 0xFC, "LATER");
  // A timing block (non-zero pixel clock) that happens to hold a name tag is not read.
  descriptor(e, 3, 0xFC, "TIMING");
  e[108] = 0x01;
  // Bytes above 127 and control bytes are dropped, the ends trimmed.
  descriptor(e, 1, 0xFF, " S\x01N\xC3" "9 ");
  const auto d = plat::edid_details(e);
  EXPECT_EQ(d.edid_name, "LATER");
  EXPECT_EQ(d.model, "LATER");
  EXPECT_EQ(d.serial, "SN9");
}

TEST(Edid, VendorAndModel) {
  struct Case {
    uint8_t v0, v1;
    uint16_t product;
    const char *make, *pnp, *model;
  } cases[] = {
      {0x3E, 0x79, 0x0001, "OSY", "OSY", "0001"},   // not in the table: the code itself
      {0x10, 0xAC, 0xABCD, "Dell", "DEL", "ABCD"},
      {0x00, 0x00, 0x0001, "", "", "0001"},         // no letters
      {0x7F, 0xFF, 0x0000, "", "", ""},             // 31 is no letter; product 0 gives no model
  };
  for (const auto& c : cases) {
    const auto d = plat::edid_details(block(c.v0, c.v1, c.product));
    EXPECT_EQ(d.make, c.make);
    EXPECT_EQ(d.pnp, c.pnp);
    EXPECT_EQ(d.model, c.model);
  }
}

TEST(Edid, ShortOrMissingBlockGivesEmptyFields) {
  for (size_t n : {0, 10, 127}) {
    const auto d = plat::edid_details(std::vector<uint8_t>(n, 0x41));
    EXPECT_TRUE(d.serial.empty() && d.edid_name.empty() && d.make.empty() && d.pnp.empty() && d.model.empty());
  }
}

}  // namespace
