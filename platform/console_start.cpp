// Where a program's output goes when it starts, and its last word when it fails unseen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/console.hpp"

#ifdef _WIN32
#include <io.h>

#include "platform/monitors/win32_text.hpp"
#endif

namespace plat {

#ifdef _WIN32
namespace console_start {

// Standard error of a program with nowhere to print: kept (bounded) for the message box.
class HeldText : public std::streambuf {
 public:
  const std::string& text() const { return text_; }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof() && text_.size() < LIMIT) text_ += static_cast<char>(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, std::min<size_t>(static_cast<size_t>(n), LIMIT - std::min(LIMIT, text_.size())));
    return n;
  }

 private:
  static constexpr size_t LIMIT = 4096;
  std::string text_;
};

HeldText* held = nullptr;    // set when neither stream has a destination
UINT restore_output_cp = 0;  // the console's code page before ours, put back at the end

// A file or a pipe the caller gave us (`> log.txt`, `| more`, a test's pipe): kept.
bool redirected(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A character device that is not a console (`> NUL`, a serial port) is the caller's choice too.
bool other_device(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && !GetConsoleMode(h, &mode);
}

void put_back_code_page() {
  if (restore_output_cp != 0) SetConsoleOutputCP(restore_output_cp);
  restore_output_cp = 0;
}

}  // namespace console_start

using namespace console_start;

void open_console() {
  const bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
  // A console program has its console already; a GUI program borrows its prompt's.
  bool console = GetConsoleWindow() != nullptr;
  if (!console && !(out && err)) console = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (console) {
    if (!out && !other_device(STD_OUTPUT_HANDLE) && std::freopen("CONOUT$", "w", stdout))
      SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    if (!err && !other_device(STD_ERROR_HANDLE) && std::freopen("CONOUT$", "w", stderr))
      SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
    // Texts are UTF-8 throughout ("Instrumenté", folder names); the console's own code page
    // would show their bytes as other letters.
    const UINT before = GetConsoleOutputCP();
    if (before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      restore_output_cp = before;
      std::atexit(put_back_code_page);
    }
    std::cout.clear();
    std::cerr.clear();
    return;
  }
  // No console: the one stream that has a destination takes the other's text too.
  if (out && !err) std::cerr.rdbuf(std::cout.rdbuf());
  if (err && !out) std::cout.rdbuf(std::cerr.rdbuf());
  if (!out && !err) {
    held = new HeldText;
    std::cerr.rdbuf(held);
  }
}

int finish_console(int status, std::string_view program) {
  console_flush();
  if (status != 0 && held) {
    std::string text = held->text();
    if (text.empty()) {
      for (const auto& line : unshown_lines()) text += line + "\n";
    }
    if (text.empty()) text = std::string(program) + " stopped with status " + std::to_string(status) + ".";
    MessageBoxW(nullptr, win32::widen(text).c_str(), win32::widen(std::string(program)).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
  put_back_code_page();
  return status;
}

#else

void open_console() {}

int finish_console(int status, std::string_view) {
  console_flush();
  return status;
}

#endif

}  // namespace plat
