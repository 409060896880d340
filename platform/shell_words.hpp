#pragma once
// Command lines printed for a person to paste, quoted for the shell they will paste into:
// a POSIX shell, or cmd.exe on Windows.
#include <string>
#include <string_view>

namespace plat {

enum class Shell { Posix, Cmd };

#ifdef _WIN32
inline constexpr Shell NATIVE_SHELL = Shell::Cmd;
#else
inline constexpr Shell NATIVE_SHELL = Shell::Posix;
#endif

// The word as the shell passes it to a program, quoted only when it must be:
// - Posix: single quotes (a quote inside as '\'').
// - Cmd: double quotes, inside which cmd.exe takes & | < > ^ ( ) as they are, with the
//   backslashes before the closing quote doubled, as the program's own argument parsing
//   (CommandLineToArgvW) wants. Windows names cannot hold a double quote, and one would
//   end cmd.exe's quoting early: such a character is left out.
std::string shell_word(std::string_view word, Shell shell = NATIVE_SHELL);

}  // namespace plat
