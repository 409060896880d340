# CMake generated Testfile for 
# Source directory: /work/wt/win/tests/portrait
# Build directory: /work/wt/win/build-windows-unity/tests/portrait
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[portrait_test]=] "/usr/lib/wine/wine64" "/work/wt/win/build-windows-unity/bin/portrait_test.exe")
set_tests_properties([=[portrait_test]=] PROPERTIES  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy" LABELS "wine" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/win/tests/CMakeLists.txt;34;add_test;/work/wt/win/tests/portrait/CMakeLists.txt;3;add_room_test;/work/wt/win/tests/portrait/CMakeLists.txt;0;")
