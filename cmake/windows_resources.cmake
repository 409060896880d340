# Icon and version information (a VERSIONINFO resource, read by Explorer's Properties and
# the installer) for every program and DLL the Windows download ships, compiled by windres
# (enabled in windows_libraries.cmake).

# windows_resources(TARGET DESCRIPTION): the resource script of one target, from the one
# template and the project's version.
function(windows_resources target description)
  get_target_property(type ${target} TYPE)
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set(RC_FILETYPE VFT_DLL)
    set(RC_FILENAME ${output}.dll)
  else()
    set(RC_FILETYPE VFT_APP)
    set(RC_FILENAME ${output}.exe)
  endif()
  set(RC_NAME ${output})
  set(RC_DESCRIPTION "${description}")
  set(RC_COMPANY "The cockpit instruments developers")
  set(RC_ICON "${PROJECT_SOURCE_DIR}/packaging/windows/cockpit-instruments.ico")
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The icon is not seen by CMake's dependency scan of the script.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${RC_ICON})
endfunction()

windows_resources(VantrelOstra "VantrelOstra standby instrument")
windows_resources(PelionPFD "PelionPFD portrait primary flight display")
windows_resources(sim-bridge "sim-bridge: feeds the instruments from a simulator")
windows_resources(ostra-serial-host "ostra-serial-host: the standby instrument driven over a COM port")
windows_resources(vantrel_ostra_shared "VantrelOstra standby instrument library")
