// End to end: a --map-region value that cannot be read stops the program before anything
// starts, with one message naming the option and status 2, as other bad options do.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace {

TEST(PortraitMapRegionOption, MalformedValuesEndWithStatusTwo) {
  for (const char* value : {"", "follow,5", "nowhere", "91,0", "37.6,-181", "37.6,-122.4,abc", "nan,1",
                            "1,2,3,4", "37.6\x1b[2J,-122.4"}) {
    e2e::Child pfd({std::string(TEST_BIN_DIR) + "/PelionPFD", "--map-region", value},
                   {"DISPLAY=:none", "PELION_NAVDATA_URL=https://127.0.0.1:1/"});
    EXPECT_EQ(pfd.wait_exit(std::chrono::seconds(20)), 2) << value;
    const std::string out = pfd.output();
    EXPECT_NE(out.find("PelionPFD: error: --map-region"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "control characters are not echoed";
    EXPECT_EQ(out.find("Loading navdata"), std::string::npos) << out;
  }
}

}  // namespace
