# find_package(Rivudazu) from an installed Rivudazu SDK.
#
#   find_package(Rivudazu REQUIRED)
#   target_link_libraries(myhost PRIVATE Rivudazu::Rivudazu)
#   target_link_libraries(myhost_test PRIVATE Rivudazu::Rivudazu Rivudazu::TestDevices)
#
# Links through the MinGW import libraries with GNU toolchains and through
# the .lib files with MSVC; set RIVUDAZU_IMPORT_LIBRARY and
# RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY to choose yourself.  A test program
# runs with bin/Rivudazu.dll, bin/RivudazuTestDevices.dll and the test
# plug-ins (Rivudazu_TESTDEVICES_RUNTIME lists all of them) beside it.
get_filename_component(_rivudazu_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

if(NOT DEFINED RIVUDAZU_IMPORT_LIBRARY)
  if(MSVC)
    set(RIVUDAZU_IMPORT_LIBRARY "${_rivudazu_root}/lib/Rivudazu.lib")
  else()
    set(RIVUDAZU_IMPORT_LIBRARY "${_rivudazu_root}/lib/libRivudazu.dll.a")
  endif()
endif()

if(NOT TARGET Rivudazu::Rivudazu)
  add_library(Rivudazu::Rivudazu SHARED IMPORTED)
  set_target_properties(Rivudazu::Rivudazu PROPERTIES
    IMPORTED_LOCATION "${_rivudazu_root}/bin/Rivudazu.dll"
    IMPORTED_IMPLIB "${RIVUDAZU_IMPORT_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${_rivudazu_root}/include")
endif()

if(NOT DEFINED RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY)
  if(MSVC)
    set(RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY "${_rivudazu_root}/lib/RivudazuTestDevices.lib")
  else()
    set(RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY "${_rivudazu_root}/lib/libRivudazuTestDevices.dll.a")
  endif()
endif()

if(NOT TARGET Rivudazu::TestDevices)
  add_library(Rivudazu::TestDevices SHARED IMPORTED)
  set_target_properties(Rivudazu::TestDevices PROPERTIES
    IMPORTED_LOCATION "${_rivudazu_root}/bin/RivudazuTestDevices.dll"
    IMPORTED_IMPLIB "${RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${_rivudazu_root}/include")
endif()

set(Rivudazu_FOUND TRUE)
set(Rivudazu_DLL "${_rivudazu_root}/bin/Rivudazu.dll")
set(Rivudazu_TESTDEVICES_DLL "${_rivudazu_root}/bin/RivudazuTestDevices.dll")
set(Rivudazu_TESTDEVICES_RUNTIME
  "${_rivudazu_root}/bin/Rivudazu.dll"
  "${_rivudazu_root}/bin/RivudazuTestDevices.dll"
  "${_rivudazu_root}/bin/testplugin_full.dll"
  "${_rivudazu_root}/bin/testplugin_setonly.dll"
  "${_rivudazu_root}/bin/testplugin_noset.dll")
unset(_rivudazu_root)
