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
  std::string id;     // "back", "hdg", "alt", "hsi", "pfd", "crs", "obs", "setup"
  std::string label;
  std::string kind;   // "action", "edit" or "page"
};

struct SetupRow {
  const char* field;   // model field, or nullptr for an action row
  const char* label;
  std::vector<std::string> options;
};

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

  Ostra& m_;
};

}  // namespace ostra
