/* kit_session.c - a test program's whole session with the test kit, built
 * from the SDK twice: 32-bit against the library and its kit, and 64-bit
 * against the bridge and the x64 kit, which carries every kit call to the
 * devices in the bridge's surrogate.  It prints each result and the records
 * as facts that hold in either process (window handles as what they are to
 * the host); the test compares the two prints line by line.
 *   kit_session.exe     exit status 0 when every step ran */
#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <stdio.h>
#include <string.h>

static void Report(const char *call, long result)
{
    printf("%s = %ld (%s)\n", call, result, RtdResultName((int)result));
}
static void ReportLibrary(const char *call, DWORD result) { printf("%s = 0x%08lx\n", call, (unsigned long)result); }

static void Pump(void)
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

static HWND MakeHostWindow(void)
{
    WNDCLASSA host;
    memset(&host, 0, sizeof(host));
    host.lpfnWndProc = DefWindowProcA;
    host.hInstance = GetModuleHandleA(NULL);
    host.lpszClassName = "KitSessionHost";
    RegisterClassA(&host);
    return CreateWindowExA(0, "KitSessionHost", "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, NULL,
                           NULL, host.hInstance, NULL);
}

static const char *WindowIs(HWND window, HWND capture, HWND parent)
{
    if (!window) return "none";
    if (window == capture) return "the capture window";
    if (window == parent) return "the video parent window";
    return IsWindow(window) ? "another window" : "not a window";
}

static int PrintRecords(HWND capture, HWND parent)
{
    RTD_BOARD_COMMAND commands[64];
    RTD_CAPTURE_MESSAGE messages[256];
    int count = -1, i;
    Report("RtdBoardCommands(NULL, 0, &count)", RtdBoardCommands(NULL, 0, &count));
    printf("  count %d\n", count);
    Report("RtdBoardCommands(records, 1, &count)", RtdBoardCommands(commands, 1, &count));
    Report("RtdBoardCommands(records, 64, NULL)", RtdBoardCommands(commands, 64, NULL));
    Report("RtdBoardCommands(records, 64, &count)", RtdBoardCommands(commands, 64, &count));
    for (i = 0; i < count && i < 64; ++i)
        printf("  command %d: id %d parameter 0x%lx word 0x%x status before 0x%lx\n", i, commands[i].commandId,
               (unsigned long)commands[i].parameter, (unsigned)commands[i].commandWord,
               (unsigned long)commands[i].statusBefore);
    Report("RtdCaptureMessages(records, 256, &count)", RtdCaptureMessages(messages, 256, &count));
    if (count < 1) return 0;
    for (i = 0; i < count && i < 256; ++i) {
        const char *name = RtdCaptureMessageName(messages[i].message);
        printf("  message %d: %s to %s, wParam %lu, lParam %s\n", i, name ? name : "?",
               WindowIs(messages[i].window, capture, parent), (unsigned long)messages[i].wParam,
               messages[i].lParam ? "set" : "0");
    }
    {
        RTD_CAPTURE_MESSAGE one;
        Report("RtdCaptureMessageAt(0, &one)", RtdCaptureMessageAt(0, &one));
        printf("  the same as the array's first: %s\n",
               one.message == messages[0].message && one.window == messages[0].window &&
                       one.wParam == messages[0].wParam && one.lParam == messages[0].lParam
                   ? "yes"
                   : "no");
        Report("RtdCaptureMessageAt(count, &one)", RtdCaptureMessageAt(count, &one));
    }
    return 1;
}

/* A line with each number that is a handle or an address masked: which one
 * differs between processes. */
static void PrintMasked(const char *line)
{
    char masked[1024];
    size_t at = 0;
    const char *c = line;
    while (*c && at + 8 < sizeof(masked)) {
        if (c[0] == '0' && c[1] == 'x') {
            const char *end = c + 2;
            while ((*end >= '0' && *end <= '9') || (*end >= 'a' && *end <= 'f') || (*end >= 'A' && *end <= 'F')) ++end;
            if (end - c > 6) {
                memcpy(masked + at, "0x*", 3);
                at += 3;
                c = end;
                continue;
            }
        }
        masked[at++] = *c++;
    }
    masked[at] = '\0';
    printf("  | %s\n", masked);
}

/* The library's trace lines since RtdInstall (the prefix switches the trace on). */
static int PrintTrace(void)
{
    static RTD_TRACE_LINE lines[512];
    RTD_TRACE_LINE one;
    int count = 0, i;
    Report("RtdTraceLines(lines, 512, &count)", RtdTraceLines(lines, 512, &count));
    printf("  %d lines\n", count);
    for (i = 0; i < count && i < 512; ++i) PrintMasked(lines[i].text);
    Report("RtdTraceLineAt(0, &one)", RtdTraceLineAt(0, &one));
    printf("  the same as the array's first: %s\n", count > 0 && strcmp(one.text, lines[0].text) == 0 ? "yes" : "no");
    return count > 0;
}

/* The dump's lines, masked. */
static int PrintDump(void)
{
    static char text[65536];
    int needed = 0, small = 0;
    char *line;
    Report("RtdDumpRecords(NULL, 0, &needed)", RtdDumpRecords(NULL, 0, &needed));
    small = needed - 1;
    Report("RtdDumpRecords(text, needed - 1, &needed)", RtdDumpRecords(text, small, &needed));
    if (needed < 2 || needed > (int)sizeof(text)) return 0;
    Report("RtdDumpRecords(text, size, &needed)", RtdDumpRecords(text, (int)sizeof(text), &needed));
    printf("  %s\n", (int)strlen(text) + 1 == needed ? "needed is the text's size" : "needed is not the text's size");
    for (line = strtok(text, "\n"); line; line = strtok(NULL, "\n")) PrintMasked(line);
    return 1;
}

int main(void)
{
    HWND host, capture, parent;
    const char *name1, *name2;
    RTD_PICTURE_STATE picture;
    RTD_DEVICE_STATE state;
    RTD_BOARD_SCRIPT script;
    RTD_CAPTURE_SLOT slot;
    char plugin[RTD_NAME_SIZE];
    int ran = 1;

    Report("RtdGetBoardScript(&script) before RtdInstall", RtdGetBoardScript(&script));
    Report("RtdConfigure(RTD_PLUGIN_NONE)", RtdConfigure(RTD_PLUGIN_NONE));
    Report("RtdInstall()", RtdInstall());
    Report("RtdInstall() again", RtdInstall());
    Report("RtdPluginName(RTD_PLUGIN_FULL, plugin, size)", RtdPluginName(RTD_PLUGIN_FULL, plugin, sizeof(plugin)));
    printf("  %s\n", strrchr(plugin, '\\') ? strrchr(plugin, '\\') + 1 : plugin); /* the folders differ */
    Report("RtdPluginName(RTD_PLUGIN_FULL, plugin, 3)", RtdPluginName(RTD_PLUGIN_FULL, plugin, 3));
    Report("RtdGetBoardScript(NULL)", RtdGetBoardScript(NULL));
    Report("RtdGetBoardScript(&script)", RtdGetBoardScript(&script));
    printf("  videoSizes 0x%lx inSync %d\n", (unsigned long)script.videoSizes, script.inSync);
    script.videoSizes = 0x7;
    Report("RtdSetBoardScript(&script) videoSizes 0x7", RtdSetBoardScript(&script));
    Report("RtdGetCaptureSlot(0, &slot)", RtdGetCaptureSlot(0, &slot));
    printf("  %s %s %ldx%ld at %u bits\n", slot.name, slot.version, (long)slot.width, (long)slot.height,
           (unsigned)slot.bitCount);
    Report("RtdGetCaptureSlot(10, &slot)", RtdGetCaptureSlot(10, &slot));
    Report("RtdChannelLock(9, 0)", RtdChannelLock(9, 0));

    host = MakeHostWindow();
    ReportLibrary("InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5)",
                  InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5));
    Pump();
    capture = GetKeloCaptureWindow();
    parent = GetKeloVideoParentWindow();
    printf("  capture window is a window: %s; video parent's parent is the host: %s\n",
           IsWindow(capture) ? "yes" : "no", GetParent(parent) == host ? "yes" : "no");
    {
        DWORD sizes = 0;
        ReportLibrary("GetKeloVideoSizesBitmap(&sizes)", GetKeloVideoSizesBitmap(&sizes));
        printf("  sizes 0x%lx\n", (unsigned long)sizes);
    }
    ReportLibrary("SetKeloVideoSource(VS_BASEBAND_SVIDEO)", SetKeloVideoSource(VS_BASEBAND_SVIDEO));
    ReportLibrary("SetKeloVideoSource(VS_TUNER_CABLE)", SetKeloVideoSource(VS_TUNER_CABLE));
    Report("RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 1)", RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 1));
    ReportLibrary("SetKeloVideoChannel(12) with the channel command failing once", SetKeloVideoChannel(12));
    ReportLibrary("SetKeloVideoChannel(12)", SetKeloVideoChannel(12));
    ReportLibrary("SetKeloVideoChannel(9), which does not lock", SetKeloVideoChannel(9));
    {
        LONG inSync = -1;
        ReportLibrary("IsSourceSyncd(&inSync)", IsSourceSyncd(&inSync));
        printf("  inSync %ld\n", (long)inSync);
    }
    ReportLibrary("SetKeloVideoChannel(12)", SetKeloVideoChannel(12));
    ReportLibrary("SetKeloVideoBrightness(200)", SetKeloVideoBrightness(200));
    ReportLibrary("SetKeloVideoContrast(64)", SetKeloVideoContrast(64));
    ReportLibrary("SetKeloVideoHue(100)", SetKeloVideoHue(100));
    ReportLibrary("SetKeloVideoSaturation(30)", SetKeloVideoSaturation(30));
    ReportLibrary("SetKeloAudioMuteOn(1)", SetKeloAudioMuteOn(1));
    ReportLibrary("SetKeloPreviewModeOn(1, 15)", SetKeloPreviewModeOn(1, 15));
    ReportLibrary("StartKeloFrameGrab()", StartKeloFrameGrab());
    ReportLibrary("StartKeloFrameGrab()", StartKeloFrameGrab());
    ReportLibrary("SetKeloVideoColorKey(0x00ff00ff)", SetKeloVideoColorKey(0x00ff00ff));
    Pump();
    Report("RtdGetPictureState(&picture)", RtdGetPictureState(&picture));
    printf("  input %d channel %ld brightness %d contrast %d hue %d saturation %d inSync %d muted %d frame %lu\n",
           picture.input, (long)picture.channel, picture.brightness, picture.contrast, picture.hue, picture.saturation,
           picture.inSync, picture.muted, (unsigned long)picture.frame);
    {
        static DWORD pixels[64 * 48];
        unsigned long sum = 0;
        int i;
        Report("RtdRenderPicture(64, 48, pixels)", RtdRenderPicture(64, 48, pixels));
        for (i = 0; i < 64 * 48; ++i) sum = sum * 31 + pixels[i];
        printf("  checksum 0x%08lx\n", sum & 0xffffffffUL);
        Report("RtdRenderPicture(0, 48, pixels)", RtdRenderPicture(0, 48, pixels));
    }
    Report("RtdGetDeviceState(&state)", RtdGetDeviceState(&state));
    printf("  handles %d windows %d last %s slot %d overlay %d preview %d interval %lu copied %d plug-in %d\n",
           state.boardHandlesOpen, state.captureWindows, WindowIs(state.captureWindow, capture, parent),
           state.connectedSlot, state.overlayOn, state.previewOn, (unsigned long)state.previewInterval,
           state.framesCopied, state.pluginLoaded);
    Report("RtdFailNext(RTD_FAULT_CAPTURE_GRAB, 2)", RtdFailNext(RTD_FAULT_CAPTURE_GRAB, 2));
    ReportLibrary("StartKeloFrameGrab() with the grab failing", StartKeloFrameGrab());
    printf("RtdFaultsPending(RTD_FAULT_CAPTURE_GRAB) = %d\n", RtdFaultsPending(RTD_FAULT_CAPTURE_GRAB));
    Report("RtdFailNext(RTD_FAULT_CAPTURE_GRAB, 0)", RtdFailNext(RTD_FAULT_CAPTURE_GRAB, 0));

    name1 = RtdCaptureMessageName(WM_USER + 10);
    name2 = RtdCaptureMessageName(WM_USER + 10);
    printf("RtdCaptureMessageName(WM_USER + 10) = %s, the same storage again: %s\n", name1 ? name1 : "NULL",
           name1 == name2 ? "yes" : "no");
    printf("RtdCaptureMessageName(WM_USER + 1000) = %s\n", RtdCaptureMessageName(WM_USER + 1000) ? "a name" : "NULL");

    ran = PrintRecords(capture, parent) && ran;
    ran = PrintTrace() && ran;
    ran = PrintDump() && ran;
    ReportLibrary("DeInitKeloVideo()", DeInitKeloVideo());
    Pump();
    DestroyWindow(host);
    Report("RtdGetDeviceState(&state) after teardown", RtdGetDeviceState(&state));
    printf("  handles %d windows %d slot %d\n", state.boardHandlesOpen, state.captureWindows, state.connectedSlot);
    Report("RtdRestoreConfiguration()", RtdRestoreConfiguration());
    Report("RtdRestoreConfiguration() again", RtdRestoreConfiguration());
    fflush(stdout);
    return ran ? 0 : 1;
}
