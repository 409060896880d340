# CMake generated Testfile for 
# Source directory: /work/wt/win/tests
# Build directory: /work/wt/win/build-windows-unity/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("platform")
subdirs("standby")
subdirs("wine")
subdirs("portrait")
subdirs("tools")
