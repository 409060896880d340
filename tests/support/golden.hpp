#pragma once
// Whole-frame reference pictures. A frame is compared with tests/golden/<name>.png: it
// matches when no channel of any pixel differs by more than `tolerance` in more than
// `max_bad_share` of the pixels (text anti-aliasing may move by a step between library
// versions). Set UPDATE_GOLDEN=1 in the environment to write the pictures afresh instead;
// look at every picture that changes before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/canvas.hpp"
#include "platform/image_io.hpp"

namespace golden {

inline std::filesystem::path path_of(const std::string& name) {
  return std::filesystem::path(TEST_SOURCE_DIR) / "golden" / (name + ".png");
}

inline void expect_matches(const plat::Image& frame, const std::string& name, int tolerance = 24,
                           double max_bad_share = 0.002) {
  const auto path = path_of(name);
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::string err;
    ASSERT_TRUE(plat::save_png(frame, path.string(), &err)) << err;
    return;
  }
  std::string err;
  const plat::Image ref = plat::load_png(path.string(), &err);
  ASSERT_FALSE(ref.empty()) << "no reference picture " << path << " (" << err
                            << "); run the test with UPDATE_GOLDEN=1 to make it";
  ASSERT_EQ(ref.width(), frame.width());
  ASSERT_EQ(ref.height(), frame.height());
  long bad = 0;
  for (int y = 0; y < ref.height(); ++y) {
    for (int x = 0; x < ref.width(); ++x) {
      const plat::Color a = ref.pixel(x, y), b = frame.pixel(x, y);
      if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
          std::abs(a.b - b.b) > tolerance || std::abs(a.a - b.a) > tolerance)
        ++bad;
    }
  }
  const double share = double(bad) / (double(ref.width()) * ref.height());
  if (share > max_bad_share) {
    const auto actual = std::filesystem::temp_directory_path() / (name + ".actual.png");
    plat::save_png(frame, actual.string());
    ADD_FAILURE() << name << ": " << bad << " pixels differ (share " << share << "); this frame is at "
                  << actual;
  }
}

}  // namespace golden
