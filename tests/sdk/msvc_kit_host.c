/* msvc_kit_host.c - a 64-bit test program built by an MSVC-style toolchain
 * (clang-cl, lld-link) against the kit's Rivudazu.lib and
 * RivudazuTestDevices.lib of lib/x64, with no C runtime: the devices put in
 * through the bridge, a scripted channel failure, and the records read back.
 * Its exit code is 0 when each call gave what it should, otherwise the
 * number of the first call that did not. */
#include <rivudazu.h>
#include <rivudazu_testdevices.h>

int HostEntry(void)
{
    RTD_BOARD_COMMAND commands[8];
    int count = -1;
    if (RtdConfigure(RTD_PLUGIN_NONE) != RTD_OK) return 1;
    if (RtdInstall() != RTD_OK) return 2;
    if (RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 1) != RTD_OK) return 3;
    if (InitKeloVideo(NULL, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 0) != VERR_PARENT_WINDOW) return 4;
    if (RtdBoardCommands(commands, 8, &count) != RTD_OK || count != 0) return 5;
    if (RtdFaultsPending(RTD_FAULT_BOARD_OPEN) != 0) return 6;
    if (DeInitKeloVideo() != RIVUDAZU_OK) return 7;
    if (RtdRestoreConfiguration() != RTD_OK) return 8;
    return 0;
}
