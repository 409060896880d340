#pragma once
// The display's own notices (a settings file it could not read, a port it cannot listen on,
// a missing panel), drawn over the frame in
// the range label's style above it, so they are read where the pilot looks for the map.
#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace pelion {

// How long a window opened for want of the panel says so on the screen.
inline constexpr double PANEL_NOTICE_SECONDS = 5.0;

// Characters per notice line on the screen.
inline constexpr size_t NOTICE_CHARS = 52;

// The problems of a settings file as the screen's lines: each wrapped, then the note that
// the defaults are in use and the file is left alone.
std::vector<std::string> notice_lines(const std::vector<std::string>& problems);

// One more notice (the listener's bind failure, the missing panel), wrapped, after the lines.
void add_notice(std::vector<std::string>& lines, const std::string& text);

// The box the lines take: left-aligned with the range label, its bottom above the
// "NO NAVDATA HERE" place; empty for no lines.
plat::Rect notices_box(const std::vector<std::string>& lines, plat::Rect screen_rect, int rose_radius);
void draw_notices(plat::Image& screen, const std::vector<std::string>& lines, plat::Rect screen_rect, int rose_radius);

}  // namespace pelion
