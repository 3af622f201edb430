# The simulated stack: what a program on our simulated Windows needs to load
# the library and act as its host.  The sim build, the bench (optimised, no
# sanitizers) and the fuzz build (clang, libFuzzer) each make one, with their
# own compile options, from this one function.
# SOURCE_ROOT is the top of the tree; sources.cmake is read already.
include_guard(GLOBAL)
include(${SOURCE_ROOT}/cmake/generated_exports.cmake)

# add_simulated_stack(PREFIX <prefix> [COMPILE_OPTIONS <option>...]
#                     [LIBRARY_OPTIONS <option>...] [HOOKS_FROM_EXECUTABLE])
# makes, each name with <prefix> before it (which may be empty):
#   sim           the simulated platform (libsim.so);
#   Rivudazu      the library, a module of the sim (Rivudazu.so) exporting what
#                 the export definition lists;
#   testdevices   the test device models bound to the sim;
#   host_harness  the host harness (harness/), which loads this stack's module.
# COMPILE_OPTIONS go to all four, LIBRARY_OPTIONS to the library as well.
# HOOKS_FROM_EXECUTABLE: the module may leave symbols undefined for the
# executable to supply (the sanitizer and coverage hooks of a fuzz target).
function(add_simulated_stack)
  cmake_parse_arguments(PARSE_ARGV 0 arg "HOOKS_FROM_EXECUTABLE" "PREFIX" "COMPILE_OPTIONS;LIBRARY_OPTIONS")
  set(p ${arg_PREFIX})

  add_library(${p}sim SHARED ${SIM_SOURCES})
  set_target_properties(${p}sim PROPERTIES OUTPUT_NAME sim)
  target_include_directories(${p}sim PUBLIC ${SOURCE_ROOT}/sim/include)
  target_compile_options(${p}sim PRIVATE ${arg_COMPILE_OPTIONS} -fvisibility=hidden)
  target_link_libraries(${p}sim PRIVATE ${CMAKE_DL_LIBS})

  add_library(${p}Rivudazu MODULE ${LIBRARY_SOURCES} ${SIM_EXPORT_TABLE})
  set_target_properties(${p}Rivudazu PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME Rivudazu)
  target_include_directories(${p}Rivudazu PRIVATE ${SOURCE_ROOT} ${SOURCE_ROOT}/include)
  target_compile_options(${p}Rivudazu PRIVATE ${LIBRARY_FLAGS} ${arg_COMPILE_OPTIONS} ${arg_LIBRARY_OPTIONS})
  target_link_libraries(${p}Rivudazu PRIVATE ${p}sim)
  target_link_options(${p}Rivudazu PRIVATE -Wl,--version-script=${SOURCE_ROOT}/cmake/sim_module.map)
  if(NOT arg_HOOKS_FROM_EXECUTABLE)
    target_link_options(${p}Rivudazu PRIVATE -Wl,--no-undefined)
  endif()
  add_dependencies(${p}Rivudazu generated_exports)

  add_library(${p}testdevices STATIC ${TESTDEVICE_SOURCES} ${TESTDEVICE_SIM_SOURCES})
  target_include_directories(${p}testdevices PUBLIC ${SOURCE_ROOT} ${SOURCE_ROOT}/include)
  target_compile_options(${p}testdevices PRIVATE ${arg_COMPILE_OPTIONS})
  target_link_libraries(${p}testdevices PUBLIC ${p}sim)

  add_library(${p}host_harness STATIC ${HOST_HARNESS_SIM_SOURCES})
  target_include_directories(${p}host_harness PUBLIC ${GENERATED_DIR})
  target_compile_options(${p}host_harness PRIVATE ${arg_COMPILE_OPTIONS})
  target_compile_definitions(${p}host_harness PRIVATE RIVUDAZU_LIBRARY_PATH="$<TARGET_FILE:${p}Rivudazu>")
  target_link_libraries(${p}host_harness PUBLIC ${p}testdevices ${p}sim)
  add_dependencies(${p}host_harness ${p}Rivudazu generated_exports)
endfunction()
