# find_package(Rivudazu) from an installed Rivudazu SDK.
#
#   find_package(Rivudazu REQUIRED)
#   target_link_libraries(myhost PRIVATE Rivudazu::Rivudazu)
#
# Links through the MinGW import library with GNU toolchains and through
# Rivudazu.lib with MSVC; set RIVUDAZU_IMPORT_LIBRARY to choose one yourself.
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

set(Rivudazu_FOUND TRUE)
set(Rivudazu_DLL "${_rivudazu_root}/bin/Rivudazu.dll")
unset(_rivudazu_root)
