#pragma once
// Whether a test of the Windows build runs under Wine rather than on Windows itself. Only for
// the few cases where Wine's emulation differs from Windows in a way the test would
// otherwise blame on us.

namespace test_support {

#ifdef _WIN32
bool under_wine();   // tests/support/wine.cpp
#else
inline bool under_wine() { return false; }
#endif

}  // namespace test_support
