#pragma once

// The project's version, from project() in CMakeLists.txt (the build passes it in), as
// --version prints it and the Windows programs' version resources carry it.
#ifndef COCKPIT_VERSION
#error "COCKPIT_VERSION is not defined: link the target with platform (or define it as the build does)"
#endif

namespace plat {
inline constexpr const char* VERSION = COCKPIT_VERSION;
}  // namespace plat
