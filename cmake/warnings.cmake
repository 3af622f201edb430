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

# The library's own sources (LIBRARY_SOURCES, in whatever target compiles
# them: the DLL, the sim module, the bench's and the fuzz build's copies)
# take more: shadowed names, undefined macros in #if, a switch over an enum
# that leaves a value out, implicit conversions that can change a value, and
# a function with external linkage that no header declares (a helper that
# belongs in the unnamed namespace, or a prototype that went missing; clang
# calls that one -Wmissing-prototypes).
set(LIBRARY_WARNING_FLAGS -Wshadow -Wundef -Wswitch-enum -Wconversion -Wmissing-declarations
  $<$<CXX_COMPILER_ID:Clang>:-Wmissing-prototypes>)

# add_warnings_to_every_target(DIR): the targets of DIR and of the
# directories added below it from this tree.
function(add_warnings_to_every_target directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${WARNING_FLAGS}>)
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(source IN_LIST LIBRARY_SOURCES)
          # A source compiled by two targets of one directory gets them once.
          get_property(options SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
          if(NOT "-Wshadow" IN_LIST options)
            set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${LIBRARY_WARNING_FLAGS})
          endif()
        endif()
      endforeach()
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
