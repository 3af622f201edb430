/* kit_no_bridge.c - the x64 kit in a 64-bit program that has not loaded the
 * bridge (it links the kit alone): every call answers as documented for a
 * process without Rivudazu.dll, and none starts a surrogate.
 *   kit_no_bridge.exe     exit status 0 when every answer is the documented one */
#include <rivudazu_testdevices.h>

#include <stdio.h>

static int failures;

static void Expect(const char *call, int got, int wanted)
{
    printf("%s = %d%s\n", call, got, got == wanted ? "" : " (wrong)");
    if (got != wanted) ++failures;
}

int main(void)
{
    RTD_BOARD_COMMAND commands[4];
    int count = 7;
    Expect("RtdConfigure(RTD_PLUGIN_NONE)", RtdConfigure(RTD_PLUGIN_NONE), RTD_ERR_NOT_LOADED);
    Expect("RtdInstall()", RtdInstall(), RTD_ERR_NOT_LOADED);
    Expect("RtdBoardCommands(records, 4, &count)", RtdBoardCommands(commands, 4, &count), RTD_ERR_NOT_LOADED);
    Expect("  count left alone", count, 7);
    Expect("RtdFaultsPending(RTD_FAULT_BOARD_OPEN)", RtdFaultsPending(RTD_FAULT_BOARD_OPEN), 0);
    Expect("RtdCaptureMessageName(WM_USER + 10) is null", RtdCaptureMessageName(WM_USER + 10) == NULL, 1);
    Expect("RtdRestoreConfiguration()", RtdRestoreConfiguration(), RTD_ERR_NOT_LOADED);
    printf("RtdResultName(RTD_ERR_NOT_LOADED) = %s\n", RtdResultName(RTD_ERR_NOT_LOADED));
    return failures ? 1 : 0;
}
