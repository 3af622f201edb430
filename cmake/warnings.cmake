# Warnings for every target of a project: -Wall -Wextra on each C and C++
# source, and with RIVUDAZU_WERROR (which scripts/build.sh and
# scripts/libfuzzer.sh turn on) every warning fails the build.  Applied to the
# targets a directory holds once they are all made, so a new target cannot
# miss them; targets of projects added from elsewhere (GoogleTest) keep their own.
option(RIVUDAZU_WERROR "Treat compiler warnings as errors" OFF)
set(WARNING_FLAGS -Wall -Wextra)
if(RIVUDAZU_WERROR)
  list(APPEND WARNING_FLAGS -Werror)
endif()

function(add_warnings_to_every_target)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${WARNING_FLAGS}>)
    endif()
  endforeach()
endfunction()
