#pragma once
// The standby instrument's model: every value it shows, the filters and timers that
// derive the rest, its unit configuration file, and the drawing of one frame.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/quiet_timer.hpp"
#include "platform/settings_file.hpp"
#include "platform/text.hpp"
#include "standby/model/value.hpp"
#include "standby/monitors/monitor_record.hpp"

namespace ostra {

class OstraUI;

// Module settings. UNIT_ID is set from the command line before the model is made.
inline constexpr const char* START_PAGE = "HSI";
extern bool SKIP_BOOT;                         // the standalone program never boots
inline constexpr double BOOT_SPLASH_SECS = 2.5;
inline constexpr double BOOT_ALIGN_SECS = 6.0;
inline constexpr double IAS_SMOOTH = 6.0;      // per second
inline constexpr double BARO_HPA_PER_IN = 33.863886;
extern std::string UNIT_ID;                    // "A" or "B"
// Bound of every number field without a range of its own (see Ostra::field_range).
inline constexpr double NUMBER_LIMIT = 1e9;
inline constexpr int BACKLIGHT_MIN = 10, BACKLIGHT_MAX = 100;   // percent, the knob's range

// Labelled speeds, in the order they were given (the tapes draw them in that order).
using SpeedMap = std::vector<std::pair<std::string, double>>;

struct BaroDisplay {
  double value;
  std::string unit;
  int decimals;
};

// The unit configuration file of UNIT_ID in dir.
std::filesystem::path unit_config_path(const std::filesystem::path& dir);
// Reads the unit file by the settings files' rule (platform/settings_file): a file that
// does not parse, or a key of the wrong kind, is named on the console once per problem,
// and what could not be read takes its defaults.
plat::SettingsRead read_unit_config(const std::filesystem::path& path);
// The keys read well as a JSON object; null when there is no file.
Value read_config_object(const std::filesystem::path& path);
// Characters per line of the instrument's own notes on the messages page.
inline constexpr size_t MSG_NOTE_CHARS = 44;

class Ostra {
 public:
  // Sets the defaults, builds the fonts (the text library must be initialised), reads the
  // unit configuration file from config_dir and makes the knob UI.
  explicit Ostra(std::filesystem::path config_dir);
  Ostra();  // configuration in the program's settings folder (beside a portable copy)
  // Name of the program's folders under the XDG bases.
  static constexpr const char* PROGRAM = "VantrelOstra";
  // The settings folder for the unit configuration, created when missing.
  static std::filesystem::path unit_config_dir();
  ~Ostra();
  Ostra(const Ostra&) = delete;
  Ostra& operator=(const Ostra&) = delete;

  // One frame's worth of updates: dt in seconds (0 = untimed) and a JSON object from
  // field name to value, applied in member order. The model's own bookkeeping
  // (is_own_bookkeeping) is not taken from outside.
  void update(double dt, const Value& fields);
  void update(double dt) { update(dt, Value::object()); }
  // A hardware control word; trimmed and lower-cased, then given to the knob UI.
  void command(std::string_view cmd);
  // Draws the frame over the canvas's old pixels (a page that covers them all does not
  // clear them first).
  void draw(plat::Image& canvas);
  // Whether the frame shows a page (PFD or HSI, aligning included), which changes with
  // nearly every datagram, rather than a quiet screen (off, waiting, splash).
  bool shows_page() const;
  void rebuild_fonts();
  void reboot();
  BaroDisplay baro_display() const;

  // Sets one field by name. A value of the wrong kind is converted where that is
  // sensible (a number for a flag, an integer for a real) and ignored otherwise. A number
  // field held to its sane range (field_range); one that receives NaN, an infinity, text
  // or a list is marked invalid instead, blank texts ("", "-", "None") included, as the
  // portrait display treats them. Returns whether the field took a value.
  bool set_field(std::string_view name, const Value& v);
  static bool is_field(std::string_view name);
  // Fields that only a flight data source sets: the first update that sets one (or marks
  // one invalid) ends the waiting screen.
  static bool is_flight_data(std::string_view name);
  // The bounds a number field is held to: far beyond any flight, so only nonsense is
  // changed, and small enough that filters and drawing arithmetic stay finite.
  static std::pair<double, double> field_range(std::string_view name);

  // Whether the last value a number field received was unusable; cleared by a valid one.
  bool invalid(std::string_view field) const { return invalid_.find(field) != invalid_.end(); }
  // The pilot set the field on the instrument itself: the value is good again.
  void mark_valid(std::string_view field) {
    if (auto i = invalid_.find(field); i != invalid_.end()) invalid_.erase(i);
  }
  // The attitude as the pages may show it: flagged valid, and both angles usable.
  bool attitude_ok() const { return att_valid && !invalid("pitch") && !invalid("roll"); }
  // An air data value as the readouts may show it: air data valid and the value usable.
  bool air_ok(std::string_view field) const { return air_valid && !invalid(field); }
  // The direction the heading displays turn with (heading or track, by hdg_mode).
  bool direction_ok() const { return !invalid(hdg_mode == "HDG" ? "hdg" : "trk"); }
  // The course the needle and tape mark show: the OBS course when there is one.
  bool course_ok() const { return !invalid(obs ? "obs" : "crs"); }
  // Fields the model keeps for itself; update() leaves them alone (they stay readable).
  static bool is_own_bookkeeping(std::string_view name);

  OstraUI& ui() { return *ui_; }
  const OstraUI& ui() const { return *ui_; }

  std::filesystem::path _config_path() const;
  void _load_config();
  // False when nothing was written: a failed write (said on the console), or a unit file
  // that could not be read whole, which is never saved over.
  bool _save_config();
  void _keep_notes_first();
  // A save for a pilot's change: written at once when it is the first of the frame,
  // else by the next update (or at destruction). A flood of knob words thus writes the
  // file at most once per frame, with the latest values.
  void request_save();

  // --- Flight and air data -----------------------------------------------------------------
  double pitch = 0.0, roll = 0.0, slip = 0.0;
  double ias = 0.0, tas = 0.0;
  double alt = 2500.0, vsi = 0.0;
  double hdg = 0.0, trk = 0.0, gs = 110.0;
  double oat = 15.0;
  double baro = 29.92;   // always inches of mercury
  bool std = false;
  std::optional<double> sel_alt, sel_hdg;
  double turn_rate = 0.0;
  bool alt_alert = false;
  std::optional<double> vs_ref;
  bool att_valid = true, air_valid = true;
  SpeedMap vspeeds{{"VSO", 40}, {"VS", 48}, {"VFE", 85}, {"VNO", 129}, {"VNE", 158}};
  SpeedMap vspeed_bugs{{"R", 55}, {"X", 64}, {"Y", 76}, {"G", 73}};

  // --- Autopilot and flight director ---------------------------------------------------------
  bool ap_on = false, ap_flash = false;
  bool fd_on = false, fd_dual = false;
  double fd_pitch = 0.0, fd_roll = 0.0;
  std::string lat_active, lat_armed, vert_active, vert_armed, vert_ref;
  bool gpss = false;
  bool afcs_demo = true;

  // --- Navigation ----------------------------------------------------------------------------
  std::string nav_src = "GPS1";
  double cdi = 0.0;
  std::optional<double> gsi;
  double crs = 0.0;
  std::optional<double> obs;
  std::optional<double> dist;
  std::string cdi_scale = "ENR";
  std::string brg1 = "None", brg2 = "None";
  std::optional<double> brg1_deg, brg2_deg;

  // --- Power and display state ---------------------------------------------------------------
  bool power = true;
  bool power_on = true;
  bool _manual_off = false;
  bool connected = false;
  std::string page = START_PAGE;
  bool _page_overridden = false;
  int backlight = 100;
  std::string hdg_mode = "HDG";
  std::string baro_units = "IN";
  std::vector<std::string> messages;
  // The instrument's own messages (a unit file it could not read whole), kept at the head
  // of `messages` whatever the bridge sends, so the pilot can read them on the page.
  std::vector<std::string> notes;
  double boot_t = 0.0;
  bool booting;

  // --- Monitor requests and choice -----------------------------------------------------------
  bool mouse_select = false;
  std::optional<MonitorRecord> pending_monitor;
  std::string monitor_pref;
  // Anti-aliased shapes: the unit configuration's "smooth" key (kept as read, so a save
  // writes it back unchanged), and what the drawing uses, which a host or the command
  // line may set over it.
  std::optional<bool> config_smooth;
  bool smooth = false;
  // The optional "NO DATA" flag: the unit configuration's "stale_after" key (kept as read,
  // like "smooth"), and the timer the command line or a host may set over it.
  std::optional<double> config_stale_after;
  plat::QuietTimer quiet;
  // Why the listener cannot receive (a port another program holds), set by the program
  // each frame; shown under "Waiting for connection" while it lasts.
  std::string link_problem;

  // --- Filter state --------------------------------------------------------------------------
  double _ias_prev = 0.0, _alt_prev = 0.0;
  std::optional<double> _ias_smooth;
  double _ias_trend = 0.0, _alt_trend = 0.0;

  // --- Fonts (design sizes in the comments) ---------------------------------------------------
  plat::Font f_micro;     // 6
  plat::Font f_tiny;      // 9
  plat::Font f_small;     // 11
  plat::Font f_hdg;       // 11
  plat::Font f_hdg_tape;  // 9
  plat::Font f_vsi;       // 6
  plat::Font f_med;       // 14
  plat::Font f_big;       // 18
  plat::Font f_box;       // 20
  plat::Font f_drum;      // 16
  plat::Font f_logo;      // 40

  // The first update naming any of these ends the demonstration annunciations.
  static const std::vector<std::string> AFCS_KEYS;
  // Shown by the annunciation bar while afcs_demo is true.
  struct AfcsDemo {
    std::string nav_src, lat_active, lat_armed;
    bool ap_on, fd_on;
    std::string vert_active, vert_armed;
  };
  static const AfcsDemo AFCS_DEMO;

  // --- Drawing (one frame; the pages live in their own files) --------------------------------
  void _draw_waiting(plat::Image& canvas);
  void _draw_splash(plat::Image& canvas);
  void _draw_att_fail(plat::Image& canvas, bool aligning);
  void _draw_no_data(plat::Image& canvas);
  void _draw_backlight_dim(plat::Image& canvas);
  void draw_pfd(plat::Image& canvas);
  void draw_hsi(plat::Image& canvas);

  // --- PFD page elements (standby/pfd, one file per element) ---------------------------------
  void _draw_pfd_page(plat::Image& canvas);
  void _draw_horizon(plat::Image& canvas);
  void _draw_pitch_ladder(plat::Image& canvas);
  void _draw_roll_scale(plat::Image& canvas);
  void _draw_aircraft_symbol(plat::Image& canvas);
  void _draw_fd(plat::Image& canvas);
  void _draw_asi_tape(plat::Image& canvas);
  void _draw_alt_tape(plat::Image& canvas);
  void draw_baro_box(plat::Image& canvas);
  void _draw_vsi(plat::Image& canvas);
  void _draw_sel_alt(plat::Image& canvas);
  void _draw_vsi_pointer(plat::Image& canvas);
  void _draw_vdi(plat::Image& canvas);
  void _draw_cdi(plat::Image& canvas);
  void _draw_ball(plat::Image& canvas);
  void _draw_turn_rate(plat::Image& canvas);
  void _draw_hdg_tape(plat::Image& canvas);
  void _draw_afcs_bar(plat::Image& canvas);
  void _draw_footer(plat::Image& canvas);
  // An annunciation field as the AFCS bar shows it: the demonstration value while
  // afcs_demo is set and the field has one, else the model's own (null for other names).
  Value afcs(std::string_view field) const;
  // --- end of PFD page elements ----------------------------------------------------------------

  // --- HSI page elements (standby/hsi; the rest are free functions there) -------------------
  // Plan-view aircraft silhouette: 39 points as fractions of the half-width (x, across) and
  // half-length (y, nose at -1); the first and last points are the same.
  static const std::vector<plat::PointF> AC_OUTLINE_N;
  // Fills the silhouette centred on (cx, cy), half_w and half_h in design units and not
  // stretched by the rose, then outlines it in black.
  void _draw_aircraft_plan(plat::Image& canvas, double cx, double cy, double half_w, double half_h,
                           plat::Color colour = plat::Color(255, 255, 255)) const;
  // --- end of HSI page elements ---------------------------------------------------------------

 private:
  enum class SetResult { Ignored, Taken, Invalid };
  SetResult apply_field(std::string_view name, const Value& v);
  // Runs the airspeed and altitude filters for a timed update.
  void run_filters(double dt);

  std::set<std::string, std::less<>> invalid_;
  // A filter whose input was invalid starts afresh from the next valid sample.
  bool ias_restart_ = false, alt_restart_ = false;
  bool saved_this_frame_ = false;
  bool save_pending_ = false;
  std::filesystem::path config_dir_;
  std::unique_ptr<OstraUI> ui_;
};

}  // namespace ostra
