#pragma once

// The project's version, from project() in CMakeLists.txt (the build passes it in), as
// --version prints it and the Windows programs' version resources carry it.
#ifndef COCKPIT_VERSION
#define COCKPIT_VERSION "0.0.0"
#endif

namespace plat {
inline constexpr const char* VERSION = COCKPIT_VERSION;
}  // namespace plat
