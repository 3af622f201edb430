# find_package(Rivudazu) from an installed Rivudazu SDK.
#
#   find_package(Rivudazu REQUIRED)
#   target_link_libraries(myhost PRIVATE Rivudazu::Rivudazu)
#   target_link_libraries(myhost_test PRIVATE Rivudazu::Rivudazu Rivudazu::TestDevices)
#
# The project's pointer size chooses the kit's side: a 32-bit project links
# with the 32-bit library (bin/x86, lib/x86), a 64-bit one with the 64-bit
# bridge (bin/x64, lib/x64); Rivudazu_ARCH says which (x86 or x64).  Links
# through the MinGW import libraries with GNU toolchains and through the .lib
# files with MSVC; set RIVUDAZU_IMPORT_LIBRARY and
# RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY to choose yourself.
#
# A 32-bit test program runs with bin/x86/Rivudazu.dll,
# bin/x86/RivudazuTestDevices.dll and the test plug-ins (Rivudazu_TESTDEVICES_RUNTIME
# lists all of them) beside it.  A 64-bit host runs with bin/x64/Rivudazu.dll
# beside it and, in a folder x86 beside that, the 32-bit library and the
# surrogate that serves it (Rivudazu_SURROGATE_RUNTIME).  A 64-bit test
# program links Rivudazu::TestDevices too, the x64 kit, which carries every
# call to the 32-bit devices in that surrogate: it runs with
# bin/x64/RivudazuTestDevices.dll beside it as well, and the 32-bit kit and
# its plug-ins in x86/ beside the surrogate (Rivudazu_TESTDEVICES_RUNTIME,
# and Rivudazu_TESTDEVICES_X86_RUNTIME for x86/).  rivudazu_copy_runtime()
# (below) copies each side's files where they go.
get_filename_component(_rivudazu_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(Rivudazu_ARCH x64)
else()
  set(Rivudazu_ARCH x86)
endif()
set(_rivudazu_bin "${_rivudazu_root}/bin/${Rivudazu_ARCH}")
set(_rivudazu_lib "${_rivudazu_root}/lib/${Rivudazu_ARCH}")

# One DLL of the kit as an imported target, linked through the import
# library named by LIBRARY_VARIABLE: by default the MinGW one with GNU
# toolchains and the .lib with MSVC.
macro(_rivudazu_import_dll target name library_variable)
  if(NOT DEFINED ${library_variable})
    if(MSVC)
      set(${library_variable} "${_rivudazu_lib}/${name}.lib")
    else()
      set(${library_variable} "${_rivudazu_lib}/lib${name}.dll.a")
    endif()
  endif()
  if(NOT TARGET ${target})
    add_library(${target} SHARED IMPORTED)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION "${_rivudazu_bin}/${name}.dll"
      IMPORTED_IMPLIB "${${library_variable}}"
      INTERFACE_INCLUDE_DIRECTORIES "${_rivudazu_root}/include")
  endif()
endmacro()

_rivudazu_import_dll(Rivudazu::Rivudazu Rivudazu RIVUDAZU_IMPORT_LIBRARY)
set(Rivudazu_FOUND TRUE)
set(Rivudazu_DLL "${_rivudazu_bin}/Rivudazu.dll")
_rivudazu_import_dll(Rivudazu::TestDevices RivudazuTestDevices RIVUDAZU_TESTDEVICES_IMPORT_LIBRARY)
set(Rivudazu_TESTDEVICES_DLL "${_rivudazu_bin}/RivudazuTestDevices.dll")
if(Rivudazu_ARCH STREQUAL x86)
  set(Rivudazu_TESTDEVICES_RUNTIME
    "${_rivudazu_bin}/Rivudazu.dll"
    "${_rivudazu_bin}/RivudazuTestDevices.dll"
    "${_rivudazu_bin}/testplugin_full.dll"
    "${_rivudazu_bin}/testplugin_setonly.dll"
    "${_rivudazu_bin}/testplugin_noset.dll")
else()
  set(Rivudazu_SURROGATE_RUNTIME
    "${_rivudazu_root}/bin/x86/Rivudazu.dll"
    "${_rivudazu_root}/bin/x86/RivudazuSurrogate.exe")
  set(Rivudazu_TESTDEVICES_RUNTIME
    "${_rivudazu_bin}/Rivudazu.dll"
    "${_rivudazu_bin}/RivudazuTestDevices.dll")
  set(Rivudazu_TESTDEVICES_X86_RUNTIME
    "${_rivudazu_root}/bin/x86/RivudazuTestDevices.dll"
    "${_rivudazu_root}/bin/x86/testplugin_full.dll"
    "${_rivudazu_root}/bin/x86/testplugin_setonly.dll"
    "${_rivudazu_root}/bin/x86/testplugin_noset.dll")
endif()

# rivudazu_copy_runtime(<target> [TEST_DEVICES]): after each build of the
# target, the files it runs with go beside it, for its side: a 32-bit
# program gets bin/x86's Rivudazu.dll; a 64-bit one the bridge, with the
# surrogate and the 32-bit library in an x86 folder beside it.  TEST_DEVICES
# adds the test kit's DLLs (and, for a 64-bit program, the 32-bit kit and its
# plug-ins in x86/).
function(rivudazu_copy_runtime target)
  cmake_parse_arguments(PARSE_ARGV 1 _rivudazu "TEST_DEVICES" "" "")
  if(_rivudazu_TEST_DEVICES)
    set(beside ${Rivudazu_TESTDEVICES_RUNTIME})
  else()
    set(beside ${Rivudazu_DLL})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${beside} $<TARGET_FILE_DIR:${target}>
    COMMENT "The Rivudazu SDK's ${Rivudazu_ARCH} files beside ${target}")
  if(Rivudazu_ARCH STREQUAL x64)
    set(x86 ${Rivudazu_SURROGATE_RUNTIME})
    if(_rivudazu_TEST_DEVICES)
      list(APPEND x86 ${Rivudazu_TESTDEVICES_X86_RUNTIME})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/x86
      COMMAND ${CMAKE_COMMAND} -E copy ${x86} $<TARGET_FILE_DIR:${target}>/x86
      COMMENT "The 32-bit side the bridge carries ${target}'s calls to, in x86/ beside it")
  endif()
endfunction()

unset(_rivudazu_root)
unset(_rivudazu_bin)
unset(_rivudazu_lib)
