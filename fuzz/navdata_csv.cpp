// The nav data reader: the CSV records of a file, then the waypoint loader on the same
// bytes as the airports file and as the navaids file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "portrait/navmap/csv.hpp"
#include "portrait/navmap/navdata.hpp"

namespace {

std::filesystem::path scratch(const char* name) {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fuzz-navdata-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir / name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pelion::CsvReader reader(text);
  if (auto header = reader.next()) {
    pelion::CsvHeader h(*header);
    (void)h.find("ident");
    while (auto row = reader.next()) (void)row->size();
  }
  const auto file = scratch("data.csv");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::cout.setstate(std::ios::badbit);  // the loader's console lines are not the point here
  (void)pelion::load_waypoints(file, scratch("missing.csv"));
  (void)pelion::load_waypoints(scratch("missing.csv"), file);
  std::cout.clear();
  return 0;
}
