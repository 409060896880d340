#pragma once
// The knob and power-button state machine of the standby instrument, and its overlay.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/text.hpp"

namespace ostra {

class Ostra;

enum class UIMode { PAGE, MENU, EDIT, SETUP, SETUP_EDIT, LIGHT, MSG };

struct MenuItem {
  std::string id;     // "back", "hdg", "alt", "hsi", "pfd", "crs", "obs", "msg", "setup"
  std::string label;
  std::string kind;   // "action", "edit" or "page"
};

struct SetupRow {
  const char* field;   // model field, or nullptr for an action row
  const char* label;
  std::vector<std::string> options;
};

// Geometry of the overlay views, in pixels at the current layout.
namespace ui_geom {
inline constexpr double MENU_H = 52, TILE_H = 42, TILE_GAP = 4;
inline constexpr int MSG_VIS = 8;        // messages shown at once
inline constexpr size_t MSG_CHARS = 44;  // characters kept of each message
double tile_width();                     // design units; widens with the design
plat::Rect menu_strip(int canvas_w);
plat::Rect menu_tile(int n, const plat::Rect& strip);
plat::Rect scroll_track(const plat::Rect& strip, int canvas_w);
plat::Rect scroll_thumb(const plat::Rect& track, int scroll, int count);
int setup_first_row(int cursor);         // the first of the five visible setup rows
plat::Rect setup_row(int n, int canvas_w);
plat::Rect backlight_box(int canvas_w, int canvas_h);
int messages_first(int cursor, int count);
// Row k of the messages page, for a font whose line is font_h high; its text is fitted
// to the row's width, since a line of 44 capitals is wider than the canvas.
plat::Rect message_line(int k, int canvas_w, int font_h);
// The first n characters (code points) of UTF-8 text, never splitting one.
std::string first_chars(std::string_view text, size_t n);
}  // namespace ui_geom

class OstraUI {
 public:
  static constexpr int TILE_VIS = 4;
  static constexpr double BACKLIGHT_TIMEOUT = 5.0;
  static const std::vector<SetupRow> SETUP_ROWS;   // the five option/action rows; Back follows
  static constexpr int SETUP_BACK = 5;             // cursor index of the setup page's Back row

  explicit OstraUI(Ostra& model);

  void command(std::string_view word);   // already trimmed and lower-cased
  void update(double dt);
  std::vector<MenuItem> items() const;
  std::string value_of(const MenuItem& item) const;
  std::string _mode_str() const;
  void _report_mode();
  void draw(plat::Image& canvas);        // the overlay of the current state

  // The views draw() chooses from, and the two symbols the views share.
  void _draw_menu(plat::Image& canvas);
  void _draw_setup(plat::Image& canvas);
  void _draw_backlight(plat::Image& canvas);
  void _draw_messages(plat::Image& canvas);
  void _draw_back_arrow(plat::Image& canvas, plat::PointF pos);
  void _draw_thumb(plat::Image& canvas, plat::Rect tile, std::string_view page);

  // Fonts of the model at the moment of drawing.
  const plat::Font& f_micro() const;
  const plat::Font& f_tiny() const;
  const plat::Font& f_small() const;
  const plat::Font& f_med() const;

  UIMode mode = UIMode::PAGE;
  int cursor = 0;
  int scroll = 0;
  std::optional<std::string> edit_id;
  double idle = 0.0;
  std::optional<std::string> _last_mode_str;

  // Where feedback pairs go; the bridge link by default, a recorder in tests.
  std::function<void(std::string_view key, std::string_view value)> feedback;

 private:
  void _turn(int d);
  void _press();
  void _hold();
  void _edit(int d);
  void _step_setup(int d);
  // Clamps cursor and scroll to a menu list of n items; returns the clamped cursor.
  int _limit_menu(int n);
  void _send(std::string_view key, std::string_view value);
  void _draw_tile(plat::Image& canvas, plat::Rect tile, const MenuItem& item, bool editing);
  std::string _setup_value(const SetupRow& row) const;  // the row's field as text

  Ostra& m_;
};

}  // namespace ostra
