/* host_test.c - a host's own test of its video code, without the board.
 *
 * The test devices of RivudazuTestDevices.dll stand in for the board, the
 * capture driver and the plug-in; the test drives a small host window through
 * bring-up, a channel change whose first board command fails, a switch to a
 * second capture driver and teardown, and checks what the devices received.
 * The registry is left as it was found.  Exit status 0: all passed.
 *
 * Build from the SDK (see CMakeLists.txt beside this file):
 *   cmake -S examples/host_test -B build -DRivudazu_DIR=<sdk>/cmake && cmake --build build
 * and run build/host_test.exe (the SDK's DLLs are copied beside it). */
#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <vfw.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition) check((condition) != 0, #condition, __LINE__)

static void check(int passed, const char *what, int line)
{
    if (passed) return;
    printf("host_test.c:%d: FAILED: %s\n", line, what);
    ++failures;
}

static void checkResult(const char *call, RIVUDAZU_RESULT got, RIVUDAZU_RESULT expected)
{
    printf("%-36s -> 0x%08lX %s\n", call, (unsigned long)got, RivudazuResultName(got) ? RivudazuResultName(got) : "");
    if (got == expected) return;
    printf("    FAILED: expected 0x%08lX %s\n", (unsigned long)expected, RivudazuResultName(expected));
    ++failures;
}

static void checkKit(const char *call, RTD_RESULT got)
{
    if (got == RTD_OK) return;
    printf("%s: FAILED: %s\n", call, RtdResultName(got));
    ++failures;
}

/* ------------------------------------------------------------ the registry */

/* Every key and value under HKEY_LOCAL_MACHINE\SOFTWARE\Orvak as text, so that
 * the state before the test can be compared with the state after it. */
typedef struct Snapshot {
    char text[32768];
    size_t used;
    int overflow;
} Snapshot;

static void append(Snapshot *snapshot, const char *text)
{
    size_t length = strlen(text);
    if (snapshot->used + length + 1 > sizeof snapshot->text) {
        snapshot->overflow = 1;
        return;
    }
    memcpy(snapshot->text + snapshot->used, text, length + 1);
    snapshot->used += length;
}

static void snapshotKey(Snapshot *snapshot, HKEY parent, const char *path, const char *shownPath)
{
    HKEY key;
    DWORD index;
    char line[600];
    if (RegOpenKeyExA(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        sprintf(line, "%s: absent\n", shownPath);
        append(snapshot, line);
        return;
    }
    sprintf(line, "[%s]\n", shownPath);
    append(snapshot, line);
    for (index = 0;; ++index) {
        char name[256];
        BYTE data[1024];
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0, i;
        if (RegEnumValueA(key, index, name, &nameSize, NULL, &type, data, &dataSize) != ERROR_SUCCESS) break;
        sprintf(line, "  \"%s\" type %lu:", name, (unsigned long)type);
        append(snapshot, line);
        for (i = 0; i < dataSize; ++i) {
            sprintf(line, " %02X", data[i]);
            append(snapshot, line);
        }
        append(snapshot, "\n");
    }
    for (index = 0;; ++index) {
        char name[256];
        char childShown[600];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, index, name, &nameSize, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        sprintf(childShown, "%s\\%s", shownPath, name);
        snapshotKey(snapshot, key, name, childShown);
    }
    RegCloseKey(key);
}

static void takeSnapshot(Snapshot *snapshot)
{
    snapshot->used = 0;
    snapshot->overflow = 0;
    snapshot->text[0] = '\0';
    snapshotKey(snapshot, HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", "HKLM\\SOFTWARE\\Orvak");
}

/* ------------------------------------------------------------ the records */

static RTD_BOARD_COMMAND commands[64];
static RTD_BOARD_REQUEST requests[64];
static RTD_CAPTURE_MESSAGE messages[128];
static int commandCount, requestCount, messageCount;

/* Reads every record array; a failure to read counts as a failure. */
static void readRecords(void)
{
    checkKit("RtdBoardCommands", RtdBoardCommands(commands, 64, &commandCount));
    checkKit("RtdBoardRequests", RtdBoardRequests(requests, 64, &requestCount));
    checkKit("RtdCaptureMessages", RtdCaptureMessages(messages, 128, &messageCount));
}

/* Index of the first capture message from `from` on, or -1. */
static int findMessage(int from, HWND window, UINT message, WPARAM wParam)
{
    int i;
    for (i = from; i < messageCount; ++i)
        if (messages[i].window == window && messages[i].message == message && messages[i].wParam == wParam) return i;
    return -1;
}

typedef struct Command {
    int id;
    DWORD parameter;
} Command;

/* The board commands from `from` on are exactly these. */
static int commandsAre(int from, const Command *expected, int count)
{
    int i;
    if (commandCount - from != count) return 0;
    for (i = 0; i < count; ++i)
        if (commands[from + i].commandId != expected[i].id || commands[from + i].parameter != expected[i].parameter)
            return 0;
    return 1;
}

/* The outcome of each command request from `from` on, in order: 'F' for one
 * that failed, 'O' for one that went through. */
static void commandOutcomes(int from, char *outcomes, int size)
{
    int i, n = 0;
    for (i = from; i < requestCount && n + 1 < size; ++i)
        if (requests[i].code == RTD_BOARD_REQ_COMMAND) outcomes[n++] = requests[i].failed ? 'F' : 'O';
    outcomes[n] = '\0';
}

static void printDump(void)
{
    static char text[65536];
    int needed = 0;
    if (RtdDumpRecords(text, sizeof text, &needed) == RTD_OK) {
        printf("--- what the test devices received\n%s--- end\n", text);
    } else {
        printf("--- the record dump needs %d bytes\n", needed);
    }
}

/* ----------------------------------------------------------- the host */

static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND createHostWindow(void)
{
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "HostTestWindow";
    RegisterClassA(&windowClass);
    return CreateWindowA("HostTestWindow", "host test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 520, NULL, NULL,
                         windowClass.hInstance, NULL);
}

int main(void)
{
    static Snapshot before, after;
    static const Command bringUp[] = {{RTD_BOARD_CMD_MUTE, 1},
                                      {RTD_BOARD_CMD_MUTE, 1},
                                      {RTD_BOARD_CMD_SOURCE, VS_TUNER_CABLE},
                                      {RTD_BOARD_CMD_CHANNEL, 5},
                                      {RTD_BOARD_CMD_PICTURE, 2}};
    static const Command channelTwice[] = {{RTD_BOARD_CMD_CHANNEL, 12}, {RTD_BOARD_CMD_CHANNEL, 12}};
    static const Command afterSwitch[] = {{RTD_BOARD_CMD_SOURCE, VS_TUNER_CABLE}, {RTD_BOARD_CMD_CHANNEL, 12}};
    RTD_CAPTURE_SLOT slot;
    RTD_DEVICE_STATE state;
    HWND window, firstCapture, secondCapture;
    char outcomes[16];
    int commandMark, requestMark, messageMark;

    window = createHostWindow();
    if (window == NULL) {
        /* Under Wine: no X display and no null display driver
         * (docs/building-on-linux.md).  Nothing was configured yet. */
        printf(
            "host_test: no host window (error %lu): the test needs a display, under Wine an X display or "
            "Wine's null display driver\n",
            (unsigned long)GetLastError());
        return 2;
    }
    takeSnapshot(&before);
    CHECK(!before.overflow);

    /* The library's configuration names the test capture driver; no plug-in:
     * tuner and picture go to the board. */
    checkKit("RtdConfigure(RTD_PLUGIN_NONE)", RtdConfigure(RTD_PLUGIN_NONE));
    checkKit("RtdInstall()", RtdInstall());

    /* Slot 1: a second driver under the same name, the one a driver switch
     * from index 1 finds. */
    checkKit("RtdGetCaptureSlot(1)", RtdGetCaptureSlot(1, &slot));
    slot.present = 1;
    strcpy(slot.name, RTD_STANDARD_DRIVER_NAME);
    strcpy(slot.version, "2.0");
    slot.connects = 1;
    slot.hasOverlay = 1;
    slot.width = 320;
    slot.height = 240;
    slot.bitCount = 16;
    checkKit("RtdSetCaptureSlot(1)", RtdSetCaptureSlot(1, &slot));

    /* Bring-up: the board opened once, muted, input, channel and hue posted,
     * slot 0 connected. */
    checkResult("InitKeloVideo(window, ..., channel 5)",
                InitKeloVideo(window, 10, 10, 320, 240, VS_TUNER_CABLE, 0, 0, 5), RIVUDAZU_OK);
    checkKit("RtdGetDeviceState", RtdGetDeviceState(&state));
    firstCapture = GetKeloCaptureWindow();
    CHECK(state.boardHandlesOpen == 1);
    CHECK(state.connectedSlot == 0);
    CHECK(state.captureWindow == firstCapture && firstCapture != NULL);
    readRecords();
    CHECK(commandsAre(0, bringUp, 5));
    CHECK(findMessage(0, firstCapture, WM_CAP_DRIVER_CONNECT, 0) >= 0);

    /* A channel change whose board command fails once: the first attempt
     * gives the library's board-call result, the second tunes.  The audio is
     * still muted from the bring-up, so no mute bracket takes the fault. */
    commandMark = commandCount;
    requestMark = requestCount;
    messageMark = messageCount;
    checkKit("RtdFailNext(RTD_FAULT_BOARD_COMMAND, 1)", RtdFailNext(RTD_FAULT_BOARD_COMMAND, 1));
    checkResult("SetKeloVideoChannel(12)", SetKeloVideoChannel(12), VERR_BOARD_CALL);
    CHECK(RtdFaultsPending(RTD_FAULT_BOARD_COMMAND) == 0);
    readRecords();
    CHECK(messageCount == messageMark); /* a failed tune switches nothing on */
    checkResult("SetKeloVideoChannel(12)", SetKeloVideoChannel(12), RIVUDAZU_OK);
    readRecords();
    commandOutcomes(requestMark, outcomes, sizeof outcomes);
    CHECK(strcmp(outcomes, "FO") == 0); /* the first failed, the second went through */
    /* The audio was muted by the bring-up: no mute around the tune; the
     * overlay is switched on again after it. */
    CHECK(commandsAre(commandMark, channelTwice, 2));
    CHECK(messageCount == messageMark + 1);
    CHECK(findMessage(messageMark, firstCapture, WM_CAP_SET_OVERLAY, 1) == messageMark);

    /* Driver switch from index 1: the old window disconnected, the new one
     * connected to slot 1, the input and the last channel posted again. */
    commandMark = commandCount;
    messageMark = messageCount;
    checkResult("SetKeloVideoDriver(1)", SetKeloVideoDriver(1), RIVUDAZU_OK);
    secondCapture = GetKeloCaptureWindow();
    checkKit("RtdGetDeviceState", RtdGetDeviceState(&state));
    CHECK(secondCapture != NULL && secondCapture != firstCapture);
    CHECK(state.connectedSlot == 1);
    CHECK(!IsWindow(firstCapture));
    readRecords();
    CHECK(findMessage(messageMark, firstCapture, WM_CAP_DRIVER_DISCONNECT, 0) == messageMark);
    CHECK(findMessage(messageMark, secondCapture, WM_CAP_DRIVER_CONNECT, 1) > messageMark);
    CHECK(messageCount > messageMark && messages[messageCount - 1].window == secondCapture &&
          messages[messageCount - 1].message == WM_CAP_SET_OVERLAY && messages[messageCount - 1].wParam == 1);
    CHECK(commandsAre(commandMark, afterSwitch, 2));

    /* Teardown: the capture driver let go, the board closed. */
    messageMark = messageCount;
    checkResult("DeInitKeloVideo()", DeInitKeloVideo(), RIVUDAZU_OK);
    checkKit("RtdGetDeviceState", RtdGetDeviceState(&state));
    CHECK(state.boardHandlesOpen == 0);
    CHECK(state.connectedSlot == -1);
    readRecords();
    CHECK(findMessage(messageMark, secondCapture, WM_CAP_DRIVER_DISCONNECT, 0) >= messageMark);
    CHECK(GetKeloCaptureWindow() == NULL);

    if (failures) printDump();

    /* The machine as it was found. */
    checkKit("RtdRestoreConfiguration()", RtdRestoreConfiguration());
    takeSnapshot(&after);
    if (strcmp(before.text, after.text) != 0) {
        printf("FAILED: the registry differs after the test\n--- before\n%s--- after\n%s", before.text, after.text);
        ++failures;
    }
    DestroyWindow(window);

    printf(failures ? "host_test: %d FAILED\n" : "host_test: all passed\n", failures);
    return failures ? 1 : 0;
}
