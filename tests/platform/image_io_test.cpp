#include "platform/image_io.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace plat {
namespace {

TEST(ImageIo, PngRoundTripKeepsStraightColours) {
  Image img(5, 3);
  img.clear(Color(10, 20, 30));
  img.fill_rect({1, 1, 2, 1}, Color(255, 0, 0));
  img.fill_rect({4, 0, 1, 3}, Color(0, 0, 0, 0));
  img.fill_rect({0, 2, 1, 1}, Color(0, 0, 0, 0));
  img.fill_rect({0, 2, 1, 1}, Color(200, 100, 40, 128));  // translucent survives as straight RGBA

  const auto path = std::filesystem::temp_directory_path() /
                    ("platform_png_" + std::to_string(::getpid()) + ".png");
  std::string err;
  ASSERT_TRUE(save_png(img, path.string(), &err)) << err;
  const Image back = load_png(path.string(), &err);
  std::filesystem::remove(path);
  ASSERT_EQ(back.width(), 5);
  ASSERT_EQ(back.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

TEST(ImageIo, FailuresReportAndReturnEmpty) {
  std::string err;
  EXPECT_TRUE(load_png("/nonexistent/dir/x.png", &err).empty());
  EXPECT_FALSE(err.empty());
  err.clear();
  EXPECT_FALSE(save_png(Image(2, 2), "/nonexistent/dir/x.png", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(save_png(Image(), "/tmp/never.png"));
  err.clear();
  EXPECT_FALSE(save_png(Image(2, 2), "/dev/full", &err));   // a full disk is a failure
  EXPECT_NE(err.find("/dev/full"), std::string::npos) << err;
}

}  // namespace
}  // namespace plat
