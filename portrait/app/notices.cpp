#include "portrait/app/notices.hpp"

#include <algorithm>

#include "platform/settings_file.hpp"
#include "platform/text.hpp"
#include "platform/text_fit.hpp"
#include "portrait/navmap/nav_map.hpp"

namespace pelion {

namespace {

// The range label's face, at a size that lets a full line fit the screen's width.
const plat::Font& notice_font(plat::Rect screen) { return range_font(std::max(8, screen.w / 36)); }

}  // namespace

std::vector<std::string> notice_lines(const std::vector<std::string>& problems) {
  std::vector<std::string> out;
  for (const auto& p : problems)
    for (auto& l : plat::wrap_words(p, NOTICE_CHARS)) out.push_back(std::move(l));
  if (!problems.empty())
    for (auto& l : plat::wrap_words("Running on defaults for that; the file is left as it is.", NOTICE_CHARS))
      out.push_back(std::move(l));
  return out;
}

void add_notice(std::vector<std::string>& lines, const std::string& text) {
  for (auto& l : plat::wrap_words(text, NOTICE_CHARS)) lines.push_back(std::move(l));
}

plat::Rect notices_box(const std::vector<std::string>& lines, plat::Rect s, int rose_radius) {
  if (lines.empty()) return {};
  const plat::Font& font = notice_font(s);
  const plat::Rect above = no_navdata_box({}, rose_radius, s);
  const int margin = above.x - s.x;
  int w = 0;
  for (const auto& l : lines) w = std::max(w, font.text_width(l));
  w = std::min(w + 8, s.w - 2 * margin);
  const int h = std::min(static_cast<int>(lines.size()) * font.line_height() + 8, above.y - 6 - s.y);
  return {above.x, above.y - 6 - h, w, h};
}

void draw_notices(plat::Image& screen, const std::vector<std::string>& lines, plat::Rect s, int rose_radius) {
  const plat::Rect box = notices_box(lines, s, rose_radius);
  if (box.w <= 8 || box.h <= 8) return;
  const plat::Font& font = notice_font(s);
  screen.rounded_rect(box, 4, {0, 0, 0});
  screen.rounded_rect(box, 4, RANGE_LABEL, 1);
  const plat::Rect inner{box.x + 4, box.y + 4, box.w - 8, box.h - 8};
  screen.push_clip(inner);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = inner.y + static_cast<int>(i) * font.line_height();
    if (y >= inner.bottom()) break;
    plat::draw_text_fit(screen, font, lines[i], RANGE_LABEL, inner.x, y, plat::Anchor::TopLeft,
                        {inner.x, y, inner.w, font.line_height()});
  }
  screen.pop_clip();
}

}  // namespace pelion
