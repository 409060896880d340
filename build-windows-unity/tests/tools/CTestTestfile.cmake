# CMake generated Testfile for 
# Source directory: /work/wt/win/tests/tools
# Build directory: /work/wt/win/build-windows-unity/tests/tools
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tools_test]=] "/usr/lib/wine/wine64" "/work/wt/win/build-windows-unity/bin/tools_test.exe")
set_tests_properties([=[tools_test]=] PROPERTIES  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy" LABELS "wine" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/win/tests/CMakeLists.txt;34;add_test;/work/wt/win/tests/tools/CMakeLists.txt;2;add_room_test;/work/wt/win/tests/tools/CMakeLists.txt;0;")
