// The standby unit configuration file: any bytes in it, read at start by the model.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "standby/model/ostra.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fuzz-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  {
    std::ofstream out(dir / ("VantrelOstra_" + ostra::UNIT_ID + ".json"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::cout.setstate(std::ios::badbit);
  ostra::Ostra model(dir);
  std::cout.clear();
  return 0;
}
