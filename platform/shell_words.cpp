#include "platform/shell_words.hpp"

namespace plat {

namespace {

bool bare(std::string_view word, std::string_view safe_punctuation) {
  if (word.empty()) return false;
  for (const char c : word) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && safe_punctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string posix_word(std::string_view w) {
  if (bare(w, "/._-+=:,@%")) return std::string(w);
  std::string out = "'";
  for (const char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string cmd_word(std::string_view w) {
  // = and , split words only for cmd.exe's own commands, not a program's arguments.
  if (bare(w, "/._-+=:,@\\")) return std::string(w);
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : w) {
    if (c == '"') continue;
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  out.append(backslashes, '\\');
  return out + "\"";
}

}  // namespace

std::string shell_word(std::string_view word, Shell shell) {
  return shell == Shell::Cmd ? cmd_word(word) : posix_word(word);
}

}  // namespace plat
