#pragma once
// The standby instrument inside a host program: the one composition of model, listener,
// knob UI and window, driven by the host's loop (tick mode), by a thread of its own
// (threaded mode) or by the standalone program.
#include <SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/net_address.hpp"
#include "platform/window.hpp"
#include "standby/model/value.hpp"

namespace ostra {

class Ostra;
class UDPSource;
struct KeyAction;

// A serial-line token of a control panel and the command word it stands for; the release
// tokens stand for none.
struct SerialToken {
  std::string_view token;
  std::optional<std::string_view> command;
};

class OstraApp {
 public:
  static const std::array<SerialToken, 8> _CMD_MAP;

  // The command word for one line from the panel (white space around it ignored); nothing
  // for a release token or any other line.
  static std::optional<std::string> parse_arduino(std::string_view line);

  // skip_boot is process-wide: it governs every model made afterwards and every reboot.
  explicit OstraApp(bool windowed = false, bool skip_boot = true, bool listen_udp = true,
                    std::string udp_ip = "127.0.0.1", int udp_port = 49052);
  // Ends a background loop and waits for it, so nothing outlives the object.
  ~OstraApp();
  OstraApp(const OstraApp&) = delete;
  OstraApp& operator=(const OstraApp&) = delete;

  // Senders the listener takes datagrams from (before the window opens); others are
  // dropped unread and counted. Required when udp_ip is beyond the loopback interface:
  // without it the listener is not started.
  void allow_only(plat::AllowList allow);

  // Where the model keeps its unit configuration file (beside the executable unless set).
  // Takes effect for a model made afterwards.
  void set_config_dir(std::filesystem::path dir);
  // Anti-aliased shapes on or off for a model made afterwards, over the unit
  // configuration's "smooth" key (which alone decides while this is not called).
  void set_smooth(bool on);
  // Shows "NO DATA" after so many seconds without flight data; overrides the unit
  // configuration's "stale_after" key (which alone decides while this is not called).
  void set_stale_after(double seconds);

  // --- Tick mode: everything on the host's thread -----------------------------------------
  // Opens the window on the panel (or an ordinary one) and makes the model. False, with a
  // console line, when the window cannot be opened or a display is already open.
  bool init_display();
  // Window events and, when a frame is due, one frame. Never waits. False once the window
  // was closed (or Esc or Q pressed); before init_display it returns the running flag.
  bool tick();

  // --- Both modes --------------------------------------------------------------------------
  // Field values by name (a JSON object), applied at the next frame as one update. False,
  // and nothing merged, for anything but an object.
  bool update(const Value& fields);
  // A knob or button word, handed to the model after the next frame's update. False when
  // the queue is full (the frame loop is not running): 1024 words or 64 KiB.
  bool command(std::string_view cmd);
  // The backlight as a 0-255 duty value for a panel's dimming output; 255 without a model.
  int backlight_pwm() const;

  // --- Threaded mode: window, model and frame loop on a background thread ----------------
  // False when a display is already open or a loop was started before.
  bool start();
  void stop();
  // Waits up to timeout seconds for the background loop; true once it has ended (or when
  // there is none).
  bool join(double timeout = 3.0);

  // --- Inspection --------------------------------------------------------------------------
  bool running() const { return running_; }
  // Whether the window and model were made (they stay until the object goes).
  bool opened() const { return opened_; }
  // Whether the datagram listener runs (false without one and after a failed bind).
  bool listening() const;
  // Frames drawn so far.
  uint64_t frames() const { return frames_; }
  // The model; only on the thread that draws, or after join.
  Ostra* model() { return model_.get(); }

  // --- For a program that is nothing but this instrument ----------------------------------
  // Milliseconds on the clock tick mode paces by (SDL's tick counter unless replaced).
  using Clock = std::function<uint64_t()>;
  void set_clock(Clock clock);

  enum class Keys {
    Queued,      // tick mode: knob and button keys queue commands
    None,        // threaded mode: keys are not handled
    Immediate,   // the standalone program: commands at once, R reboots, B toggles STD
  };
  struct Window {
    plat::WindowKind kind = plat::WindowKind::Normal;
    Keys keys = Keys::Queued;
    bool noboot = false;                  // clears the first model's boot
    std::string listening_line;           // printed once the listener starts
  };
  // Opens the window and makes the canvas, the model and the listener. Call with the
  // display library initialised and the layout set for the panel.
  bool open(const Window& w);
  // Handles every pending window event. A close request, Esc or Q clear the running flag;
  // with queued keys the rest of the events are left for the next call.
  void handle_events();
  // One frame of dt seconds: gathered data into the model, the commands, a pending
  // monitor move (the picker too with immediate keys), drawing and presenting.
  void frame(double dt);
  plat::Window* window() { return window_.get(); }
  void set_running(bool on) { running_ = on; }

 private:
  bool open_tick_window();
  bool listener_allowed() const;
  void background_loop();
  void handle_key(const KeyAction& act);
  void serve_monitors();
  void release_display();

  // Construction
  bool windowed_, listen_udp_;
  std::string udp_ip_;
  int udp_port_;
  plat::AllowList allow_;
  std::filesystem::path config_dir_;
  std::optional<bool> smooth_;
  std::optional<double> stale_after_;

  // Owned by the thread that draws (the host's in tick mode).
  std::unique_ptr<plat::Window> window_;
  std::unique_ptr<plat::Image> canvas_;
  std::unique_ptr<Ostra> model_;
  std::unique_ptr<UDPSource> udp_;
  Window win_;
  bool initialised_ = false;
  uint64_t last_frame_ms_ = 0;
  Clock clock_;

  // Shared with the host's thread.
  mutable std::mutex lock_;
  Value pending_ = Value::object();
  std::vector<std::string> commands_;
  size_t command_bytes_ = 0;   // the text of commands_
  std::atomic<bool> running_{false};
  std::atomic<bool> opened_{false};
  std::atomic<uint64_t> frames_{0};
  std::atomic<int> backlight_{-1};   // the model's backlight in percent; -1 without a model

  std::thread thread_;
  std::mutex done_lock_;
  std::condition_variable done_cv_;
  bool done_ = false;
};

}  // namespace ostra
