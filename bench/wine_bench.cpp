// wine_bench.cpp - under Wine, against the real Rivudazu.dll through the test
// devices: every export beside its floor, timed in the same run, then the
// cost of loading and freeing the DLL beside what its load entry must cost.
// Timings on a shared machine are noisy: this is no test.
//   wine_bench.exe [--rounds N] [--filter TEXT]   (only the rows whose name holds TEXT)
#include "bench/export_cases.h"
#include "bench/ratio_table.h"

#include "tests/support/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Seconds for `count` calls of call (each after prepare, when there is one).
double Batch(void (*call)(), void (*prepare)(), long count)
{
    bench::ForgetRecords();
    const double start = Now();
    for (long i = 0; i < count; ++i) {
        if (prepare) prepare();
        call();
    }
    return Now() - start;
}

void Nothing() {}

long CallsPerBatch(void (*call)(), void (*prepare)())
{
    long count = 16;
    while (count < (1L << 24) && Batch(call, prepare, count) < kBatchSeconds / 4) count *= 2;
    return count * 4;
}

// Nanoseconds per call, the best round of batches that alternate between the
// export and its floor; a prepare step is timed on its own and taken off.
void TimeCase(const bench::ExportCase &c, double &exportNs, double &floorNs)
{
    const long count = CallsPerBatch(c.exportCall, c.prepare);
    double bestExport = 1e30, bestFloor = 1e30, bestPrepare = 1e30;
    for (int round = 0; round < g_rounds; ++round) {
        bestExport = std::min(bestExport, Batch(c.exportCall, c.prepare, count));
        if (c.floorCall) bestFloor = std::min(bestFloor, Batch(c.floorCall, c.prepare, count));
        if (c.prepare) bestPrepare = std::min(bestPrepare, Batch(Nothing, c.prepare, count));
    }
    const double prepare = c.prepare ? bestPrepare : 0;
    exportNs = (bestExport - prepare) * 1e9 / count;
    floorNs = c.floorCall ? (bestFloor - prepare) * 1e9 / count : 0;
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
    const double library = BestNanoseconds(LoadAndFreeRivudazu, count);
    const double loader = BestNanoseconds(LoadAndFreeEmptyEntry, count);
    const double anyDll = BestNanoseconds(LoadAndFreeEntryOnly, count);
    const double entry = BestNanoseconds(LoadEntryCalls, count);
    const double ratio = library / (loader + entry);
    std::printf("\nLoading and freeing Rivudazu.dll (capture library already loaded; budget %.2f)\n", kLoadBudget);
    std::printf("%-58s %12.0f ns\n", "LoadLibraryA + FreeLibrary of Rivudazu.dll", library);
    std::printf("%-58s %12.0f ns\n", "the same of its image with an entry that does nothing", loader);
    std::printf("%-58s %12.0f ns\n", "  (of a DLL with such an entry and nothing else)", anyDll);
    std::printf("%-58s %12.0f ns\n", "the load entry's platform calls", entry);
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
            TimeCase(c, row.exportNanoseconds, row.floorNanoseconds);
            rows.push_back(row);
        }
        group.tearDown();
    }
    bench::PrintRatioTable("Under Wine, the real Rivudazu.dll, time per call", rows, kExportBudget);
    LoadTable();
    return 0;
}
