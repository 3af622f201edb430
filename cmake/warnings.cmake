# Warnings for every target of a project: -Wall -Wextra on each C and C++
# source, and with RIVUDAZU_WERROR (which scripts/build.sh and
# scripts/libfuzzer.sh turn on) every warning fails the build.  Applied to the
# targets once they are all made, so a new target cannot miss them; targets of
# projects added from outside the tree (GoogleTest) keep their own flags.
option(RIVUDAZU_WERROR "Treat compiler warnings as errors" OFF)
set(WARNING_FLAGS -Wall -Wextra)
if(RIVUDAZU_WERROR)
  list(APPEND WARNING_FLAGS -Werror)
endif()

# add_warnings_to_every_target(DIR): the targets of DIR and of the
# directories added below it from this tree.
function(add_warnings_to_every_target directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${WARNING_FLAGS}>)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR ${subdirectory} NORMALIZE ours)
    if(ours)
      add_warnings_to_every_target(${subdirectory})
    endif()
  endforeach()
endfunction()
