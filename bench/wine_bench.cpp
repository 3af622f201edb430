// wine_bench.cpp - under Wine, against the real Rivudazu.dll through the test
// devices: every export beside its floor, timed in the same run, then the
// cost of loading and freeing the DLL beside what its load entry must cost.
// Timings on a shared machine are noisy: this is no test.
//   wine_bench.exe [--rounds N] [--filter TEXT] [--once]
//   --filter: only the rows whose name holds TEXT; --once: each row's export
//   and floor called once between marks, for a relay log, and nothing timed.
#include "bench/export_cases.h"
#include "bench/bench_clock.h"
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
// Each round times calls of an export for about this long; the median of
// the rounds counts.
const double kRoundSeconds = 0.004;
int g_rounds = 15;

using bench::Median;
using bench::Now;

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

// Nanoseconds per call of an export and of its floor in one round, measured
// side by side.
struct Pair {
    double exportNs;
    double floorNs;
};

// Calls of each side per round of a case: enough for a round's time, at least 16.
long CallsPerRound(const bench::ExportCase &c)
{
    void (*const prepare)() = c.prepare ? c.prepare : Nothing;
    SecondsPerCycle();  // calibrated before the first call is timed
    bench::ForgetRecords();
    long count = 16;
    for (;;) {
        double spent = 0;
        for (long i = 0; i < count; ++i) spent += OneCall(c.exportCall, prepare);
        if (spent >= kRoundSeconds || count >= (1L << 20)) break;
        count *= 2;
    }
    return count;
}

// One round of a case: each call timed on its own, the export, its floor and
// an empty call in turn, so that all three see the same moments of a busy
// machine; the middle mean of each, the empty call's (the clock's own cost)
// taken off.  The prepare step runs before each call, untimed: what a floor
// leaves behind can cost it far more than what its export leaves (a floor
// that ends the library's windows has the step bring the video up again).
// The round ends with a prepare step, so the next case starts from running
// video.  Batches of calls timed whole agreed far less from round to round.
Pair Round(const bench::ExportCase &c, long count)
{
    void (*const prepare)() = c.prepare ? c.prepare : Nothing;
    std::vector<double> exports, floors, clocks;
    bench::ForgetRecords();
    for (long i = 0; i < count; ++i) {
        exports.push_back(OneCall(c.exportCall, prepare));
        if (c.floorCall) floors.push_back(OneCall(c.floorCall, prepare));
        clocks.push_back(OneCall(Nothing, prepare));
    }
    const double clock = MiddleMean(clocks);
    return Pair{(MiddleMean(exports) - clock) * 1e9, c.floorCall ? (MiddleMean(floors) - clock) * 1e9 : 0};
}

// The row of a case: the median time of each side, and the median of the
// rounds' ratios with the range of their middle half, so that a disturbed
// round moves neither and the table shows how far the rounds agreed.
bench::TimedRow RowOf(const std::string &name, const bench::ExportCase &c, const std::vector<Pair> &pairs)
{
    std::vector<double> exports, floors, ratios;
    for (const Pair &pair : pairs) {
        exports.push_back(pair.exportNs);
        floors.push_back(pair.floorNs);
        if (pair.floorNs > 0) ratios.push_back(pair.exportNs / pair.floorNs);
    }
    bench::TimedRow row;
    row.row = name;
    row.exportNanoseconds = Median(exports);
    if (!c.floorCall || ratios.empty()) return row;
    row.floorNanoseconds = Median(floors);
    row.ratio = Median(ratios);  // sorts them
    row.ratioLow = ratios[ratios.size() / 4];
    row.ratioHigh = ratios[ratios.size() - 1 - ratios.size() / 4];
    return row;
}

// The rows of a set-up's cases, their rounds taken in turn (each case's first,
// then each one's second, ...): a busy spell of the machine then falls on a
// round or two of many rows, which their medians leave out, rather than on
// every round of one row.
std::vector<bench::TimedRow> TimeGroup(const bench::CaseGroup &group,
                                       const std::vector<const bench::ExportCase *> &cases)
{
    std::vector<long> counts;
    for (const bench::ExportCase *c : cases) counts.push_back(CallsPerRound(*c));
    std::vector<std::vector<Pair>> pairs(cases.size());
    for (int round = 0; round < g_rounds; ++round)
        for (size_t k = 0; k < cases.size(); ++k) pairs[k].push_back(Round(*cases[k], counts[k]));
    std::vector<bench::TimedRow> rows;
    for (size_t k = 0; k < cases.size(); ++k)
        rows.push_back(RowOf(bench::RowName(group, *cases[k]), *cases[k], pairs[k]));
    return rows;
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
        std::vector<const bench::ExportCase *> cases;
        for (const bench::ExportCase &c : group.cases) {
            const std::string name = bench::RowName(group, c);
            if (name.find(filter) == std::string::npos) continue;
            if (once)
                RunOnce(name, c);
            else
                cases.push_back(&c);
        }
        const std::vector<bench::TimedRow> timed = TimeGroup(group, cases);
        rows.insert(rows.end(), timed.begin(), timed.end());
        group.tearDown();
    }
    if (once) return 0;
    bench::PrintRatioTable("Under Wine, the real Rivudazu.dll, time per call", rows, kExportBudget);
    LoadTable();
    return 0;
}
