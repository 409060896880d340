# CMake generated Testfile for 
# Source directory: /work/wt/win/tests/standby
# Build directory: /work/wt/win/build-windows-unity/tests/standby
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[standby_test]=] "/usr/lib/wine/wine64" "/work/wt/win/build-windows-unity/bin/standby_test.exe")
set_tests_properties([=[standby_test]=] PROPERTIES  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy" LABELS "wine" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/win/tests/CMakeLists.txt;34;add_test;/work/wt/win/tests/standby/CMakeLists.txt;2;add_room_test;/work/wt/win/tests/standby/CMakeLists.txt;0;")
add_test([=[CInterface]=] "/usr/lib/wine/wine64" "/work/wt/win/build-windows-unity/bin/c_interface_test.exe")
set_tests_properties([=[CInterface]=] PROPERTIES  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy" _BACKTRACE_TRIPLES "/work/wt/win/tests/standby/CMakeLists.txt;14;add_test;/work/wt/win/tests/standby/CMakeLists.txt;0;")
