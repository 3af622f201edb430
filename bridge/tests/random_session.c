/* random_session.c - random sessions of the 25 exports and the test kit,
 * built twice from this one source: as a 32-bit host of the 32-bit DLL and
 * its kit, and as a 64-bit host of the bridge and the x64 kit.  A seed makes
 * the same steps on both: each export with edge and random arguments (NULL
 * out pointers, no window, an ended window, the library's own windows as the
 * host window), kit scripting between the calls, host actions (the host
 * window ended and made again, messages pumped, a call from a second thread).
 * It prints every step and its answers, and at each session's end the kit's
 * records and the trace this process received, with window handles as roles
 * and thread ids named; compare-random-sessions.sh compares the two prints.
 *
 *   bridge_random_session.exe SEED SESSIONS STEPS
 *
 * Each session runs in a process of its own (the program started again with
 * --session): the library reads its plug-in's name as it loads, and each
 * session has its own plug-in variant, configured here before the session's
 * process loads the library and restored after it.  Exit status 0: every
 * session ran to its end. */
#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ------------------------------------------------------------ the PRNG */

/* xorshift32: the same numbers from the same seed on either build. */
static unsigned int g_random;

static unsigned int Next(void)
{
    unsigned int x = g_random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_random = x;
    return x;
}

static unsigned int Below(unsigned int n) { return Next() % n; }

static unsigned int Mixed(unsigned int seed, unsigned int index)
{
    unsigned int x = seed * 0x9E3779B9u + index * 0x85EBCA6Bu + 0x165667B1u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    return x ? x : 1u;
}

/* An argument as a host might pass it: mostly sensible, now and then an edge. */
static LONG AnyLong(void)
{
    static const LONG edges[] = {0, 1, -1, 2, 255, 256, 65535, 65536, 0x7FFFFFFFL, (LONG)0x80000000UL};
    switch (Below(4)) {
    case 0:
        return edges[Below(sizeof edges / sizeof edges[0])];
    case 1:
        return (LONG)Next();
    default:
        return (LONG)Below(300);
    }
}

/* ------------------------------------------------ the debugger output */

/* What OutputDebugStringA raises; every piece that reaches this process. */
#define DEBUG_PRINT 0x40010006UL
#define CAUGHT_SIZE (1 << 20)

static char g_caught[CAUGHT_SIZE];
static size_t g_caughtLength;
static int g_caughtPieces;
static CRITICAL_SECTION g_caughtLock;

static LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    const char *piece;
    size_t length;
    if (record->ExceptionCode != DEBUG_PRINT || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    piece = (const char *)record->ExceptionInformation[1];
    length = piece ? strlen(piece) : 0;
    EnterCriticalSection(&g_caughtLock);
    /* each piece ends in a separator, so that a lost or split piece shows */
    if (g_caughtLength + length + 2 < sizeof g_caught) {
        memcpy(g_caught + g_caughtLength, piece, length);
        g_caughtLength += length;
        g_caught[g_caughtLength++] = '\x1F';
        g_caught[g_caughtLength] = '\0';
    }
    ++g_caughtPieces;
    LeaveCriticalSection(&g_caughtLock);
    return EXCEPTION_CONTINUE_EXECUTION;
}

static void ForgetCaught(void)
{
    EnterCriticalSection(&g_caughtLock);
    g_caughtLength = 0;
    g_caughtPieces = 0;
    g_caught[0] = '\0';
    LeaveCriticalSection(&g_caughtLock);
}

/* ------------------------------------------------------ windows as roles */

typedef struct Known {
    HWND handle;
    char name[32];
} Known;

static Known g_known[512];
static int g_knownCount;

static const char *Role(HWND window)
{
    static char text[4][48];
    static int turn;
    int i;
    if (!window) return "none";
    turn = (turn + 1) % 4;
    for (i = g_knownCount - 1; i >= 0; --i)
        if (g_known[i].handle == window) {
            sprintf(text[turn], "%s%s", g_known[i].name, IsWindow(window) ? "" : "(ended)");
            return text[turn];
        }
    return IsWindow(window) ? "unknown-window" : "not-a-window";
}

/* Names a window the first time it is seen in a role: kind#n. */
static void Learn(HWND window, const char *kind)
{
    int i, same = 0;
    if (!window || g_knownCount == (int)(sizeof g_known / sizeof g_known[0])) return;
    for (i = g_knownCount - 1; i >= 0; --i)
        if (g_known[i].handle == window) {
            if (strncmp(g_known[i].name, kind, strlen(kind)) == 0) return;
            break;
        }
    for (i = 0; i < g_knownCount; ++i)
        if (strncmp(g_known[i].name, kind, strlen(kind)) == 0) ++same;
    g_known[g_knownCount].handle = window;
    sprintf(g_known[g_knownCount].name, "%s#%d", kind, same + 1);
    ++g_knownCount;
}

/* ------------------------------------------- text that differs per process */

static DWORD g_threads[64];
static int g_threadCount;

static void NoteThread(DWORD id)
{
    if (g_threadCount < (int)(sizeof g_threads / sizeof g_threads[0])) g_threads[g_threadCount++] = id;
}

/* The text with thread ids named (thread#n, by when they were made) and long
 * hexadecimal numbers (handles, addresses) masked. */
static void Masked(const char *text, char *out, size_t size)
{
    size_t at = 0;
    const char *c = text;
    while (*c && at + 16 < size) {
        if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
            const char *end = c + 2;
            while ((*end >= '0' && *end <= '9') || (*end >= 'a' && *end <= 'f') || (*end >= 'A' && *end <= 'F')) ++end;
            if (end - c > 6) {
                memcpy(out + at, "0x*", 3);
                at += 3;
                c = end;
                continue;
            }
            memcpy(out + at, c, (size_t)(end - c));
            at += (size_t)(end - c);
            c = end;
            continue;
        }
        /* a path's folders differ between the layouts: only its file name is kept */
        if (((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z')) && c[1] == ':' && c[2] == '\\') {
            const char *end = c, *name = c;
            while (*end && *end != ' ' && *end != '"') {
                if (*end == '\\') name = end + 1;
                ++end;
            }
            memcpy(out + at, "<folder>\\", 9);
            at += 9;
            c = name;
            continue;
        }
        /* a thread id is named where the text says "thread N" */
        if (*c >= '0' && *c <= '9' && c - text >= 7 && strncmp(c - 7, "thread ", 7) == 0) {
            char *end;
            unsigned long value = strtoul(c, &end, 10);
            int i, named = 0;
            for (i = 0; i < g_threadCount; ++i)
                if (g_threads[i] == value) {
                    at += (size_t)sprintf(out + at, "thread#%d", i + 1);
                    named = 1;
                    break;
                }
            if (!named) {
                memcpy(out + at, c, (size_t)(end - c));
                at += (size_t)(end - c);
            }
            c = end;
            continue;
        }
        if ((unsigned char)*c < 0x20 || (unsigned char)*c >= 0x7F)
            at += (size_t)sprintf(out + at, "\\x%02X", (unsigned)(unsigned char)*c);
        else
            out[at++] = *c;
        ++c;
    }
    out[at] = '\0';
}

static void PrintMasked(const char *prefix, const char *text)
{
    static char masked[8192];
    Masked(text, masked, sizeof masked);
    printf("%s%s\n", prefix, masked);
}

/* ------------------------------------------------------------ the host */

static HWND g_host;          /* the host window now (NULL: ended, not made again yet) */
static HWND g_endedHost;     /* the last host window the host ended */
static HWND g_other;         /* a window of the host's that is none of the others */
static int g_calls, g_steps; /* library calls and steps printed */
static int g_videoUp;        /* the video parent window was there after the last call */

static HWND MakeWindow(const char *title)
{
    return CreateWindowExA(0, "RandomSessionHost", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, NULL,
                           NULL, GetModuleHandleA(NULL), NULL);
}

static void Pump(void)
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

static const char *ResultName(DWORD result)
{
    const char *name = RivudazuResultName(result);
    return name ? name : "board-status";
}

/* --------------------------------------------------- the library's calls */

enum {
    E_InitKeloVideo,
    E_DeInitKeloVideo,
    E_GetKeloCaptureWindow,
    E_GetKeloVideoParentWindow,
    E_SetKeloVideoColorKey,
    E_SetKeloWindowSize,
    E_SetKeloWindowPos,
    E_SetKeloToResizeNow,
    E_SetKeloOverlayModeOn,
    E_SetKeloPreviewModeOn,
    E_SetKeloPreviewRate,
    E_SetKeloVideoDisable,
    E_StartKeloFrameGrab,
    E_SetKeloVideoDriver,
    E_SetKeloVideoSource,
    E_SetKeloVideoChannel,
    E_SetKeloAudioMuteOn,
    E_SetKeloVideoBrightness,
    E_SetKeloVideoContrast,
    E_SetKeloVideoHue,
    E_SetKeloVideoSaturation,
    E_IsSourceSyncd,
    E_GetKeloMaxChannel,
    E_GetKeloMinChannel,
    E_GetKeloVideoSizesBitmap,
    EXPORTS
};

typedef struct Call {
    int which;
    HWND window;   /* InitKeloVideo's host window */
    LONG arg[9];   /* the other arguments, in order */
    int nullOut;   /* the out pointer is NULL */
    DWORD result;  /* the result, as a DWORD (a window as 0 or 1) */
    HWND answered; /* a getter's window */
    DWORD out;     /* the out value, filled with a mark before the call */
} Call;

#define OUT_MARK 0x5AA5C33CUL

static const char *const g_exportNames[EXPORTS] = {
    "InitKeloVideo",          "DeInitKeloVideo",        "GetKeloCaptureWindow", "GetKeloVideoParentWindow",
    "SetKeloVideoColorKey",   "SetKeloWindowSize",      "SetKeloWindowPos",     "SetKeloToResizeNow",
    "SetKeloOverlayModeOn",   "SetKeloPreviewModeOn",   "SetKeloPreviewRate",   "SetKeloVideoDisable",
    "StartKeloFrameGrab",     "SetKeloVideoDriver",     "SetKeloVideoSource",   "SetKeloVideoChannel",
    "SetKeloAudioMuteOn",     "SetKeloVideoBrightness", "SetKeloVideoContrast", "SetKeloVideoHue",
    "SetKeloVideoSaturation", "IsSourceSyncd",          "GetKeloMaxChannel",    "GetKeloMinChannel",
    "GetKeloVideoSizesBitmap"};
static const int g_argCount[EXPORTS] = {8, 0, 0, 0, 1, 2, 4, 0, 1, 2, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};

/* InitKeloVideo's host window: mostly the host's, else one a host should not pass. */
static HWND AnyHostWindow(void)
{
    switch (Below(12)) {
    case 0:
        return NULL;
    case 1:
        return g_endedHost;
    case 2:
        return GetKeloVideoParentWindow();
    case 3:
        return GetKeloCaptureWindow();
    case 4:
        return g_other;
    default:
        return g_host;
    }
}

static LONG Source(void) { return Below(5) ? (LONG)Below(5) : AnyLong(); }
static LONG Flag(void) { return Below(6) ? (LONG)Below(2) : AnyLong(); }
static LONG Rate(void)
{
    static const LONG rates[] = {0, 1, 15, 25, 30, 60, 1000, -1};
    return Below(4) ? rates[Below(sizeof rates / sizeof rates[0])] : AnyLong();
}
static LONG Size(void)
{
    static const LONG sizes[] = {160, 320, 640, 120, 240, 480, 0, -1, 1};
    return Below(4) ? sizes[Below(sizeof sizes / sizeof sizes[0])] : AnyLong();
}

static void MakeArguments(Call *call, int which)
{
    int i;
    memset(call, 0, sizeof *call);
    call->which = which;
    for (i = 0; i < 9; ++i) call->arg[i] = 0;
    switch (which) {
    case E_InitKeloVideo:
        call->window = AnyHostWindow();
        call->arg[0] = Below(3) ? (LONG)Below(50) : AnyLong(); /* left, top */
        call->arg[1] = Below(3) ? (LONG)Below(50) : AnyLong();
        call->arg[2] = Size(); /* width, height */
        call->arg[3] = Size();
        call->arg[4] = Source();
        call->arg[5] = Below(4) ? 0 : (Below(2) ? (LONG)Below(11) - 1 : AnyLong()); /* driver index */
        call->arg[6] = AnyLong();                                                   /* ignored */
        call->arg[7] = AnyLong();                                                   /* channel */
        break;
    case E_SetKeloVideoColorKey:
        call->arg[0] = (LONG)Next();
        break;
    case E_SetKeloWindowSize:
        call->arg[0] = Size();
        call->arg[1] = Size();
        break;
    case E_SetKeloWindowPos:
        call->arg[0] = Below(3) ? (LONG)Below(100) : AnyLong();
        call->arg[1] = Below(3) ? (LONG)Below(100) : AnyLong();
        call->arg[2] = Size();
        call->arg[3] = Size();
        break;
    case E_SetKeloOverlayModeOn:
    case E_SetKeloAudioMuteOn:
        call->arg[0] = Flag();
        break;
    case E_SetKeloPreviewModeOn:
        call->arg[0] = Flag();
        call->arg[1] = Rate();
        break;
    case E_SetKeloPreviewRate:
        call->arg[0] = Rate();
        break;
    case E_SetKeloVideoDriver:
        call->arg[0] = Below(3) ? (LONG)Below(3) : (Below(2) ? (LONG)Below(12) - 1 : AnyLong());
        break;
    case E_SetKeloVideoSource:
        call->arg[0] = Source();
        break;
    case E_SetKeloVideoChannel:
        call->arg[0] = Below(2) ? (LONG)Below(20) : AnyLong();
        break;
    case E_SetKeloVideoBrightness:
    case E_SetKeloVideoContrast:
    case E_SetKeloVideoHue:
    case E_SetKeloVideoSaturation:
        call->arg[0] = Below(3) ? (LONG)Below(256) : AnyLong();
        break;
    case E_IsSourceSyncd:
    case E_GetKeloVideoSizesBitmap:
        call->nullOut = Below(4) == 0;
        break;
    default:
        break;
    }
    call->out = OUT_MARK;
}

static void MakeCall(Call *call)
{
    const LONG *a = call->arg;
    LONG inSync = (LONG)OUT_MARK;
    DWORD sizes = OUT_MARK;
    switch (call->which) {
    case E_InitKeloVideo:
        call->result = InitKeloVideo(call->window, a[0], a[1], a[2], a[3], (DWORD)a[4], a[5], (DWORD)a[6], a[7]);
        break;
    case E_DeInitKeloVideo:
        call->result = DeInitKeloVideo();
        break;
    case E_GetKeloCaptureWindow:
        call->answered = GetKeloCaptureWindow();
        break;
    case E_GetKeloVideoParentWindow:
        call->answered = GetKeloVideoParentWindow();
        break;
    case E_SetKeloVideoColorKey:
        call->result = (DWORD)SetKeloVideoColorKey((DWORD)a[0]);
        break;
    case E_SetKeloWindowSize:
        call->result = SetKeloWindowSize(a[0], a[1]);
        break;
    case E_SetKeloWindowPos:
        call->result = SetKeloWindowPos(a[0], a[1], a[2], a[3]);
        break;
    case E_SetKeloToResizeNow:
        call->result = SetKeloToResizeNow();
        break;
    case E_SetKeloOverlayModeOn:
        call->result = SetKeloOverlayModeOn((DWORD)a[0]);
        break;
    case E_SetKeloPreviewModeOn:
        call->result = SetKeloPreviewModeOn((DWORD)a[0], a[1]);
        break;
    case E_SetKeloPreviewRate:
        call->result = SetKeloPreviewRate(a[0]);
        break;
    case E_SetKeloVideoDisable:
        call->result = SetKeloVideoDisable();
        break;
    case E_StartKeloFrameGrab:
        call->result = StartKeloFrameGrab();
        break;
    case E_SetKeloVideoDriver:
        call->result = SetKeloVideoDriver(a[0]);
        break;
    case E_SetKeloVideoSource:
        call->result = SetKeloVideoSource((DWORD)a[0]);
        break;
    case E_SetKeloVideoChannel:
        call->result = SetKeloVideoChannel(a[0]);
        break;
    case E_SetKeloAudioMuteOn:
        call->result = SetKeloAudioMuteOn((DWORD)a[0]);
        break;
    case E_SetKeloVideoBrightness:
        call->result = SetKeloVideoBrightness(a[0]);
        break;
    case E_SetKeloVideoContrast:
        call->result = SetKeloVideoContrast(a[0]);
        break;
    case E_SetKeloVideoHue:
        call->result = SetKeloVideoHue(a[0]);
        break;
    case E_SetKeloVideoSaturation:
        call->result = SetKeloVideoSaturation(a[0]);
        break;
    case E_IsSourceSyncd:
        call->result = IsSourceSyncd(call->nullOut ? NULL : &inSync);
        call->out = (DWORD)inSync;
        break;
    case E_GetKeloMaxChannel:
        call->result = GetKeloMaxChannel();
        break;
    case E_GetKeloMinChannel:
        call->result = GetKeloMinChannel();
        break;
    case E_GetKeloVideoSizesBitmap:
        call->result = GetKeloVideoSizesBitmap(call->nullOut ? NULL : &sizes);
        call->out = sizes;
        break;
    default:
        break;
    }
}

static void PrintCall(const Call *call, const char *where)
{
    char text[512];
    int i, at;
    at = sprintf(text, "call %s(", g_exportNames[call->which]);
    if (call->which == E_InitKeloVideo) at += sprintf(text + at, "%s, ", Role(call->window));
    for (i = 0; i < g_argCount[call->which]; ++i) at += sprintf(text + at, "%s%ld", i ? ", " : "", (long)call->arg[i]);
    if (call->which == E_IsSourceSyncd || call->which == E_GetKeloVideoSizesBitmap)
        at += sprintf(text + at, "%s", call->nullOut ? "NULL" : "&out");
    at += sprintf(text + at, ")%s", where);
    if (call->which == E_GetKeloCaptureWindow || call->which == E_GetKeloVideoParentWindow)
        printf("%s = %s\n", text, Role(call->answered));
    else if (call->which == E_SetKeloVideoColorKey || call->which == E_GetKeloMaxChannel ||
             call->which == E_GetKeloMinChannel)
        printf("%s = %lu\n", text, (unsigned long)call->result);
    else
        printf("%s = 0x%08lX %s\n", text, (unsigned long)call->result, ResultName(call->result));
    if ((call->which == E_IsSourceSyncd || call->which == E_GetKeloVideoSizesBitmap) && !call->nullOut)
        printf("  out 0x%08lX%s\n", (unsigned long)call->out, call->out == OUT_MARK ? " (not written)" : "");
    ++g_calls;
}

/* After a call on the host's thread: the library's windows as the host sees them. */
static void PrintWindows(void)
{
    HWND parent, capture;
    /* As a host's message loop does between calls: the library's windows
     * handle what a call left them (a paint places the capture window at
     * the video size).  A 64-bit host's surrogate does that as soon as the
     * call returns; a 32-bit host only when it handles its messages, so
     * without this the two would see the size of a later call. */
    Pump();
    parent = GetKeloVideoParentWindow();
    capture = GetKeloCaptureWindow();
    Learn(parent, "parent");
    Learn(capture, "capture");
    g_videoUp = parent != NULL;
    printf("  windows parent=%s capture=%s", Role(parent), Role(capture));
    if (parent) {
        RECT rect;
        POINT corner;
        printf(" parent-of-parent=%s visible=%d", Role(GetParent(parent)), IsWindowVisible(parent) ? 1 : 0);
        if (GetWindowRect(parent, &rect)) {
            corner.x = rect.left;
            corner.y = rect.top;
            if (GetParent(parent)) ScreenToClient(GetParent(parent), &corner);
            printf(" at %ld,%ld size %ldx%ld", (long)corner.x, (long)corner.y, (long)(rect.right - rect.left),
                   (long)(rect.bottom - rect.top));
        }
    }
    if (capture) {
        RECT rect;
        printf(" parent-of-capture=%s visible=%d", Role(GetParent(capture)), IsWindowVisible(capture) ? 1 : 0);
        if (GetWindowRect(capture, &rect))
            printf(" size %ldx%ld", (long)(rect.right - rect.left), (long)(rect.bottom - rect.top));
    }
    printf("\n");
}

static DWORD WINAPI RunOnWorker(void *context)
{
    MakeCall((Call *)context);
    return 0;
}

/* The call on a thread of its own while this one handles its messages (a
 * 64-bit host's messages sent by the library's windows arrive here). */
static void CallFromWorker(Call *call)
{
    DWORD id = 0;
    HANDLE worker = CreateThread(NULL, 0, RunOnWorker, call, CREATE_SUSPENDED, &id);
    if (!worker) {
        printf("call %s from a second thread: no thread\n", g_exportNames[call->which]);
        return;
    }
    NoteThread(id);
    ResumeThread(worker);
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) Pump();
    CloseHandle(worker);
    PrintCall(call, " from a second thread");
}

/* ------------------------------------------------------ the kit's steps */

static void Kit(const char *call, RTD_RESULT result)
{
    printf("kit %s = %d %s\n", call, result, RtdResultName(result));
}

enum {
    K_FLAG,
    K_SYNC,
    K_LAST_STATUS,
    K_STATUS,
    K_MASK,
    K_BYTES,
    K_TEXT,
    K_FORMAT_WIDTH,
    K_FORMAT_HEIGHT,
    K_FORMAT_BITS,
    K_MILLISECONDS
};

typedef struct Knob {
    const char *name;
    int type;
    size_t offset;
} Knob;

#define BOARD_KNOB(type, name, value, what) {#name, K_##type, offsetof(RTD_BOARD_SCRIPT, name)},
#define SLOT_KNOB(type, name, value, what)  {#name, K_##type, offsetof(RTD_CAPTURE_SLOT, name)},
static const Knob g_boardKnobs[] = {RTD_BOARD_SCRIPT_KNOBS(BOARD_KNOB)};
static const Knob g_slotKnobs[] = {RTD_CAPTURE_SLOT_KNOBS(SLOT_KNOB)};

/* Sets a knob of the struct at base to a value of its type; its text in value. */
static void SetKnob(void *base, const Knob *knob, char *value)
{
    static const char *const texts[] = {"", RTD_STANDARD_DRIVER_NAME, "Second Capture Driver", "1.0", "x"};
    static const DWORD statuses[] = {0, 0x10000UL, 0x70044014UL, 0x1UL, 0xFFFF0000UL};
    char *field = (char *)base + knob->offset;
    DWORD d;
    LONG l;
    int i;
    switch (knob->type) {
    case K_FLAG:
    case K_SYNC:
        /* on less often than off, so that the video can come up */
        i = Below(8) ? (Below(3) == 0) : (int)Next();
        memcpy(field, &i, sizeof i);
        sprintf(value, "%d", i);
        break;
    case K_LAST_STATUS:
        i = (int)Below(5); /* 4: refused */
        memcpy(field, &i, sizeof i);
        sprintf(value, "%d", i);
        break;
    case K_STATUS:
        d = Below(3) ? statuses[Below(sizeof statuses / sizeof statuses[0])] : Next();
        memcpy(field, &d, sizeof d);
        sprintf(value, "0x%lX", (unsigned long)d);
        break;
    case K_MASK:
        d = Below(2) ? Below(0x20) : Next();
        memcpy(field, &d, sizeof d);
        sprintf(value, "0x%lX", (unsigned long)d);
        break;
    case K_BYTES:
        /* At most 1 MiB, not any 32-bit number: the library allocates a
         * format block of the size the driver names, and a block of hundreds
         * of megabytes may be had in one 32-bit process and not in another
         * (the 32-bit host's and the surrogate's memory are laid out
         * differently): a difference of the processes, not of the bridge.
         * The test driver refuses blocks over 16 MiB. */
        d = Below(3) ? Below(2000) : (Below(2) ? 0xFFFFFFFFUL : Below(0x100000));
        memcpy(field, &d, sizeof d);
        sprintf(value, "%lu", (unsigned long)d);
        break;
    case K_TEXT:
        strcpy(field, texts[Below(sizeof texts / sizeof texts[0])]);
        sprintf(value, "\"%s\"", field);
        break;
    case K_FORMAT_WIDTH:
    case K_FORMAT_HEIGHT:
        l = Size();
        memcpy(field, &l, sizeof l);
        sprintf(value, "%ld", (long)l);
        break;
    case K_FORMAT_BITS: {
        static const WORD bits[] = {0, 8, 16, 24, 32, 1};
        WORD w = bits[Below(sizeof bits / sizeof bits[0])];
        memcpy(field, &w, sizeof w);
        sprintf(value, "%u", (unsigned)w);
        break;
    }
    case K_MILLISECONDS:
        /* short: the run is timed; now and then one above the limit */
        d = Below(10) ? Below(3) : RTD_MAX_DELAY + 1;
        memcpy(field, &d, sizeof d);
        sprintf(value, "%lu", (unsigned long)d);
        break;
    default:
        break;
    }
}

static const int g_boardCommands[] = {RTD_BOARD_CMD_CHANNEL, RTD_BOARD_CMD_SOURCE, RTD_BOARD_CMD_MUTE,
                                      RTD_BOARD_CMD_PICTURE, RTD_BOARD_CMD_SIGNAL_LOCK};
static UINT g_captureMessages[201];
static int g_captureMessageCount;

static int AnyCommand(void)
{
    if (Below(10) == 0) return Below(2) ? 256 : -1;
    return g_boardCommands[Below(sizeof g_boardCommands / sizeof g_boardCommands[0])];
}

static UINT AnyCaptureMessage(void)
{
    if (Below(12) == 0 || !g_captureMessageCount) return WM_USER + 201; /* outside the capture messages */
    return g_captureMessages[Below((unsigned)g_captureMessageCount)];
}

static int Count(void) { return Below(8) ? (int)Below(3) : -1; }

static void PrintPicture(void)
{
    RTD_PICTURE_STATE picture;
    RTD_RESULT result;
    memset(&picture, 0, sizeof picture);
    result = RtdGetPictureState(&picture);
    Kit("RtdGetPictureState(&picture)", result);
    if (result == RTD_OK)
        printf("  input %d channel %ld brightness %d contrast %d hue %d saturation %d in-sync %d muted %d frame %lu\n",
               picture.input, (long)picture.channel, picture.brightness, picture.contrast, picture.hue,
               picture.saturation, picture.inSync, picture.muted, (unsigned long)picture.frame);
}

static void PrintDeviceState(void)
{
    RTD_DEVICE_STATE state;
    RTD_RESULT result;
    memset(&state, 0, sizeof state);
    result = RtdGetDeviceState(&state);
    Kit("RtdGetDeviceState(&state)", result);
    if (result == RTD_OK)
        printf(
            "  board-handles %d capture-windows %d last %s slot %d overlay %d preview %d interval %lu copied %d "
            "plug-in %d\n",
            state.boardHandlesOpen, state.captureWindows, Role(state.captureWindow), state.connectedSlot,
            state.overlayOn, state.previewOn, (unsigned long)state.previewInterval, state.framesCopied,
            state.pluginLoaded);
}

static void PrintRecords(void);

static void KitStep(void)
{
    char text[256], value[128];
    switch (Below(15)) {
    case 0: {
        RTD_BOARD_SCRIPT board;
        const Knob *knob = &g_boardKnobs[Below(sizeof g_boardKnobs / sizeof g_boardKnobs[0])];
        RTD_RESULT got = RtdGetBoardScript(&board);
        Kit("RtdGetBoardScript(&board)", got);
        if (got != RTD_OK) break;
        SetKnob(&board, knob, value);
        sprintf(text, "RtdSetBoardScript(%s=%s)", knob->name, value);
        Kit(text, RtdSetBoardScript(&board));
        break;
    }
    case 1: {
        RTD_CAPTURE_SLOT slot;
        const int number = Below(10) ? (int)Below(3) : (Below(2) ? 10 : -1);
        const Knob *knob = &g_slotKnobs[Below(sizeof g_slotKnobs / sizeof g_slotKnobs[0])];
        RTD_RESULT got = RtdGetCaptureSlot(number < 0 || number > 9 ? 0 : number, &slot);
        Kit("RtdGetCaptureSlot(slot, &slot)", got);
        if (got != RTD_OK) break;
        SetKnob(&slot, knob, value);
        sprintf(text, "RtdSetCaptureSlot(%d, %s=%s)", number, knob->name, value);
        Kit(text, RtdSetCaptureSlot(number, &slot));
        break;
    }
    case 2: {
        const int id = AnyCommand(), count = Below(8) ? (int)Below(3) : -1;
        sprintf(text, "RtdBoardCommandFailsNext(%d, %d)", id, count);
        Kit(text, RtdBoardCommandFailsNext(id, count));
        break;
    }
    case 3: {
        const int id = AnyCommand();
        switch (Below(4)) {
        case 0: {
            const int fails = (int)Below(2);
            sprintf(text, "RtdBoardCommandFails(%d, %d)", id, fails);
            Kit(text, RtdBoardCommandFails(id, fails));
            break;
        }
        case 1: {
            const DWORD status = Below(2) ? 0 : (Below(2) ? 0x10000UL : Next());
            sprintf(text, "RtdBoardCommandStatus(%d, 0x%lX)", id, (unsigned long)status);
            Kit(text, RtdBoardCommandStatus(id, status));
            break;
        }
        case 2: {
            const int keep = (int)Below(2);
            sprintf(text, "RtdBoardCommandKeepsStatus(%d, %d)", id, keep);
            Kit(text, RtdBoardCommandKeepsStatus(id, keep));
            break;
        }
        default: {
            const int replies = (int)Below(2);
            const DWORD reply = Below(3);
            sprintf(text, "RtdBoardCommandReply(%d, %d, %lu)", id, replies, (unsigned long)reply);
            Kit(text, RtdBoardCommandReply(id, replies, reply));
            break;
        }
        }
        break;
    }
    case 4: {
        const UINT message = AnyCaptureMessage();
        const int count = Count();
        const char *name = RtdCaptureMessageName(message);
        sprintf(text, "RtdCaptureMessageFails(%s, %d)", name ? name : "outside", count);
        Kit(text, RtdCaptureMessageFails(message, count));
        break;
    }
    case 5: {
        const int input = Below(8) ? (int)Below(5) : (Below(2) ? 5 : -1), has = (int)Below(2);
        sprintf(text, "RtdInputSignal(%d, %d)", input, has);
        Kit(text, RtdInputSignal(input, has));
        break;
    }
    case 6: {
        const LONG channel = Below(4) ? (LONG)Below(20) : AnyLong();
        const int locks = (int)Below(2);
        sprintf(text, "RtdChannelLock(%ld, %d)", (long)channel, locks);
        Kit(text, RtdChannelLock(channel, locks));
        break;
    }
    case 7: {
        const int kind = Below(14) ? (int)Below(RTD_FAULT_KINDS) : RTD_FAULT_KINDS;
        const int count = Below(8) ? (int)Below(3) : -1;
        sprintf(text, "RtdFailNext(%d, %d)", kind, count);
        Kit(text, RtdFailNext(kind, count));
        printf("  pending %d\n", RtdFaultsPending(kind));
        break;
    }
    case 8: {
        static const LONG ids[] = {RIVUDAZU_TVPARAM_VIDEO_INPUT, RIVUDAZU_TVPARAM_CHANNEL, RIVUDAZU_TVPARAM_BRIGHTNESS,
                                   RIVUDAZU_TVPARAM_CONTRAST,    RIVUDAZU_TVPARAM_HUE,     RIVUDAZU_TVPARAM_SATURATION,
                                   RIVUDAZU_TVPARAM_AUDIO};
        const LONG id = ids[Below(sizeof ids / sizeof ids[0])];
        const LONG answer = Below(2) ? (LONG)Below(2) : AnyLong();
        RtdPluginAnswer(id, answer);
        printf("kit RtdPluginAnswer(%ld, %ld)\n", (long)id, (long)answer);
        break;
    }
    case 9: {
        const int on = Below(3) == 0;
        if (Below(2)) {
            RtdCaptureFailCreateWindow(on);
            printf("kit RtdCaptureFailCreateWindow(%d)\n", on);
        } else {
            RtdCaptureNoParentNotify(on);
            printf("kit RtdCaptureNoParentNotify(%d)\n", on);
        }
        break;
    }
    case 10:
        PrintPicture();
        break;
    case 11:
        PrintDeviceState();
        break;
    case 13:
        /* the records so far first: a reset takes them */
        PrintRecords();
        RtdReset();
        printf("kit RtdReset()\n");
        break;
    case 12: {
        const DWORD delay = Below(6) ? Below(3) : RTD_MAX_DELAY + 1;
        sprintf(text, "RtdPluginAnswerDelay(%lu)", (unsigned long)delay);
        Kit(text, RtdPluginAnswerDelay(delay));
        break;
    }
    default: {
        const int kind = (int)Below(RTD_FAULT_KINDS);
        printf("kit RtdFaultsPending(%d) = %d\n", kind, RtdFaultsPending(kind));
        break;
    }
    }
}

/* ------------------------------------------------------ the host's steps */

static void HostStep(void)
{
    switch (Below(6)) {
    case 0:
        if (g_host) {
            DestroyWindow(g_host);
            Learn(g_host, "host");
            g_endedHost = g_host;
            g_host = NULL;
            printf("host ends its window\n");
        } else {
            g_host = MakeWindow("host");
            ShowWindow(g_host, SW_SHOWNOACTIVATE);
            Learn(g_host, "host");
            printf("host makes a window: %s\n", Role(g_host));
        }
        Pump();
        break;
    case 1: {
        HWND capture = GetKeloCaptureWindow();
        Learn(capture, "capture");
        printf("host sends WM_CLOSE to %s\n", Role(capture));
        if (capture) SendMessageA(capture, WM_CLOSE, 0, 0);
        Pump();
        break;
    }
    default:
        printf("host pumps its messages\n");
        Pump();
        break;
    }
}

/* ------------------------------------------------------- the records */

static void PrintRecords(void)
{
    int count = 0, i;
    RTD_RESULT result;

    result = RtdBoardOpens(NULL, 0, &count);
    Kit("RtdBoardOpens(NULL, 0, &count)", result);
    if (result == RTD_OK && count > 0) {
        RTD_BOARD_OPEN *opens = (RTD_BOARD_OPEN *)calloc((size_t)count, sizeof *opens);
        Kit("RtdBoardOpens(records, count, &count)", RtdBoardOpens(opens, count, &count));
        for (i = 0; i < count; ++i)
            printf("rec board-open access=0x%lX share=0x%lX disposition=%lu flags=0x%lX refused=%d\n",
                   (unsigned long)opens[i].access, (unsigned long)opens[i].share, (unsigned long)opens[i].disposition,
                   (unsigned long)opens[i].flags, opens[i].refused);
        free(opens);
    }
    result = RtdBoardRequests(NULL, 0, &count);
    Kit("RtdBoardRequests(NULL, 0, &count)", result);
    if (result == RTD_OK && count > 0) {
        RTD_BOARD_REQUEST *requests = (RTD_BOARD_REQUEST *)calloc((size_t)count, sizeof *requests);
        Kit("RtdBoardRequests(records, count, &count)", RtdBoardRequests(requests, count, &count));
        for (i = 0; i < count; ++i)
            printf("rec board-request 0x%lX in=%d/%lu out=%d/%lu returned=%d failed=%d\n",
                   (unsigned long)requests[i].code, requests[i].hasInput, (unsigned long)requests[i].inSize,
                   requests[i].hasOutput, (unsigned long)requests[i].outSize, requests[i].hasReturned,
                   requests[i].failed);
        free(requests);
    }
    result = RtdBoardCommands(NULL, 0, &count);
    Kit("RtdBoardCommands(NULL, 0, &count)", result);
    if (result == RTD_OK && count > 0) {
        RTD_BOARD_COMMAND *commands = (RTD_BOARD_COMMAND *)calloc((size_t)count, sizeof *commands);
        if (count > 1)
            Kit("RtdBoardCommands(records, count - 1, &count)", RtdBoardCommands(commands, count - 1, &count));
        Kit("RtdBoardCommands(records, count, &count)", RtdBoardCommands(commands, count, &count));
        for (i = 0; i < count; ++i)
            printf("rec board-command %d parameter=0x%lX word=0x%X status-before=0x%lX\n", commands[i].commandId,
                   (unsigned long)commands[i].parameter, (unsigned)commands[i].commandWord,
                   (unsigned long)commands[i].statusBefore);
        free(commands);
    }
    result = RtdCaptureMessages(NULL, 0, &count);
    Kit("RtdCaptureMessages(NULL, 0, &count)", result);
    if (result == RTD_OK && count > 0) {
        RTD_CAPTURE_MESSAGE *messages = (RTD_CAPTURE_MESSAGE *)calloc((size_t)count, sizeof *messages);
        RTD_CAPTURE_MESSAGE last;
        Kit("RtdCaptureMessages(records, count, &count)", RtdCaptureMessages(messages, count, &count));
        for (i = 0; i < count; ++i) {
            const char *name = RtdCaptureMessageName(messages[i].message);
            /* lParam is an address in the library's process, or a number */
            printf("rec capture %s to %s wParam=%lu lParam=%s\n", name ? name : "?", Role(messages[i].window),
                   (unsigned long)messages[i].wParam,
                   messages[i].lParam == 0 ? "0" : (messages[i].lParam < 0x10000 ? "small" : "address"));
        }
        Kit("RtdCaptureMessageAt(count - 1, &last)", RtdCaptureMessageAt(count - 1, &last));
        printf("  the same as the array's last: %s\n",
               last.message == messages[count - 1].message && last.window == messages[count - 1].window &&
                       last.wParam == messages[count - 1].wParam && last.lParam == messages[count - 1].lParam
                   ? "yes"
                   : "no");
        free(messages);
    }
    result = RtdPluginCalls(NULL, 0, &count);
    Kit("RtdPluginCalls(NULL, 0, &count)", result);
    if (result == RTD_OK && count > 0) {
        RTD_PLUGIN_CALL *calls = (RTD_PLUGIN_CALL *)calloc((size_t)count, sizeof *calls);
        Kit("RtdPluginCalls(records, count, &count)", RtdPluginCalls(calls, count, &count));
        for (i = 0; i < count; ++i)
            printf("rec plugin SetTVParam(%ld, %ld) -> %ld\n", (long)calls[i].id, (long)calls[i].value,
                   (long)calls[i].answer);
        free(calls);
    }
    result = RtdTraceLines(NULL, 0, &count);
    Kit("RtdTraceLines(NULL, 0, &count)", result);
    if (result == RTD_OK && count > 0) {
        RTD_TRACE_LINE *lines = (RTD_TRACE_LINE *)calloc((size_t)count, sizeof *lines);
        Kit("RtdTraceLines(records, count, &count)", RtdTraceLines(lines, count, &count));
        for (i = 0; i < count; ++i) {
            char prefix[64];
            sprintf(prefix, "rec trace pieces=%d complete=%d | ", lines[i].pieces, lines[i].complete);
            PrintMasked(prefix, lines[i].text);
        }
        free(lines);
    }
    for (i = 0; i < RTD_FAULT_KINDS; ++i) printf("rec fault %d pending %d\n", i, RtdFaultsPending(i));
    PrintDeviceState();
    PrintPicture();
    {
        int needed = 0;
        result = RtdDumpRecords(NULL, 0, &needed);
        Kit("RtdDumpRecords(NULL, 0, &needed)", result);
        if (result == RTD_OK && needed > 0) {
            char *dump = (char *)malloc((size_t)needed), *line, *next;
            Kit("RtdDumpRecords(dump, needed, &needed)", RtdDumpRecords(dump, needed, &needed));
            for (line = dump; line && *line; line = next) {
                next = strchr(line, '\n');
                if (next) *next++ = '\0';
                PrintMasked("rec dump | ", line);
            }
            free(dump);
        }
    }
}

/* What this process's debugger output received, piece by piece. */
static void PrintCaught(void)
{
    char *piece, *end;
    EnterCriticalSection(&g_caughtLock);
    printf("debug output: %d pieces\n", g_caughtPieces);
    for (piece = g_caught; *piece; piece = end + 1) {
        end = strchr(piece, '\x1F');
        if (!end) break;
        *end = '\0';
        PrintMasked("rec piece | ", piece);
    }
    LeaveCriticalSection(&g_caughtLock);
}

/* ---------------------------------------------------------- a session */

/* InitKeloVideo as a host calls it: its window, a usual size, an input. */
static void BringUp(Call *call)
{
    if (!g_host) {
        g_host = MakeWindow("host");
        ShowWindow(g_host, SW_SHOWNOACTIVATE);
        Learn(g_host, "host");
        printf("host makes a window: %s\n", Role(g_host));
    }
    MakeArguments(call, E_InitKeloVideo);
    call->window = g_host;
    call->arg[2] = 320;
    call->arg[3] = 240;
    call->arg[4] = (LONG)Below(5);
    call->arg[5] = 0;
}

static int RunSession(unsigned int seed, unsigned int index, int steps)
{
    WNDCLASSA windowClass;
    Call first;
    int step, message;
    static char buffer[1 << 16];

    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    InitializeCriticalSection(&g_caughtLock);
    AddVectoredExceptionHandler(1, CatchDebugOutput);
    NoteThread(GetCurrentThreadId());
    g_random = Mixed(seed, index);

    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "RandomSessionHost";
    RegisterClassA(&windowClass);
    g_host = MakeWindow("host");
    g_other = MakeWindow("other");
    ShowWindow(g_host, SW_SHOWNOACTIVATE);
    Learn(g_host, "host");
    Learn(g_other, "other");

    /* The first call starts a 64-bit host's surrogate, which loads the
     * library then: its load's trace arrives with it, while a 32-bit host's
     * came as it loaded, before this program ran.  Neither is compared. */
    printf("session %u of seed %u, %d steps\n", index, seed, steps);
    printf("call GetKeloMinChannel() = %lu\n", (unsigned long)GetKeloMinChannel());
    ForgetCaught();
    Kit("RtdInstall()", RtdInstall());
    for (message = 0; message <= 200; ++message)
        if (RtdCaptureMessageName((UINT)(WM_USER + message)))
            g_captureMessages[g_captureMessageCount++] = (UINT)(WM_USER + message);
    printf("capture messages named: %d\n", g_captureMessageCount);

    /* Video up first, so that the steps mostly find it up. */
    BringUp(&first);
    MakeCall(&first);
    PrintCall(&first, "");
    PrintWindows();

    for (step = 0; step < steps; ++step) {
        const unsigned int kind = Below(100);
        printf("- step %d\n", step);
        if (kind < 56) {
            Call call;
            /* video down: now and then a bring-up as a host makes it */
            if (!g_videoUp && Below(3) == 0)
                BringUp(&call);
            else
                MakeArguments(&call, Below(10) == 0 ? E_InitKeloVideo : (int)Below(EXPORTS));
            MakeCall(&call);
            PrintCall(&call, "");
            PrintWindows();
        } else if (kind < 62) {
            /* InitKeloVideo included: a bring-up in a window of the host's
             * thread is refused on another, as the calls that use the video */
            Call call;
            MakeArguments(&call, (int)Below(EXPORTS));
            CallFromWorker(&call);
            PrintWindows();
        } else if (kind < 88) {
            KitStep();
        } else {
            HostStep();
        }
        ++g_steps;
        fflush(stdout);
    }

    {
        Call last;
        MakeArguments(&last, E_DeInitKeloVideo);
        MakeCall(&last);
        PrintCall(&last, "");
        PrintWindows();
    }
    Pump();
    PrintRecords();
    PrintCaught();
    printf("session %u: %d steps, %d calls\n", index, g_steps, g_calls);
    if (g_host) DestroyWindow(g_host);
    DestroyWindow(g_other);
    fflush(stdout);
    return 0;
}

/* ------------------------------------------------------ the sessions */

/* Runs this program again for one session, its output into ours. */
static int RunSessionProcess(unsigned int seed, unsigned int index, int steps)
{
    char program[MAX_PATH], command[MAX_PATH + 64];
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD status = 1;
    if (!GetModuleFileNameA(NULL, program, sizeof program)) return -1;
    sprintf(command, "\"%s\" --session %u %u %d", program, seed, index, steps);
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    fflush(stdout);
    if (!CreateProcessA(program, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)status;
}

int main(int argc, char **argv)
{
    unsigned int seed, sessions, index;
    int steps, failed = 0;
    if (argc == 5 && strcmp(argv[1], "--session") == 0)
        return RunSession((unsigned)strtoul(argv[2], NULL, 10), (unsigned)strtoul(argv[3], NULL, 10), atoi(argv[4]));
    if (argc != 4) {
        fprintf(stderr, "usage: %s SEED SESSIONS STEPS\n", argv[0]);
        return 2;
    }
    seed = (unsigned)strtoul(argv[1], NULL, 10);
    sessions = (unsigned)strtoul(argv[2], NULL, 10);
    steps = atoi(argv[3]);
    /* The trace on for the sessions' processes, which read it as the library loads. */
    WritePrivateProfileStringA("ReruZuv", "dddebug", "1", "SYSTEM.INI");
    for (index = 0; index < sessions; ++index) {
        int variant, status;
        char text[64];
        g_random = Mixed(seed, index + 0x10000u);
        variant = (int)Below(4);
        sprintf(text, "RtdConfigure(%d)", variant);
        Kit(text, RtdConfigure(variant));
        status = RunSessionProcess(seed, index, steps);
        printf("session %u exit status %d\n", index, status);
        if (status != 0) failed = 1;
        Kit("RtdRestoreConfiguration()", RtdRestoreConfiguration());
    }
    WritePrivateProfileStringA("ReruZuv", "dddebug", NULL, "SYSTEM.INI");
    fflush(stdout);
    return failed;
}
