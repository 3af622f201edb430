# The Windows build: the real DLL, the test plug-ins, the suite for Wine.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# --- Rivudazu.dll: decorated names at their ordinals, only system DLLs imported
enable_language(RC)
set(VERSION_RESOURCE ${CMAKE_BINARY_DIR}/generated/Rivudazu.rc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/Rivudazu.rc.in ${VERSION_RESOURCE} @ONLY)
add_library(Rivudazu SHARED ${LIBRARY_SOURCES} ${DEF_FILE} ${VERSION_RESOURCE})
set_target_properties(Rivudazu PROPERTIES PREFIX "" OUTPUT_NAME Rivudazu)
target_include_directories(Rivudazu PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
# -g: line information for our own sources, which goes to Rivudazu.dll.debug.
target_compile_options(Rivudazu PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${LIBRARY_FLAGS} -g>)

# --- Rivudazu.dll: what it is compiled and linked with (speed-neutral: none of
# these changes the code of an export, only what is around it)
# - no unwind tables: the library throws nothing and nothing unwinds through it;
# - no library calls the compiler would put in place of a plain loop;
# - no C runtime start-up: DllMain is the entry point itself.  The library has
#   no static constructors, destructors, exit handlers or thread-locals, which
#   only that start-up would run, so nothing of it is linked or imported;
#   check-no-startup.py fails the link if any object file wants one;
# - unreferenced functions left out, and no compiler version text in every object;
# - -O2 rather than the build type's -O3: the exports are short runs of platform
#   calls, where -O3's unrolling and vectorising buy nothing but size;
# - no padding to align functions and branch targets: side by side under Wine
#   (bench/wine_bench) the setters measured the same with and without it;
# - data at the alignment the ABI asks for, not padded to 32 bytes per array:
#   the long arrays are the trace texts, read only by the trace (this alone
#   takes a sector off .rdata).
set(RIVUDAZU_DLL_COMPILE_FLAGS -O2
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-tree-loop-distribute-patterns
  -fno-threadsafe-statics -fno-ident -ffunction-sections -falign-jumps=1 -falign-labels=1 -falign-functions=1
  -malign-data=abi)
set(RIVUDAZU_DLL_LINK_FLAGS -nostdlib -nostartfiles -Wl,--gc-sections -Wl,--disable-auto-import)
set(RIVUDAZU_DLL_LIBRARIES kernel32 user32 gdi32 advapi32 avicap32 gcc)
target_compile_options(Rivudazu PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${RIVUDAZU_DLL_COMPILE_FLAGS}>")
target_link_options(Rivudazu PRIVATE ${RIVUDAZU_DLL_LINK_FLAGS} -Wl,--entry,_DllMain@12)
target_link_libraries(Rivudazu PRIVATE ${RIVUDAZU_DLL_LIBRARIES})
add_custom_command(TARGET Rivudazu PRE_LINK
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-no-startup.py ${CMAKE_OBJDUMP} $<TARGET_OBJECTS:Rivudazu>
  COMMAND_EXPAND_LISTS VERBATIM)
# --- end of the Rivudazu.dll flags

# The DLL that is tested and shipped carries no symbols or debug sections: they
# move to Rivudazu.dll.debug beside it, which the DLL names in its debug link,
# so a debugger or addr2line maps an address in the DLL to our source line.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "objcopy of the cross toolchain not found: it splits off Rivudazu.dll.debug")
endif()
add_custom_command(TARGET Rivudazu POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:Rivudazu> $<TARGET_FILE:Rivudazu>.debug
  COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:Rivudazu>.debug $<TARGET_FILE:Rivudazu>
  COMMENT "Rivudazu.dll: debug information split off into Rivudazu.dll.debug")

# --- GoogleTest from Debian's sources, built with the cross compiler
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# --- test plug-ins: real DLLs with a cdecl SetTVParam, in three variants
set(TESTDEVICE_WIN_DIR ${CMAKE_SOURCE_DIR}/testdevices/windows)
foreach(variant full setonly noset)
  add_library(testplugin_${variant} SHARED ${TESTDEVICE_WIN_DIR}/test_plugin_dll.cpp
    ${TESTDEVICE_WIN_DIR}/test_plugin_${variant}.def)
  set_target_properties(testplugin_${variant} PROPERTIES PREFIX "")
  target_include_directories(testplugin_${variant} PRIVATE ${CMAKE_SOURCE_DIR})
  string(TOUPPER ${variant} variant_upper)
  target_compile_definitions(testplugin_${variant} PRIVATE TEST_PLUGIN_${variant_upper})
  target_link_options(testplugin_${variant} PRIVATE -static)
endforeach()

# --- test devices and the suite
add_library(testdevices STATIC ${TESTDEVICE_SOURCES} ${TESTDEVICE_WIN_SOURCES})
target_include_directories(testdevices PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)

# The host harness (harness/): what the suite and the bench do as a host;
# its list of exports comes from the export definition.
include(${CMAKE_SOURCE_DIR}/cmake/generated_exports.cmake)
add_library(host_harness STATIC ${HOST_HARNESS_WIN_SOURCES})
target_include_directories(host_harness PUBLIC ${GENERATED_DIR})
target_link_libraries(host_harness PUBLIC testdevices)
add_dependencies(host_harness generated_exports)

add_executable(rivudazu_tests ${TEST_SOURCES} ${TESTDEVICE_KIT_SOURCES})
# The kit's functions are part of the suite itself here, not imported from its DLL.
target_compile_definitions(rivudazu_tests PRIVATE RTD_STATIC)
# avicap32: the tests call the capture library too (redirected to the model).
target_link_libraries(rivudazu_tests PRIVATE host_harness gtest gtest_main user32 gdi32 advapi32 avicap32)
target_link_options(rivudazu_tests PRIVATE -static)
add_dependencies(rivudazu_tests Rivudazu)
add_dependencies(rivudazu_tests testplugin_full testplugin_setonly testplugin_noset)
# Exports of the test exe that the plug-in DLLs call back into.
set_target_properties(rivudazu_tests PROPERTIES ENABLE_EXPORTS ON)

include(${CMAKE_SOURCE_DIR}/cmake/wine_tests.cmake)
add_wine_test(wine_suite suite
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:rivudazu_tests> --gtest_color=no)

add_test(NAME export_table
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-dll.py $<TARGET_FILE:Rivudazu> ${DEF_FILE})
set_tests_properties(export_table PROPERTIES LABELS check)

# A host that frees the DLL and loads it again, many times in one process,
# its handles, GUI objects and private bytes flat (scripts/soak.sh runs more).
add_executable(reload_cycles ${CMAKE_SOURCE_DIR}/tests/reload/reload_cycles.c)
target_include_directories(reload_cycles PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(reload_cycles PRIVATE RivudazuTestDevices user32 gdi32 psapi)
target_link_options(reload_cycles PRIVATE -static)
add_dependencies(reload_cycles Rivudazu)
add_wine_test(reload_cycles reload COST 30 TIMEOUT 300 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:reload_cycles> 1000)
include(${CMAKE_SOURCE_DIR}/cmake/windows_session_fuzzer.cmake)
