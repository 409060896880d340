#include "standby/app/ostra_app.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/console.hpp"
#include "platform/sender_filter.hpp"
#include "platform/text.hpp"
#include "platform/udp.hpp"
#include "standby/app/app.hpp"
#include "standby/app/panel_startup.hpp"
#include "standby/layout/layout.hpp"
#include "standby/link/feedback.hpp"
#include "standby/link/udp_source.hpp"
#include "standby/model/ostra.hpp"
#include "standby/monitors/monitor_text.hpp"

namespace ostra {

namespace {

// A host that queues words while no frame loop runs must not grow without bound, in words
// or in bytes; a panel sends a handful of short words per second.
constexpr size_t COMMAND_QUEUE_LIMIT = 1024;
constexpr size_t COMMAND_QUEUE_BYTES = 64 * 1024;

// The words of a gathered datagram map, which it no longer holds afterwards.
std::vector<std::string> take_words(Value& data) {
  std::vector<std::string> words;
  if (auto it = data.find("_cmds"); it != data.end()) {
    if (it->is_array()) {
      for (const auto& c : *it) {
        if (c.is_string()) words.push_back(c.get<std::string>());
      }
    }
    data.erase(it);
  }
  return words;
}

}  // namespace

const std::array<SerialToken, 8> OstraApp::_CMD_MAP = {{
    {"#ENCL", "encoderleft"},
    {"#ENCR", "encoderright"},
    {"#ENCP1", "encoderpress"},
    {"#ENCH", "encoderhold"},
    {"#PWR1", "powerbutton"},
    {"#PWRH", "powerhold"},
    {"#ENCP0", std::nullopt},
    {"#PWR0", std::nullopt},
}};

std::optional<std::string> OstraApp::parse_arduino(std::string_view line) {
  const auto b = line.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return std::nullopt;
  const auto e = line.find_last_not_of(" \t\r\n\f\v");
  const std::string_view token = line.substr(b, e + 1 - b);
  for (const auto& t : _CMD_MAP) {
    if (t.token == token) return t.command ? std::optional<std::string>(*t.command) : std::nullopt;
  }
  return std::nullopt;
}

OstraApp::OstraApp(bool windowed, bool skip_boot, bool listen_udp, std::string udp_ip, int udp_port)
    : windowed_(windowed), listen_udp_(listen_udp), udp_ip_(std::move(udp_ip)), udp_port_(udp_port) {
  SKIP_BOOT = skip_boot;
}

OstraApp::~OstraApp() {
  stop();
  if (thread_.joinable()) thread_.join();
  if (udp_) udp_->stop();
}

void OstraApp::allow_only(plat::AllowList allow) { allow_ = std::move(allow); }

bool OstraApp::listener_allowed() const {
  // Only an address is taken; anything else fails at the bind instead.
  const auto ip = plat::parse_ipv4(udp_ip_.empty() ? "0.0.0.0" : udp_ip_);
  if (!ip) return true;
  const auto why = plat::listen_refusal({*ip, allow_}, "allow_only");
  if (why) plat::console_line("[Ostra] UDP: " + *why);
  return !why;
}

void OstraApp::set_config_dir(std::filesystem::path dir) { config_dir_ = std::move(dir); }

void OstraApp::set_smooth(bool on) { smooth_ = on; }
void OstraApp::set_stale_after(double seconds) { stale_after_ = seconds; }

void OstraApp::set_clock(Clock clock) { clock_ = std::move(clock); }

// --- Window, model and listener ---------------------------------------------------------------

bool OstraApp::open(const Window& w) {
  win_ = w;
  plat::WindowOptions wo;
  wo.title = "VantrelOstra";
  wo.w = PANEL_W;
  wo.h = PANEL_H;
  wo.kind = w.kind;
  wo.hide_cursor = true;
  auto window = std::make_unique<plat::Window>(wo);
  if (!window->ok()) {
    plat::console_line("[Ostra] window failed: " + window->error());
    return false;
  }
  if (w.kind == plat::WindowKind::Fullscreen) set_panel_size(window->width(), window->height());
  // An ordinary window opens centred, under the portrait display's window or with its title
  // bar off a framed desktop: it goes to this unit's own place, frame and all on the screen,
  // unless a position was asked for. A size the desktop cannot hold comes back in a resize.
  if (w.kind == plat::WindowKind::Normal && !plat::window_pos_hint()) {
    const auto place = UNIT_ID == "B" ? plat::DeskPlace::StandbyB : plat::DeskPlace::StandbyA;
    plat::console_line("[Ostra] Window " + plat::desk_text(window->place_on_desk({PANEL_W, PANEL_H}, place)));
  }
  window_ = std::move(window);
  canvas_ = std::make_unique<plat::Image>(OSTRA_W, OSTRA_H);
  auto model = config_dir_.empty() ? std::make_unique<Ostra>() : std::make_unique<Ostra>(config_dir_);
  if (w.noboot) model->booting = false;
  if (smooth_) model->smooth = *smooth_;
  if (stale_after_) model->quiet.set_limit(stale_after_);
  backlight_ = model->backlight;
  model_ = std::move(model);
  opened_ = true;
  if (listen_udp_ && listener_allowed()) {
    udp_ = std::make_unique<UDPSource>(udp_ip_, udp_port_);
    udp_->allow_only(allow_);
    // Said only once the port is bound, so a bridge that waits for this line loses nothing.
    udp_->start(w.listening_line);
  }
  return true;
}

void OstraApp::release_display() {
  if (udp_) udp_->stop();
  window_.reset();
}

// --- Events and frames ------------------------------------------------------------------------

void OstraApp::handle_events() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) {
      running_ = false;
      if (win_.keys == Keys::Queued) return;
    } else if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_RESIZED ||
                                              ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      int w = ev.window.data1, h = ev.window.data2;
      if (w <= 0 || h <= 0) {
        w = window_->width();
        h = window_->height();
      }
      if (w != PANEL_W || h != PANEL_H) {
        set_panel_size(w, h);
        *canvas_ = plat::Image(OSTRA_W, OSTRA_H);
        model_->rebuild_fonts();
      }
    } else if (ev.type == SDL_KEYDOWN && win_.keys != Keys::None) {
      if (const auto act = key_press(ev.key)) handle_key(*act);
      if (!running_ && win_.keys == Keys::Queued) return;
    }
  }
}

void OstraApp::handle_key(const KeyAction& act) {
  if (act.kind == KeyAction::Quit) {
    running_ = false;
  } else if (win_.keys == Keys::Queued) {
    if (act.kind == KeyAction::Command) command(act.command);
  } else if (act.kind == KeyAction::Command) {
    model_->command(act.command);
  } else if (act.kind == KeyAction::Reboot) {
    model_->reboot();
  } else if (act.kind == KeyAction::ToggleStd) {
    model_->std = !model_->std;
  }
}

void OstraApp::frame(double dt) {
  Value fields = Value::object();
  std::vector<std::string> queued, datagram_words;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (udp_) {
      Value gathered = udp_->take();
      datagram_words = take_words(gathered);
      if (gathered.is_object()) {
        for (auto& [name, value] : gathered.items()) pending_[name] = std::move(value);
      }
    }
    fields.swap(pending_);
    queued.swap(commands_);
    command_bytes_ = 0;
  }
  // Datagram words are executed as the standalone program does, and like there they are
  // no data: a datagram of words alone leaves the waiting screen up.
  model_->update(dt, fields);
  if (udp_) model_->link_problem = udp_->bind_problem();
  for (const auto& c : queued) model_->command(c);
  for (const auto& c : datagram_words) model_->command(c);
  serve_monitors();
  // A page changes with nearly every datagram: drawn unscaled, it goes straight into the
  // window's own pixels, which spares a frame-sized compare and copy. The quiet screens
  // go through the canvas, whose present sends only the rows that changed.
  plat::Image& target = model_->shows_page() && DRAW_W == OSTRA_W
                            ? window_->canvas(OSTRA_W, OSTRA_H, OSTRA_X, OSTRA_Y)
                            : *canvas_;
  model_->draw(target);
  window_->present(target, OSTRA_X, OSTRA_Y, DRAW_W, OSTRA_H);
  backlight_ = model_->backlight;
  ++frames_;
}

void OstraApp::serve_monitors() {
  if (win_.keys == Keys::Immediate) {
    // The standalone program also runs the picker, with the listener's words as the knob.
    // Only the knob is the picker's: the fields of the same datagrams go on into the model,
    // as values a bridge sends once (a bearing source, messages) would be lost for good.
    PanelWindow pw{*window_, win_.kind, *canvas_};
    UDPSource* udp = udp_.get();
    Ostra* model = model_.get();
    serve_monitor_requests(*model_, pw, [udp, model] {
      if (!udp) return std::vector<std::string>{};
      Value data = udp->take();
      std::vector<std::string> words = take_words(data);
      if (data.is_object() && !data.empty()) model->update(0.0, data);
      return words;
    });
    return;
  }
  // A host's loop must not stand still for a picker; a pending move is quick.
  if (!model_->pending_monitor) return;
  PanelWindow pw{*window_, win_.kind, *canvas_};
  serve_pending_move(*model_, pw, plat::enum_monitors);
}

// --- Tick mode --------------------------------------------------------------------------------

bool OstraApp::open_tick_window() {
  // The display before the monitor listing, whose own X connection would otherwise be a
  // fresh server's only client (see run_app).
  if (!plat::init_video()) {
    plat::console_line(std::string("[Ostra] display init failed: ") + SDL_GetError());
    return false;
  }
  const auto panel = find_panel_monitor(MONITOR_ID);
  if (panel && !windowed_) {
    plat::hint_window_pos(panel->x, panel->y);
    set_panel_size(panel->w, panel->h);
    plat::console_line("[Ostra] Panel " + panel->hw_id + " at " + std::to_string(panel->x) + "," +
                       std::to_string(panel->y) + " (" + std::to_string(panel->w) + "x" + std::to_string(panel->h) + ")");
    send_report(monitor_report(*panel));
  } else if (windowed_) {
    plat::console_line("[Ostra] Running windowed " + std::to_string(PANEL_W) + "x" + std::to_string(PANEL_H));
  } else {
    // Not what the host asked for: say why, and what would find the panel.
    const std::string size = std::to_string(PANEL_W) + "x" + std::to_string(PANEL_H);
    plat::console_line("[Ostra] No panel monitor " + std::string(MONITOR_ID) + " nor any " + size +
                       " one attached: a borderless " + size +
                       " window opens where the system puts it; attach the panel, or ask for an ordinary "
                       "window (--windowed) to skip the search");
  }
  plat::init_text();
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  Window w;
  // A missing panel is no error: the window is borderless unless an ordinary one was asked for.
  w.kind = windowed_ ? plat::WindowKind::Normal : plat::WindowKind::Borderless;
  w.keys = Keys::Queued;
  if (listen_udp_) w.listening_line = "[Ostra] UDP listening on " + udp_ip_ + ":" + std::to_string(udp_port_);
  return open(w);
}

bool OstraApp::init_display() {
  if (opened_ || thread_.joinable()) return false;
  if (!open_tick_window()) return false;
  initialised_ = true;
  running_ = true;
  return true;
}

bool OstraApp::tick() {
  if (!initialised_ || !window_ || !running_) return running_;
  handle_events();
  if (!running_) return false;
  const uint64_t now = clock_ ? clock_() : SDL_GetTicks64();
  const double dt = static_cast<double>(now - std::min(now, last_frame_ms_)) / 1000.0;
  if (dt < 1.0 / 30.0) return true;
  last_frame_ms_ = now;
  frame(dt);
  return true;
}

bool OstraApp::listening() const { return udp_ && udp_->listening(); }

// --- Host calls -------------------------------------------------------------------------------

bool OstraApp::update(const Value& fields) {
  if (!fields.is_object()) return false;
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& [name, value] : fields.items()) pending_[name] = value;
  return true;
}

bool OstraApp::command(std::string_view cmd) {
  std::lock_guard<std::mutex> g(lock_);
  if (commands_.size() >= COMMAND_QUEUE_LIMIT || cmd.size() > COMMAND_QUEUE_BYTES - command_bytes_) return false;
  commands_.emplace_back(cmd);
  command_bytes_ += cmd.size();
  return true;
}

int OstraApp::backlight_pwm() const {
  const int percent = backlight_;
  if (percent < 0) return 255;
  // Ties to even; in double precision 50 % x 2.55 lies just below 127.5 anyway.
  return static_cast<int>(std::clamp(std::nearbyint(percent * 2.55), 0.0, 255.0));
}

// --- Threaded mode ----------------------------------------------------------------------------

bool OstraApp::start() {
  if (opened_ || thread_.joinable()) return false;
  running_ = true;
  {
    std::lock_guard<std::mutex> g(done_lock_);
    done_ = false;
  }
  thread_ = std::thread([this] { background_loop(); });
  return true;
}

void OstraApp::stop() { running_ = false; }

bool OstraApp::join(double timeout) {
  if (!thread_.joinable()) return true;
  const double secs = std::isfinite(timeout) ? std::clamp(timeout, 0.0, 1e6) : 1e6;
  std::unique_lock<std::mutex> g(done_lock_);
  if (!done_cv_.wait_for(g, std::chrono::duration<double>(secs), [this] { return done_; })) return false;
  g.unlock();
  thread_.join();
  return true;
}

void OstraApp::background_loop() {
  // Nothing may escape the thread: a failure ends the loop as a closed window would.
  try {
    const bool had_video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // The display before the monitor listing (see run_app).
    if (plat::init_video() && plat::init_text()) {
      if (!windowed_) {
        if (const auto panel = find_panel_monitor(MONITOR_ID)) {
          plat::hint_window_pos(panel->x, panel->y);
          set_panel_size(panel->w, panel->h);
        }
      }
      Window w;
      w.kind = windowed_ ? plat::WindowKind::Normal : plat::WindowKind::Borderless;
      w.keys = Keys::None;
      if (open(w)) {
        plat::FramePacer pacer(30);
        while (running_) {
          const double dt = pacer.wait();
          handle_events();
          frame(dt);
        }
      }
      release_display();
      if (!had_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else {
      plat::console_line(std::string("[Ostra] display init failed: ") + SDL_GetError());
    }
  } catch (const std::exception& e) {
    plat::console_line(std::string("[Ostra] frame loop ended: ") + e.what());
  }
  running_ = false;
  std::lock_guard<std::mutex> g(done_lock_);
  done_ = true;
  done_cv_.notify_all();
}

}  // namespace ostra
