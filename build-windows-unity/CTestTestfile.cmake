# CMake generated Testfile for 
# Source directory: /work/wt/win
# Build directory: /work/wt/win/build-windows-unity
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("platform")
subdirs("standby")
subdirs("portrait")
subdirs("tools")
subdirs("packaging")
subdirs("tests")
