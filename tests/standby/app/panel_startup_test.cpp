// The panel steps around the frame loop: which identification is looked for, the first-run
// save, and moves of the window by a pending monitor or the picker.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/monitors/monitors.hpp"
#include "platform/window.hpp"
#include "standby/layout/layout.hpp"
#include "standby/app/panel_startup.hpp"
#include "support/model_fixture.hpp"
#include "support/console_capture.hpp"

namespace ostra {
namespace {

using testing::ModelTest;

class PanelStartup : public ModelTest {};

// SDL's offscreen driver lists one display and no RandR outputs: the lookup finds it by
// the size rule when the panel has its size.
TEST_F(PanelStartup, IdentificationOrderAndFirstRunSave) {
  const auto displays = plat::generic_displays();
  ASSERT_FALSE(displays.empty());
  set_panel_size(displays[0].w, displays[0].h);

  ::testing::internal::CaptureStdout();
  const PanelLookup first = find_unit_panel({std::nullopt, true, false, dir_});
  std::string out = test_support::captured_console();
  EXPECT_EQ(out, "[Ostra] Unit A - looking for monitor 'OSY0001'\n");   // windowed: nothing else
  ASSERT_TRUE(first.monitor);
  EXPECT_FALSE(first.placed);
  EXPECT_FALSE(first.config_found);

  ::testing::internal::CaptureStdout();
  save_first_run_monitor(m(), first);
  const std::string id = "ADAPTER:" + displays[0].adapter;
  EXPECT_EQ(test_support::captured_console(), "[Ostra] First run - saved monitor '" + id + "' to config\n");
  EXPECT_EQ(saved_monitor(dir_), id);

  // Now the file exists: its monitor is looked for, --monitor wins over it, and no
  // second save happens.
  ::testing::internal::CaptureStdout();
  const PanelLookup second = find_unit_panel({std::nullopt, true, false, dir_});
  find_unit_panel({std::string("PNL-7"), true, false, dir_});
  out = test_support::captured_console();
  EXPECT_EQ(out, "[Ostra] Unit A - looking for monitor '" + id + "'\n[Ostra] Unit A - looking for monitor 'PNL-7'\n");
  EXPECT_TRUE(second.config_found);
  m().monitor_pref = "unchanged";
  save_first_run_monitor(m(), second);
  EXPECT_EQ(saved_monitor(dir_), id);

  // A file that cannot be read is the user's to mend: it is no first run, so no save
  // replaces it; its monitor reads as none.
  std::ofstream(config_file()) << "[not, an object";
  const PanelLookup typo = find_unit_panel({std::nullopt, true, false, dir_});
  EXPECT_TRUE(typo.config_found);
  save_first_run_monitor(m(), typo);
  EXPECT_EQ(saved_monitor(dir_), "");
  std::ifstream in(config_file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[not, an object");
}

class PanelMoves : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_panel_size(480, 320);
    plat::WindowOptions wo;
    wo.title = "VantrelOstra";
    wo.w = 480;
    wo.h = 320;
    wo.kind = plat::WindowKind::Borderless;
    window_ = std::make_unique<plat::Window>(wo);
    ASSERT_TRUE(window_->ok()) << window_->error();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    target_.adapter = "\\\\.\\DISPLAY2";
    target_.serial = "PNL-0042";
    target_.x = 1920;
    target_.y = 0;
    target_.w = 800;
    target_.h = 600;
  }
  void TearDown() override {
    window_.reset();
    ModelTest::TearDown();
  }
  std::pair<int, int> window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdl(), &w, &h);
    return {w, h};
  }

  std::unique_ptr<plat::Window> window_;
  plat::Image canvas_{OSTRA_W, OSTRA_H};
  MonitorRecord target_;
};

TEST_F(PanelMoves, PendingMonitorMovesWindowLayoutAndCanvas) {
  PanelWindow pw{*window_, plat::WindowKind::Borderless, canvas_};
  m().pending_monitor = target_;
  ::testing::internal::CaptureStdout();
  serve_monitor_requests(m(), pw, {}, [this] { return std::vector<MonitorRecord>{target_}; });
  const std::string out = test_support::captured_console();
  EXPECT_FALSE(m().pending_monitor);
  EXPECT_EQ(PANEL_W, 800);
  EXPECT_EQ(canvas_.width(), OSTRA_W);
  EXPECT_EQ(canvas_.height(), OSTRA_H);
  EXPECT_EQ(window_size(), std::make_pair(800, 600));
  EXPECT_NE(out.find("[Ostra] moved to \\\\.\\DISPLAY2 at 1920,0 (800x600)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("MONITOR=DISPLAY2 800x600;"), std::string::npos) << out;
}

// A move can be asked for by datagram: it lands wholly on an attached monitor, no larger
// than that monitor, or is refused with one line and the window stays as it was.
TEST_F(PanelMoves, RequestedMoveLandsOnAnAttachedMonitorOrIsRefused) {
  MonitorRecord left;
  left.adapter = "LEFT";
  left.w = 1920;
  left.h = 1080;
  const std::vector<MonitorRecord> attached = {left, target_};
  struct Case {
    const char* name;
    int x, y, w, h;
    std::optional<std::array<int, 4>> placed;   // x, y, w, h; nothing: refused
  };
  const Case cases[] = {
      {"wild geometry", 2000000000, -2000000000, 0, -7, std::nullopt},
      {"beside every monitor", 2720, 0, 480, 320, std::nullopt},
      {"huge window on a small panel", 1920, 0, 8192, 8192, std::array{1920, 0, 800, 600}},
      {"fits", 100, 100, 480, 320, std::array{100, 100, 480, 320}},
      {"hangs over the edge", 1900, 1000, 480, 320, std::array{1440, 760, 480, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_panel_size(480, 320);
    PanelWindow pw{*window_, plat::WindowKind::Borderless, canvas_};
    MonitorRecord req;
    req.adapter = "REQ";
    req.x = c.x, req.y = c.y, req.w = c.w, req.h = c.h;
    m().pending_monitor = req;
    ::testing::internal::CaptureStdout();
    serve_monitor_requests(m(), pw, {}, [&] { return attached; });
    const std::string out = test_support::captured_console();
    EXPECT_FALSE(m().pending_monitor);
    if (!c.placed) {
      EXPECT_EQ(out.rfind("[Ostra] move request refused: ", 0), 0u) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      EXPECT_EQ(PANEL_W, 480);
      continue;
    }
    const auto [x, y, w, h] = *c.placed;
    EXPECT_NE(out.find("[Ostra] moved to REQ at " + std::to_string(x) + "," + std::to_string(y) + " (" +
                       std::to_string(w) + "x" + std::to_string(h) + ")"),
              std::string::npos)
        << out;
    EXPECT_EQ(window_size(), std::make_pair(w, h));
  }
}

TEST_F(PanelMoves, PickerChoiceIsMovedToAndSaved) {
  PanelWindow pw{*window_, plat::WindowKind::Borderless, canvas_};
  MonitorRecord first = target_;
  first.adapter = "\\\\.\\DISPLAY1";
  first.serial.clear();
  first.instance = "5&1a&0&UID1";
  const std::vector<MonitorRecord> attached = {first, target_};
  m().mouse_select = true;
  std::vector<std::string> words = {"encoderright", "encoderpress"};
  ::testing::internal::CaptureStdout();
  serve_monitor_requests(m(), pw, [&] { return std::exchange(words, {}); }, [&] { return attached; });
  test_support::captured_console();
  EXPECT_FALSE(m().mouse_select);
  EXPECT_EQ(m().monitor_pref, "PNL-0042");
  EXPECT_EQ(saved_monitor(dir_), "PNL-0042");
  EXPECT_EQ(PANEL_W, 800);
  EXPECT_EQ(canvas_.width(), OSTRA_W);
}

TEST_F(PanelMoves, CancelledPickPutsTheWindowBack) {
  PanelWindow pw{*window_, plat::WindowKind::Borderless, canvas_};
  m().mouse_select = true;
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  serve_monitor_requests(m(), pw, {}, [&] { return std::vector<MonitorRecord>{target_}; });
  EXPECT_EQ(window_size(), std::make_pair(480, 320));
  EXPECT_EQ(PANEL_W, 480);
  EXPECT_EQ(m().monitor_pref, "");
  EXPECT_FALSE(std::filesystem::exists(config_file()));
}

}  // namespace
}  // namespace ostra
