#include "platform/serial_port.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SerialPort, WindowsDeviceNames) {
  const struct {
    const char* given;
    const char* opened;
  } cases[] = {
      {"COM3", "\\\\.\\COM3"},      {"com10", "\\\\.\\COM10"},   {"COM256", "\\\\.\\COM256"},
      {"\\\\.\\COM12", "\\\\.\\COM12"}, {"COM", "COM"},          {"COM0", "COM0"},
      {"COM1x", "COM1x"},           {"COM1234", "COM1234"},      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::windows_device_path(c.given), c.opened) << c.given;
}

TEST(SerialPort, OnlyTheListedSpeeds) {
  for (int b : {9600, 19200, 38400, 57600, 115200}) EXPECT_TRUE(plat::supported_baud(b)) << b;
  for (int b : {0, -9600, 300, 14400, 230400}) EXPECT_FALSE(plat::supported_baud(b)) << b;
}

// A recorded token file is read as it is, to its end, and is not a port.
TEST(SerialPort, ReadsATokenFileToItsEnd) {
  const auto file = std::filesystem::temp_directory_path() / "serial_port_test_tokens.txt";
  std::ofstream(file, std::ios::binary) << "#PWR1\n#ENCR\n";
  std::string err;
  auto link = plat::PanelLink::open(file.string(), 115200, err);
  ASSERT_TRUE(link) << err;
  EXPECT_FALSE(link->is_port());
  std::string got;
  char buf[4];
  for (long n; (n = link->read(buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(got, "#PWR1\n#ENCR\n");
  link.reset();
  std::filesystem::remove(file);

  EXPECT_FALSE(plat::PanelLink::open(file.string(), 115200, err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(plat::PanelLink::open(file.string(), 1200, err));
}

}  // namespace
