/* reload_cycles.c - a host that loads Rivudazu.dll, brings video up through
 * the kit's test devices, makes a few calls, takes it down and frees the DLL,
 * over and over in one process, and checks that every load succeeds and that
 * the process's handles, GDI and USER objects and private bytes stay flat.
 *
 *   reload_cycles.exe [CYCLES]      (default 1000)
 *
 * After a warm-up of WARM_UP cycles (the loader's and the window system's
 * own caches fill once) the counts are taken as the baseline; at the end
 * each may exceed it by at most its slack below (the private bytes' slack
 * grows with the cycles counted, up to its cap, so that a short run still
 * catches a leak of a page per cycle).  Exit status 0: passed.
 *
 * Built for x64 it loads the bridge and the x64 kit: each cycle's first kit
 * call starts a surrogate and its FreeLibrary ends it, so the counts are the
 * 64-bit host's, and no surrogate of this process may outlive a cycle. */
#include <windows.h>
#include <psapi.h>
#ifdef _WIN64
#include <tlhelp32.h>
#endif

#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <stdio.h>
#include <stdlib.h>

#define WARM_UP                       50
#define HANDLE_SLACK                  4
#define GUI_OBJECT_SLACK              4
#define PRIVATE_BYTES_SLACK_PER_CYCLE 1024
#define PRIVATE_BYTES_SLACK_MIN       (64 * 1024)
#define PRIVATE_BYTES_SLACK_MAX       (1024 * 1024)

typedef struct Counts {
    DWORD handles, gdiObjects, userObjects;
    SIZE_T privateBytes;
} Counts;

/* Where a platform does not answer a count (Wine: GetProcessHandleCount
 * gives 0, GetGuiResources is not implemented), the objects are counted by
 * asking after every handle value below 0x10000, where both hand theirs out:
 * kernel handles with GetHandleInformation, GDI objects with GetObjectType
 * (a handle's low word names its object), windows of this process with
 * IsWindow. */
#define PROBED_HANDLE_END 0x10000

static const char *handleMethod = "GetProcessHandleCount";
static const char *gdiMethod = "GetGuiResources";
static const char *userMethod = "GetGuiResources";

static DWORD probeKernelHandles(void)
{
    DWORD count = 0, flags;
    ULONG_PTR value;
    for (value = 4; value < PROBED_HANDLE_END; value += 4)
        if (GetHandleInformation((HANDLE)value, &flags)) ++count;
    return count;
}

static DWORD probeGdiObjects(void)
{
    DWORD count = 0;
    ULONG_PTR value;
    for (value = 1; value < PROBED_HANDLE_END; ++value)
        if (GetObjectType((HGDIOBJ)value)) ++count;
    return count;
}

static DWORD probeWindows(void)
{
    DWORD count = 0, process;
    ULONG_PTR value;
    for (value = 1; value < PROBED_HANDLE_END; ++value) {
        HWND window = (HWND)value;
        if (!IsWindow(window)) continue;
        process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

static Counts takeCounts(void)
{
    Counts counts;
    PROCESS_MEMORY_COUNTERS_EX memory;
    HANDLE self = GetCurrentProcess();
    counts.handles = 0;
    if (!GetProcessHandleCount(self, &counts.handles) || counts.handles == 0) {
        counts.handles = probeKernelHandles();
        handleMethod = "GetHandleInformation probe";
    }
    counts.gdiObjects = GetGuiResources(self, GR_GDIOBJECTS);
    if (counts.gdiObjects == 0) {
        counts.gdiObjects = probeGdiObjects();
        gdiMethod = "GetObjectType probe";
    }
    counts.userObjects = GetGuiResources(self, GR_USEROBJECTS);
    if (counts.userObjects == 0) {
        counts.userObjects = probeWindows();
        userMethod = "IsWindow probe (windows)";
    }
    ZeroMemory(&memory, sizeof memory);
    memory.cb = sizeof memory;
    K32GetProcessMemoryInfo(self, (PROCESS_MEMORY_COUNTERS *)&memory, sizeof memory);
    /* Wine leaves PrivateUsage 0 and reports the same bytes as PagefileUsage. */
    counts.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return counts;
}

static void pump(void)
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

#ifdef _WIN64
/* The surrogates this process started that still run (an ended one can
 * linger in the snapshot for a moment). */
static int runningSurrogates(void)
{
    PROCESSENTRY32 entry;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    BOOL more;
    int running = 0;
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    ZeroMemory(&entry, sizeof entry);
    entry.dwSize = sizeof entry;
    for (more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        HANDLE process;
        if (entry.th32ParentProcessID != GetCurrentProcessId() ||
            lstrcmpiA(entry.szExeFile, "RivudazuSurrogate.exe") != 0)
            continue;
        process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) ++running;
        if (process) CloseHandle(process);
    }
    CloseHandle(snapshot);
    return running;
}
#endif

#define LOOK_UP(module, name) ((PFN_##name)(void (*)(void))GetProcAddress(module, RIVUDAZU_PROC_##name))

/* One cycle; 0 when every step did what it should. */
static int cycle(HWND host, int number)
{
    PFN_InitKeloVideo init;
    PFN_DeInitKeloVideo deinit;
    PFN_SetKeloVideoChannel channel;
    PFN_SetKeloVideoColorKey colorKey;
    PFN_SetKeloOverlayModeOn overlay;
    PFN_IsSourceSyncd syncd;
    LONG inSync = 0;
    RTD_RESULT installed;
    int failed = 0;
    HMODULE dll = LoadLibraryA("Rivudazu.dll");
    if (!dll) {
        printf("cycle %d: LoadLibraryA failed, error %lu\n", number, (unsigned long)GetLastError());
        return 1;
    }
    installed = RtdInstall();
    if (installed != RTD_OK) {
        printf("cycle %d: RtdInstall: %s\n", number, RtdResultName(installed));
        failed = 1;
    }
    init = LOOK_UP(dll, InitKeloVideo);
    deinit = LOOK_UP(dll, DeInitKeloVideo);
    channel = LOOK_UP(dll, SetKeloVideoChannel);
    colorKey = LOOK_UP(dll, SetKeloVideoColorKey);
    overlay = LOOK_UP(dll, SetKeloOverlayModeOn);
    syncd = LOOK_UP(dll, IsSourceSyncd);
    if (!failed && init && deinit && channel && colorKey && overlay && syncd) {
        RIVUDAZU_RESULT up = init(host, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 5);
        if (up != 0) {
            printf("cycle %d: InitKeloVideo: 0x%08lX\n", number, (unsigned long)up);
            failed = 1;
        }
        if (channel(7) != 0 || !colorKey(0x0000FF00) || overlay(1) != 0 || syncd(&inSync) != 0) {
            printf("cycle %d: a call after bring-up failed\n", number);
            failed = 1;
        }
        pump();
        deinit();
    } else if (!failed) {
        printf("cycle %d: an export is missing\n", number);
        failed = 1;
    }
    if (!FreeLibrary(dll)) {
        printf("cycle %d: FreeLibrary failed\n", number);
        failed = 1;
    }
#ifdef _WIN64
    if (runningSurrogates() != 0) {
        printf("cycle %d: a surrogate still runs after FreeLibrary (or none could be listed)\n", number);
        failed = 1;
    }
#endif
    return failed;
}

/* The test devices' configuration set (restore 0) or put back (1), with the
 * DLL loaded: the x64 kit carries these calls to the surrogate of a loaded
 * bridge (the 32-bit kit answers at any time). */
static RTD_RESULT configuration(int restore)
{
    RTD_RESULT result = RTD_ERR_NOT_LOADED;
    HMODULE dll = LoadLibraryA("Rivudazu.dll");
    if (dll) {
        result = restore ? RtdRestoreConfiguration() : RtdConfigure(RTD_PLUGIN_NONE);
        FreeLibrary(dll);
    }
    return result;
}

static SIZE_T privateBytesSlack(int counted)
{
    SIZE_T slack = counted > 0 ? (SIZE_T)counted * PRIVATE_BYTES_SLACK_PER_CYCLE : 0;
    if (slack < PRIVATE_BYTES_SLACK_MIN) return PRIVATE_BYTES_SLACK_MIN;
    return slack > PRIVATE_BYTES_SLACK_MAX ? PRIVATE_BYTES_SLACK_MAX : slack;
}

static int flat(const char *what, const char *method, SIZE_T base, SIZE_T now, SIZE_T slack)
{
    printf("%-14s %10lu after the warm-up, %10lu at the end (slack %lu; %s)\n", what, (unsigned long)base,
           (unsigned long)now, (unsigned long)slack, method);
    if (base == 0) {
        printf("    FAILED: %s could not be counted\n", what);
        return 0;
    }
    if (now <= base + slack) return 1;
    printf("    FAILED: %s grew by %lu\n", what, (unsigned long)(now - base));
    return 0;
}

int main(int argc, char **argv)
{
    WNDCLASSA windowClass;
    HWND host;
    Counts base = {0, 0, 0, 0}, end;
    int cycles = argc > 1 ? atoi(argv[1]) : 1000;
    int i, failures = 0, ok;
    DWORD started;
    if (cycles <= WARM_UP) cycles = WARM_UP + 1;

    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "ReloadCyclesHost";
    RegisterClassA(&windowClass);
    host = CreateWindowExA(0, "ReloadCyclesHost", "reload cycles", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, NULL, NULL,
                           windowClass.hInstance, NULL);
    if (!host) {
        printf("no host window\n");
        return 1;
    }
    if (configuration(0) != RTD_OK) {
        printf("RtdConfigure failed\n");
        return 1;
    }
    pump();

    started = GetTickCount();
    for (i = 0; i < cycles && failures < 10; ++i) {
        if (i == WARM_UP) base = takeCounts();
        failures += cycle(host, i);
    }
    end = takeCounts();
    printf("%d cycles of load, bring-up, calls, teardown and free in %lu ms; %d failed\n", i,
           (unsigned long)(GetTickCount() - started), failures);
    ok = failures == 0;
    ok &= flat("handles", handleMethod, base.handles, end.handles, HANDLE_SLACK);
    ok &= flat("GDI objects", gdiMethod, base.gdiObjects, end.gdiObjects, GUI_OBJECT_SLACK);
    ok &= flat("USER objects", userMethod, base.userObjects, end.userObjects, GUI_OBJECT_SLACK);
    ok &= flat("private bytes", "GetProcessMemoryInfo", base.privateBytes, end.privateBytes,
               privateBytesSlack(i - WARM_UP));

    if (configuration(1) != RTD_OK) {
        printf("RtdRestoreConfiguration failed\n");
        ok = 0;
    }
#ifdef _WIN64
    {
        int left = runningSurrogates();
        printf("surrogates of this process running at the end: %d\n", left);
        if (left != 0) ok = 0;
    }
#endif
    DestroyWindow(host);
    printf(ok ? "reload cycles: passed\n" : "reload cycles: FAILED\n");
    return ok ? 0 : 1;
}
