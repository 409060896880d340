# The Windows build's libraries, as the same PkgConfig:: targets the Linux build gets from
# pkg_check_modules, but from the static archives in the deps prefix (their private
# dependencies included).
#
# SDL_MAIN_HANDLED: every program keeps its own main(), also the two built for the GUI
# subsystem (mingw-w64's start-up calls main() there too); SDL2main's WinMain would only
# convert the arguments, which the UTF-8 manifest already gives main() as UTF-8.

function(windows_static_package name module)
  pkg_check_modules(${name} REQUIRED QUIET ${module})
  set(flags ${${name}_STATIC_LDFLAGS})
  list(FILTER flags EXCLUDE REGEX "^(-mwindows|-lSDL2main|-lmingw32|-Wl,--dynamicbase|-Wl,--nxcompat|-Wl,--high-entropy-va)$")
  set(cflags ${${name}_STATIC_CFLAGS_OTHER})
  list(FILTER cflags EXCLUDE REGEX "^-Dmain=SDL_main$")
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_STATIC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${cflags}"
    INTERFACE_LINK_LIBRARIES "${flags}")
endfunction()

windows_static_package(SDL2 sdl2)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
windows_static_package(SDL2_TTF SDL2_ttf)
windows_static_package(SDL2_IMAGE SDL2_image)
windows_static_package(CAIRO cairo)
set_property(TARGET PkgConfig::CAIRO APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CAIRO_WIN32_STATIC_BUILD)
windows_static_package(CURL libcurl)
set_property(TARGET PkgConfig::CURL APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)

# Fonts come from the system's font folder and registry, not fontconfig.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)

# Winsock 2 for the UDP links; the font registry and shell folders.
add_library(windows_system_libraries INTERFACE)
target_link_libraries(windows_system_libraries INTERFACE ws2_32 advapi32 shell32)
# The programs' manifest: UTF-8 as the process code page (Windows 10 1903 and later), so
# argv, the narrow Win32 calls and the C library's file names carry UTF-8 as on Linux.
enable_language(RC)
set(WINDOWS_MANIFEST_RC ${CMAKE_BINARY_DIR}/windows_manifest.rc)
file(WRITE ${WINDOWS_MANIFEST_RC} "1 24 \"${CMAKE_CURRENT_LIST_DIR}/windows/utf8.manifest\"\n")

# The fallback faces beside the executables (fonts\), as the zip ships them.
set(WINDOWS_FALLBACK_FONTS
  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf
  /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fonts)
foreach(font IN LISTS WINDOWS_FALLBACK_FONTS)
  if(EXISTS ${font})
    file(COPY ${font} DESTINATION ${CMAKE_BINARY_DIR}/bin/fonts)
  else()
    message(WARNING "${font} not found (Debian's fonts-liberation and fonts-liberation2)")
  endif()
endforeach()

# M_PI and friends: strict C++20 on mingw-w64 hides them unless asked for. windows.h without
# its old winsock.h, so a unity source may include it before winsock2.h.
add_compile_definitions(_USE_MATH_DEFINES WIN32_LEAN_AND_MEAN)

# GCC 12 with mingw-w64's libstdc++ warns -Warray-bounds and -Wstringop-overflow deep inside
# std::string's move for `std::string(text) + "more"` at -O2, false positives of its
# optimiser like -Wrestrict's in the top-level file; the Linux builds keep the warnings.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds> $<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overflow>)
