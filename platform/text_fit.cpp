#include "platform/text_fit.hpp"

#include <algorithm>
#include <utility>

namespace plat {

namespace {

std::function<void(const FittedText&)>& observer() {
  static std::function<void(const FittedText&)> o;
  return o;
}

bool fits(const Font& f, std::string_view text, int max_w, int max_h) {
  return f.text_width(text) <= max_w && (max_h <= 0 || f.height() <= max_h);
}

}  // namespace

const Font& Font::at_size(int px) const {
  if (px == px_ || px <= 0 || !font_ || source_.empty()) return *this;
  auto it = sizes_.find(px);
  if (it == sizes_.end()) {
    TTF_Font* f = TTF_OpenFont(source_.c_str(), px);
    it = sizes_.emplace(px, f ? std::make_unique<Font>(f, px, source_) : nullptr).first;
  }
  return it->second ? *it->second : *this;
}

int legible_floor(const Font& font) {
  return std::min(font.pixel_size(), std::max(LEGIBLE_MIN_PX, font.pixel_size() / 2));
}

const Font& fit_font(const Font& font, std::string_view text, int max_w, int max_h, int min_px) {
  if (!font.valid() || text.empty() || fits(font, text, max_w, max_h)) return font;
  const int top = font.pixel_size();
  const int floor_px = std::clamp(min_px > 0 ? min_px : legible_floor(font), 1, top);
  // Width grows about linearly with the size; start from that guess and correct it by
  // single steps, since hinting makes it inexact.
  const int w = std::max(1, font.text_width(text));
  int px = std::clamp(static_cast<int>(static_cast<long long>(top) * std::max(0, max_w) / w),
                      floor_px, top - 1);
  if (max_h > 0 && font.height() > 0)
    px = std::clamp(std::min(px, top * max_h / font.height()), floor_px, top - 1);
  while (px > floor_px && !fits(font.at_size(px), text, max_w, max_h)) --px;
  while (px + 1 < top && fits(font.at_size(px + 1), text, max_w, max_h)) ++px;
  return font.at_size(px);
}

Rect draw_text_fit(Image& dst, const Font& font, std::string_view text, Color c, int x, int y,
                   Anchor a, Rect box, bool fit_height, int min_px) {
  const Font& f = fit_font(font, text, box.w, fit_height ? box.h : 0, min_px);
  const Image& img = f.render(text, c);
  const Rect r = anchored_rect(img.width(), img.height(), x, y, a);
  dst.push_clip(box);
  dst.blit(img, r.x, r.y);
  dst.pop_clip();
  if (observer()) observer()({std::string(text), box, r, ink_rect(img, r.x, r.y)});
  return r;
}

std::vector<int> row_shares(const std::vector<int>& widths, int gaps, int avail) {
  long long total = 0;
  for (int w : widths) total += std::max(0, w);
  if (total + gaps <= avail || total == 0) return widths;
  const long long room = std::max(0, avail - gaps);
  std::vector<int> out;
  out.reserve(widths.size());
  for (int w : widths) out.push_back(static_cast<int>(std::max(0, w) * room / total));
  return out;
}

void set_fit_observer(std::function<void(const FittedText&)> o) { observer() = std::move(o); }

Rect ink_rect(const Image& img, int x, int y) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int j = 0; j < img.height(); ++j) {
    for (int i = 0; i < img.width(); ++i) {
      if (img.pixel(i, j).a == 0) continue;
      x0 = std::min(x0, i);
      x1 = std::max(x1, i);
      y0 = std::min(y0, j);
      y1 = std::max(y1, j);
    }
  }
  if (x1 < 0) return {x, y, 0, 0};
  return {x + x0, y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace plat
