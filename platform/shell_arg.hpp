#pragma once
// Command-line values as the programs print them in hints, so that a user can paste them
// into the shell of their system and the program receives each value intact.
#include <string>
#include <string_view>

namespace plat {

// The shell a printed line is pasted into: a POSIX shell, or on Windows cmd.exe and
// PowerShell (Cmd stands for both).
enum class Shell { Posix, Cmd };

#ifdef _WIN32
inline constexpr Shell NATIVE_SHELL = Shell::Cmd;
#else
inline constexpr Shell NATIVE_SHELL = Shell::Posix;
#endif

// Whether shell_arg can write the value so that it arrives as it is through cmd.exe and
// PowerShell alike (Shell::Cmd stands for both here). On Windows a value
// with %, $, `, a double quote, a trailing backslash or a control character cannot be:
// cmd.exe expands %NAME% and PowerShell $name and `x inside double quotes, and the two
// pass a quote or a backslash before the closing quote on differently.
bool pasteable(std::string_view value, Shell shell = NATIVE_SHELL);

// The value as one argument: bare when it holds only characters no shell treats
// specially, else in single quotes (POSIX) or double quotes (Windows, where & | < > ^
// are plain inside them for cmd.exe, and # ; , @ { } for PowerShell). A value that is not
// pasteable still comes back quoted, as close as the shell allows.
std::string shell_arg(std::string_view value, Shell shell = NATIVE_SHELL);

// A value pasted with a pair of single quotes around it (a hint printed for a POSIX shell,
// pasted into cmd.exe, which passes the quotes on) without them; other values unchanged.
std::string strip_pasted_quotes(std::string_view value);

}  // namespace plat
