// wine_bench.cpp - under Wine, against the real Rivudazu.dll through the test
// devices: every export beside its floor, timed in the same run, then the
// cost of loading and freeing the DLL beside what its load entry must cost.
// Timings on a shared machine are noisy: this is no test.
//   wine_bench.exe [--rounds N] [--filter TEXT] [--once]
//   --filter: only the rows whose name holds TEXT; --once: each row's export
//   and floor called once between marks, for a relay log, and nothing timed.
#include "bench/export_cases.h"
#include "bench/ratio_table.h"

#include "testdevices/windows/load_notification.h"
#include "harness/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <x86intrin.h>

namespace {

const double kExportBudget = 1.05;
const double kLoadBudget = 1.10;
// Each timed batch runs about this long; the best of the rounds counts.
const double kBatchSeconds = 0.004;
int g_rounds = 9;

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds for `count` calls of call.
double Batch(void (*call)(), long count)
{
    bench::ForgetRecords();
    const double start = Now();
    for (long i = 0; i < count; ++i) call();
    return Now() - start;
}

// The processor's time-stamp counter, in seconds: the performance counter
// ticks in 100 ns under Wine, too coarse for one call of a setter.
double SecondsPerCycle()
{
    static const double perCycle = [] {
        const double start = Now();
        const unsigned long long cycles = __rdtsc();
        while (Now() - start < 0.02) {
        }
        return (Now() - start) / static_cast<double>(__rdtsc() - cycles);
    }();
    return perCycle;
}

// Seconds for one call of call, its prepare step before it and not timed.
double OneCall(void (*call)(), void (*prepare)())
{
    prepare();
    const unsigned long long start = __rdtsc();
    call();
    return static_cast<double>(__rdtsc() - start) * SecondsPerCycle();
}

void Nothing() {}

// The mean of the middle half of the samples: the calls that the machine
// disturbed are left out, and the mean resolves finer than the counter ticks.
double MiddleMean(std::vector<double> &samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t begin = samples.size() / 4, end = samples.size() - samples.size() / 4;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += samples[i];
    return sum / static_cast<double>(end - begin);
}

// Nanoseconds per call.  Without a prepare step: the best round of batches
// that alternate between the export and its floor.  With one, each call is
// timed on its own, as what a floor leaves behind can cost the step far more
// than what its export leaves (a floor that ends the library's windows has
// the step bring the video up again): the export, its floor and an empty
// call in turn, the middle mean of each, the empty call's (the clock's own cost)
// taken off.
void TimeCase(const bench::ExportCase &c, double &exportNs, double &floorNs)
{
    if (!c.prepare) {
        long count = 16;
        while (count < (1L << 24) && Batch(c.exportCall, count) < kBatchSeconds / 4) count *= 2;
        count *= 4;
        double bestExport = 1e30, bestFloor = 1e30;
        for (int round = 0; round < g_rounds; ++round) {
            bestExport = std::min(bestExport, Batch(c.exportCall, count));
            if (c.floorCall) bestFloor = std::min(bestFloor, Batch(c.floorCall, count));
        }
        exportNs = bestExport * 1e9 / count;
        floorNs = c.floorCall ? bestFloor * 1e9 / count : 0;
        return;
    }
    SecondsPerCycle();  // calibrated before the first call is timed
    bench::ForgetRecords();
    // Calls of each per round: enough for a batch's time, at least 16.
    long count = 16;
    for (;;) {
        double spent = 0;
        for (long i = 0; i < count; ++i) spent += OneCall(c.exportCall, c.prepare);
        if (spent >= kBatchSeconds || count >= (1L << 20)) break;
        count *= 2;
    }
    std::vector<double> exports, floors, clocks;
    for (int round = 0; round < g_rounds; ++round) {
        bench::ForgetRecords();
        for (long i = 0; i < count; ++i) {
            exports.push_back(OneCall(c.exportCall, c.prepare));
            if (c.floorCall) floors.push_back(OneCall(c.floorCall, c.prepare));
            clocks.push_back(OneCall(Nothing, c.prepare));
        }
    }
    const double clock = MiddleMean(clocks);
    exportNs = (MiddleMean(exports) - clock) * 1e9;
    floorNs = c.floorCall ? (MiddleMean(floors) - clock) * 1e9 : 0;
}

// For a relay log (WINEDEBUG=+relay): each case once, the export then its
// floor, each between two marks in the debugger output, so that the platform
// calls of one call of each can be counted and compared.  A round unmarked
// first, as the timed rounds come after others.
void Mark(const std::string &text) { OutputDebugStringA(("wine_bench: " + text + "\n").c_str()); }

void RunOnce(const std::string &row, const bench::ExportCase &c)
{
    bench::ForgetRecords();
    if (c.prepare) c.prepare();
    c.exportCall();
    if (c.prepare) c.prepare();
    if (c.floorCall) c.floorCall();
    if (c.prepare) c.prepare();
    Mark("export begins: " + row);
    c.exportCall();
    Mark("export ends");
    if (!c.floorCall) return;
    if (c.prepare) c.prepare();
    Mark("floor begins: " + row);
    c.floorCall();
    Mark("floor ends");
}

// ------------------------------------------------------------- loading

const char kLibraryClass[] = "TAMBRILClass";
std::string g_directory;

void LoadAndFreeRivudazu()
{
    HMODULE module = LoadLibraryA((g_directory + "Rivudazu.dll").c_str());
    // What the end of a process does for the library: its class goes.
    UnregisterClassA(kLibraryClass, module);
    FreeLibrary(module);
}

void LoadAndFreeEntryOnly()
{
    HMODULE module = LoadLibraryA((g_directory + "entry_only.dll").c_str());
    FreeLibrary(module);
}

void LoadAndFreeEmptyEntry()
{
    HMODULE module = LoadLibraryA((g_directory + "rivudazu_empty_entry.dll").c_str());
    FreeLibrary(module);
}

LRESULT CALLBACK ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// What the load entry must do (tracing off, no plug-in named): the trace
// switch, the plug-in decision, the window class; then the class goes again.
void LoadEntryCalls()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    DisableThreadLibraryCalls(instance);
    GetPrivateProfileIntA("ReruZuv", "dddebug", 0, "SYSTEM.INI");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TVControl", 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS)
        RegCloseKey(key);
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = ClassProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(0x00FF00FF);
    windowClass.lpszClassName = kLibraryClass;
    RegisterClassA(&windowClass);
    UnregisterClassA(kLibraryClass, instance);
}

double BestNanoseconds(void (*call)(), long count)
{
    double best = 1e30;
    for (int round = 0; round < g_rounds; ++round) {
        const double start = Now();
        for (long i = 0; i < count; ++i) call();
        best = std::min(best, Now() - start);
    }
    return best * 1e9 / count;
}

int LoadTable()
{
    host::ResetMachine();
    host::ResetConfig();
    host::SetIniValue("ReruZuv", "dddebug", "0");
    const long count = 200;
    // The harness has the loader tell it of each load of Rivudazu.dll, and
    // then rewrites the library's import slots to the test devices and the
    // counting wrappers, before the load entry runs: its own work, which no
    // host pays and the other DLLs are spared.  Shown, then turned off.
    const double bound = BestNanoseconds(LoadAndFreeRivudazu, count);
    NotifyModuleLoads(nullptr);  // the last use of the harness in this run

    // Each load timed on its own, the four in turn, so that all see the same
    // moments of a busy machine; the middle mean of each counts.
    void (*const calls[])() = {LoadAndFreeRivudazu, LoadAndFreeEmptyEntry, LoadAndFreeEntryOnly, LoadEntryCalls};
    std::vector<double> samples[4];
    SecondsPerCycle();
    for (long i = 0; i < count * g_rounds; ++i)
        for (int k = 0; k < 4; ++k) samples[k].push_back(OneCall(calls[k], Nothing));
    const double library = MiddleMean(samples[0]) * 1e9, loader = MiddleMean(samples[1]) * 1e9,
                 anyDll = MiddleMean(samples[2]) * 1e9, entry = MiddleMean(samples[3]) * 1e9;
    const double ratio = library / (loader + entry);
    std::printf("\nLoading and freeing Rivudazu.dll (capture library already loaded; budget %.2f)\n", kLoadBudget);
    std::printf("%-58s %12.0f ns\n", "LoadLibraryA + FreeLibrary of Rivudazu.dll", library);
    std::printf("%-58s %12.0f ns\n", "the same of its image with an entry that does nothing", loader);
    std::printf("%-58s %12.0f ns\n", "  (of a DLL with such an entry and nothing else)", anyDll);
    std::printf("%-58s %12.0f ns\n", "the load entry's platform calls", entry);
    std::printf("%-58s %12.0f ns\n", "  (Rivudazu.dll's with the harness's import rewriting)", bound);
    std::printf("%-58s %12.3f%s\n", "ratio to the image's load and the entry's calls", ratio,
                ratio > kLoadBudget ? "  OVER" : "");
    if (ratio > kLoadBudget) {
        std::printf("over budget: loading Rivudazu.dll: %.3f\n", ratio);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string filter;
    bool once = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--once") == 0) once = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) g_rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--filter") == 0) filter = argv[i + 1];
    }
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    g_directory.assign(path, length);
    g_directory.erase(g_directory.find_last_of("\\/") + 1);

    std::vector<bench::TimedRow> rows;
    for (const bench::CaseGroup &group : bench::Groups()) {
        if (!group.setUp()) {
            std::fprintf(stderr, "wine_bench: set-up of \"%s\" failed\n", group.name.c_str());
            return 1;
        }
        for (const bench::ExportCase &c : group.cases) {
            bench::TimedRow row;
            row.row = bench::RowName(group, c);
            if (row.row.find(filter) == std::string::npos) continue;
            if (once) {
                RunOnce(row.row, c);
                continue;
            }
            TimeCase(c, row.exportNanoseconds, row.floorNanoseconds);
            rows.push_back(row);
        }
        group.tearDown();
    }
    if (once) return 0;
    bench::PrintRatioTable("Under Wine, the real Rivudazu.dll, time per call", rows, kExportBudget);
    LoadTable();
    return 0;
}
