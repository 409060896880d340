# CMake generated Testfile for 
# Source directory: /work/wt/win/tests/wine
# Build directory: /work/wt/win/build-windows-unity/tests/wine
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[WindowsZipImports]=] "bash" "/work/wt/win/tests/wine/dll_imports_test.sh" "/usr/bin/x86_64-w64-mingw32-objdump" "/work/wt/win/scripts/package_windows.sh")
set_tests_properties([=[WindowsZipImports]=] PROPERTIES  LABELS "wine" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/wt/win/tests/wine/CMakeLists.txt;5;add_test;/work/wt/win/tests/wine/CMakeLists.txt;0;")
