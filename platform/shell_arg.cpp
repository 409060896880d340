#include "platform/shell_arg.hpp"

namespace plat {

namespace shell_text {

bool bare_char(char c, Shell shell) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // "," makes an array in PowerShell and "@" a splat at its start, so Windows keeps fewer.
  const std::string_view plain = shell == Shell::Cmd ? "._-:/\\+" : "._-:+,@%/#=";
  return plain.find(c) != std::string_view::npos;
}

bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// PowerShell takes the typographic quotes U+2018..U+201E for its own quotes too.
bool typographic_quote(std::string_view s) {
  for (size_t p = s.find("\xe2\x80"); p != std::string_view::npos; p = s.find("\xe2\x80", p + 1)) {
    const auto c = p + 2 < s.size() ? static_cast<unsigned char>(s[p + 2]) : 0;
    if (c >= 0x98 && c <= 0x9e) return true;
  }
  return false;
}

bool bare(std::string_view value, Shell shell) {
  bool plain = !value.empty() && value[0] != '#';
  for (const char c : value) plain = plain && bare_char(c, shell);
  return plain;
}

}  // namespace shell_text


bool pasteable(std::string_view value, Shell shell) {
  for (const char c : value)
    if (shell_text::control(c)) return false;
  if (shell == Shell::Posix || shell_text::bare(value, shell)) return true;
  return value.find_first_of("%$`\"") == std::string_view::npos && !shell_text::typographic_quote(value) &&
         (value.empty() || value.back() != '\\');
}

std::string shell_arg(std::string_view value, Shell shell) {
  if (shell_text::bare(value, shell)) return std::string(value);
  std::string out;
  if (shell == Shell::Posix) {
    out = "'";
    for (const char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  // The C runtime's rule for the program's own argument list: a quote inside is written
  // \" and backslashes before a quote are doubled.
  out = "\"";
  size_t slashes = 0;
  for (const char c : value) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

std::string strip_pasted_quotes(std::string_view value) {
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

}  // namespace plat
