// One datagram through the standby listener's path into the model, then a frame drawn
// off-screen on the canvas every earlier input drew on, as the program keeps it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text.hpp"
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"
#include "standby/link/udp_source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool text_ok = plat::init_text();
  static std::unique_ptr<ostra::Ostra> model = [] {
    // Knob words may save the configuration: keep it out of the build folder.
    auto dir = std::filesystem::temp_directory_path() / ("fuzz-standby-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto m = std::make_unique<ostra::Ostra>(dir);
    m->booting = false;
    return m;
  }();
  static plat::Image canvas(ostra::OSTRA_W, ostra::OSTRA_H);
  if (!text_ok) return 0;
  ostra::UDPSource src;
  src.merge(ostra::parse_datagram(std::string_view(reinterpret_cast<const char*>(data), size)));
  ostra::Value fields = src.take();
  ostra::Value cmds = ostra::Value::array();
  if (auto it = fields.find("_cmds"); it != fields.end()) {
    cmds = std::move(*it);
    fields.erase("_cmds");
  }
  std::cout.setstate(std::ios::badbit);
  model->update(1.0 / 30, fields);
  for (const auto& c : cmds)
    if (c.is_string()) model->command(c.get<std::string>());
  model->draw(canvas);
  std::cout.clear();
  if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS) __builtin_trap();
  return 0;
}
