/* configure_and_die.c - a test program that dies between RtdConfigure and
 * RtdRestoreConfiguration, as one that crashes does:
 *     kit_configure_and_die.exe [VARIANT]
 * calls RtdConfigure(VARIANT) (RTD_PLUGIN_FULL by default) and ends its own
 * process at once with exit code 3; 1 when RtdConfigure failed. */
#include <rivudazu_testdevices.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    RTD_RESULT result = RtdConfigure(argc > 1 ? atoi(argv[1]) : RTD_PLUGIN_FULL);
    if (result != RTD_OK) {
        printf("RtdConfigure: %s\n", RtdResultName(result));
        return 1;
    }
    TerminateProcess(GetCurrentProcess(), 3);
    return 2;
}
