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

# One DLL of the kit as an imported target, linked through the import
# library named by LIBRARY_VARIABLE: by default the MinGW one with GNU
# toolchains and the .lib with MSVC.
macro(_rivudazu_import_dll target name library_variable)
  if(NOT DEFINED ${library_variable})
    if(MSVC)
      set(${library_variable} "${_rivudazu_root}/lib/${name}.lib")
    else()
      set(${library_variable} "${_rivudazu_root}/lib/lib${name}.dll.a")
    endif()
  endif()
  if(NOT TARGET ${target})
    add_library(${target} SHARED IMPORTED)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION "${_rivudazu_root}/bin/${name}.dll"
      IMPORTED_IMPLIB "${${library_variable}}"
      INTERFACE_INCLUDE_DIRECTORIES "${_rivudazu_root}/include")
  endif()
endmacro()

_rivudazu_import_dll(Rivudazu::Rivudazu Rivudazu RIVUDAZU_IMPORT_LIBRARY)
_rivudazu_import_dll(Rivudazu::TestDevices RivudazuTestDevices RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY)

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
