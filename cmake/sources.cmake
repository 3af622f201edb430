# The sources that more than one target or build compiles, each file by name:
# CMake refuses to generate a target whose listed file is not there, so a
# file removed or renamed without its line here fails the configure step.
# SOURCE_ROOT is the top of the tree (the fuzz build lives below it).

# --- the library, its layers bottom to top (HACKING.md): core, tuner, video,
# and the load entry
set(LIBRARY_SOURCES
  ${SOURCE_ROOT}/core/caller_thread.cpp
  ${SOURCE_ROOT}/core/capture_messages.cpp
  ${SOURCE_ROOT}/core/config_rules.cpp
  ${SOURCE_ROOT}/core/config_store.cpp
  ${SOURCE_ROOT}/core/trace.cpp
  ${SOURCE_ROOT}/core/video_state.cpp
  ${SOURCE_ROOT}/tuner/board_driver.cpp
  ${SOURCE_ROOT}/tuner/channel_range.cpp
  ${SOURCE_ROOT}/tuner/display_sizes.cpp
  ${SOURCE_ROOT}/tuner/picture_controls.cpp
  ${SOURCE_ROOT}/tuner/tuner_settings.cpp
  ${SOURCE_ROOT}/tuner/tv_plugin.cpp
  ${SOURCE_ROOT}/video/capture_connection.cpp
  ${SOURCE_ROOT}/video/display_modes.cpp
  ${SOURCE_ROOT}/video/parent_window.cpp
  ${SOURCE_ROOT}/video/video_bringup.cpp
  ${SOURCE_ROOT}/video/video_geometry.cpp
  ${SOURCE_ROOT}/library_load.cpp)
# What the library is compiled with in every build: it throws nothing and asks
# no type at run time.
set(LIBRARY_FLAGS -fno-exceptions -fno-rtti)

# --- the simulated platform
set(SIM_SOURCES
  ${SOURCE_ROOT}/sim/src/capture_library.cpp
  ${SOURCE_ROOT}/sim/src/clipboard.cpp
  ${SOURCE_ROOT}/sim/src/debug_output.cpp
  ${SOURCE_ROOT}/sim/src/default_window_proc.cpp
  ${SOURCE_ROOT}/sim/src/device_contexts.cpp
  ${SOURCE_ROOT}/sim/src/device_files.cpp
  ${SOURCE_ROOT}/sim/src/failable_calls.cpp
  ${SOURCE_ROOT}/sim/src/formatted_text.cpp
  ${SOURCE_ROOT}/sim/src/gdi_objects.cpp
  ${SOURCE_ROOT}/sim/src/memory.cpp
  ${SOURCE_ROOT}/sim/src/messages.cpp
  ${SOURCE_ROOT}/sim/src/modules.cpp
  ${SOURCE_ROOT}/sim/src/painting.cpp
  ${SOURCE_ROOT}/sim/src/process.cpp
  ${SOURCE_ROOT}/sim/src/profile_file.cpp
  ${SOURCE_ROOT}/sim/src/registry.cpp
  ${SOURCE_ROOT}/sim/src/sim_core.cpp
  ${SOURCE_ROOT}/sim/src/surfaces.cpp
  ${SOURCE_ROOT}/sim/src/window_classes.cpp
  ${SOURCE_ROOT}/sim/src/windows.cpp)

# --- the test devices: the models, and what puts them in front of the
# library on each platform
set(TESTDEVICE_SOURCES
  ${SOURCE_ROOT}/testdevices/board_model.cpp
  ${SOURCE_ROOT}/testdevices/capture_model.cpp
  ${SOURCE_ROOT}/testdevices/device_knobs.cpp
  ${SOURCE_ROOT}/testdevices/one_shot_faults.cpp
  ${SOURCE_ROOT}/testdevices/picture_model.cpp
  ${SOURCE_ROOT}/testdevices/plugin_model.cpp
  ${SOURCE_ROOT}/testdevices/signal_script.cpp
  ${SOURCE_ROOT}/testdevices/test_devices.cpp
  ${SOURCE_ROOT}/testdevices/test_pattern.cpp
  ${SOURCE_ROOT}/testdevices/trace_record.cpp)
set(TESTDEVICE_SIM_SOURCES
  ${SOURCE_ROOT}/testdevices/sim/device_binding.cpp
  ${SOURCE_ROOT}/testdevices/sim/plugin_binding.cpp)
set(TESTDEVICE_WIN_SOURCES
  ${SOURCE_ROOT}/testdevices/windows/device_binding.cpp
  ${SOURCE_ROOT}/testdevices/windows/fault_injection.cpp
  ${SOURCE_ROOT}/testdevices/windows/import_binding.cpp
  ${SOURCE_ROOT}/testdevices/windows/load_notification.cpp
  ${SOURCE_ROOT}/testdevices/windows/plugin_binding.cpp
  ${SOURCE_ROOT}/testdevices/windows/trace_binding.cpp)

# --- the test kit (RivudazuTestDevices.dll; on the sim a static library):
# its C interface over the models, the same on both platforms, and what
# puts it in front of the loaded library on each
set(TESTDEVICE_KIT_SOURCES
  ${SOURCE_ROOT}/testdevices/kit/config_backup.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_abi.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_config.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_dump.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_faults.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_install_state.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_picture.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_plugin_callbacks.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_records.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_results.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_scripts.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_signals.cpp
  ${SOURCE_ROOT}/testdevices/kit/kit_trace.cpp)
set(TESTDEVICE_KIT_SIM_SOURCES
  ${SOURCE_ROOT}/testdevices/kit/sim/kit_install.cpp)
set(TESTDEVICE_KIT_WIN_SOURCES
  ${SOURCE_ROOT}/testdevices/kit/windows/kit_install.cpp
  ${SOURCE_ROOT}/testdevices/kit/windows/kit_plugin_binding.cpp)
set(TESTDEVICE_KIT_DEF ${SOURCE_ROOT}/testdevices/kit/RivudazuTestDevices.def)
# What the kit DLL takes of the in-tree Windows binding (not the program's
# own plug-in binding, which the kit replaces).
set(TESTDEVICE_KIT_WIN_BINDING_SOURCES
  ${SOURCE_ROOT}/testdevices/windows/device_binding.cpp
  ${SOURCE_ROOT}/testdevices/windows/import_binding.cpp
  ${SOURCE_ROOT}/testdevices/windows/trace_binding.cpp)

# --- the host harness of the suite, the demo host and the session fuzzer
set(HOST_HARNESS_SIM_SOURCES
  ${SOURCE_ROOT}/harness/host_common.cpp
  ${SOURCE_ROOT}/harness/sim/host_sim.cpp)
set(HOST_HARNESS_WIN_SOURCES
  ${SOURCE_ROOT}/harness/host_common.cpp
  ${SOURCE_ROOT}/harness/windows/host_windows.cpp)

# --- the suite, one source for both platforms: the library's tests with
# their fixture, and beside them the tests that live with what they test
# (the harness's, the test devices' and the kit's)
set(TEST_SOURCES
  ${SOURCE_ROOT}/tests/fixture.cpp
  ${SOURCE_ROOT}/tests/platform_gaps.cpp
  ${SOURCE_ROOT}/tests/test_board_channel.cpp
  ${SOURCE_ROOT}/tests/test_bringup.cpp
  ${SOURCE_ROOT}/tests/test_capture_connection.cpp
  ${SOURCE_ROOT}/tests/test_capture_window_end.cpp
  ${SOURCE_ROOT}/tests/test_configuration.cpp
  ${SOURCE_ROOT}/tests/test_display_modes.cpp
  ${SOURCE_ROOT}/tests/test_geometry.cpp
  ${SOURCE_ROOT}/tests/test_load_trace.cpp
  ${SOURCE_ROOT}/tests/test_picture.cpp
  ${SOURCE_ROOT}/tests/test_plugin_header.cpp
  ${SOURCE_ROOT}/tests/test_reload.cpp
  ${SOURCE_ROOT}/tests/test_sizes.cpp
  ${SOURCE_ROOT}/tests/test_thread_rule.cpp
  ${SOURCE_ROOT}/tests/test_tuner.cpp
  ${SOURCE_ROOT}/tests/test_tv_plugin.cpp
  ${SOURCE_ROOT}/tests/test_video_window.cpp
  ${SOURCE_ROOT}/tests/test_window_lifetime.cpp
  ${SOURCE_ROOT}/harness/test_harness.cpp
  ${SOURCE_ROOT}/testdevices/tests/test_device_picture.cpp
  ${SOURCE_ROOT}/testdevices/kit/tests/test_kit_config.cpp
  ${SOURCE_ROOT}/testdevices/kit/tests/test_kit_needs_install.cpp
  ${SOURCE_ROOT}/testdevices/kit/tests/test_kit_slow_devices.cpp
  ${SOURCE_ROOT}/testdevices/kit/tests/test_kit_trace.cpp
  ${SOURCE_ROOT}/testdevices/kit/tests/test_testdevices_kit.cpp)
