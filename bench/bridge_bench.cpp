// bridge_bench.cpp - a 64-bit host's calls through the bridge, each beside
// the floor it cannot beat: one bare round trip of the same size over the
// same channel to the same surrogate (an echo, which the surrogate sends back
// without calling the library), timed in the same run, rounds interleaved.
// What is judged is the bridge's own cost: the bridged time less the time the
// library itself spent in the call, which the test build of the surrogate
// counts (surrogate_library_time.h) and this program reads around each timed
// batch; the raw ratio stands beside it.  The bridge's sources are linked in
// (the same code as the 64-bit DLL), so that the floor can go over the
// session's own channel.  Then a bring-up
// through the bridge (a surrogate started and the video brought up) beside
// the 32-bit bring-up plus one surrogate start.  The 32-bit side is the test
// layout's (x86/ beside this program), the test devices in front of the
// library.  Timings on a shared machine are noisy: this is no test.
//   bridge_bench.exe [--rounds N]
#include "bench/bench_clock.h"
#include "bench/ratio_table.h"
#include "bridge/bridge_channel.h"
#include "bridge/bridge_session.h"
#include "bridge/call_list.h"
#include "bridge/surrogate_library_time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kBridgedBudget = 1.5;
const double kBringUpBudget = 1.0;  // at most the sum of its parts
const int kCallsPerRound = 100;

using bench::Median;
using bench::Now;

// Nanoseconds per call of what, over count calls.
double TimeCalls(const std::function<void()> &what, int count)
{
    const double start = Now();
    for (int i = 0; i < count; ++i) what();
    return (Now() - start) * 1e9 / count;
}

// The record the test surrogate keeps of the library's time (mapped once,
// before the first call, so that every surrogate of this process adds to it).
const volatile bridge::LibraryTime *g_libraryTime;
bool g_counted = true;  // every timed call was counted by the surrogate

bool MapLibraryTime()
{
    char name[bridge::kLibraryTimeNameBytes];
    bridge::LibraryTimeName(GetCurrentProcessId(), name);
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(bridge::LibraryTime), name);
    if (!mapping) return false;
    g_libraryTime = static_cast<const volatile bridge::LibraryTime *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    return g_libraryTime != nullptr;
}

struct Bridged {
    double nanoseconds;         // per call, as the host sees it
    double libraryNanoseconds;  // per call, inside the library in the surrogate
};

// Times count calls of what, each one call through the bridge, and reads
// what the library took in them from the record, before and after.
Bridged TimeBridged(const std::function<void()> &what, int count)
{
    const int64_t ticks = g_libraryTime->ticks;
    const int64_t calls = g_libraryTime->calls;
    const double nanoseconds = TimeCalls(what, count);
    if (g_libraryTime->calls - calls != count || g_libraryTime->frequency <= 0) g_counted = false;
    const double library =
        static_cast<double>(g_libraryTime->ticks - ticks) * 1e9 / static_cast<double>(g_libraryTime->frequency) / count;
    return {nanoseconds, library};
}

// The middle one of the rounds' ratios and the range of their middle half.
struct Spread {
    double median, low, high;
};

Spread SpreadOf(std::vector<double> ratios)
{
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios[ratios.size() / 4], ratios[ratios.size() - 1 - ratios.size() / 4]};
}

void SetRatio(bench::TimedRow *row, const std::vector<double> &ratios)
{
    const Spread spread = SpreadOf(ratios);
    row->ratio = spread.median;
    row->ratioLow = spread.low;
    row->ratioHigh = spread.high;
}

bench::TimedRow RowOf(const std::string &name, std::vector<double> times, std::vector<double> floors)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < times.size(); ++i) ratios.push_back(times[i] / floors[i]);
    bench::TimedRow row;
    row.row = name;
    row.exportNanoseconds = Median(times);
    row.floorNanoseconds = Median(floors);
    SetRatio(&row, ratios);
    return row;
}

// A bridged call's row: judged by what it took beyond the library's own
// time, round by round, beside the raw ratio of the same rounds.
bench::TimedRow BridgedRowOf(const std::string &name, const std::vector<Bridged> &calls, std::vector<double> floors)
{
    std::vector<double> times, library, ratios, rawRatios;
    for (size_t i = 0; i < calls.size(); ++i) {
        times.push_back(calls[i].nanoseconds);
        library.push_back(calls[i].libraryNanoseconds);
        ratios.push_back((calls[i].nanoseconds - calls[i].libraryNanoseconds) / floors[i]);
        rawRatios.push_back(calls[i].nanoseconds / floors[i]);
    }
    bench::TimedRow row;
    row.row = name;
    row.exportNanoseconds = Median(times);
    row.libraryNanoseconds = Median(library);
    row.floorNanoseconds = Median(floors);
    row.rawRatio = SpreadOf(rawRatios).median;
    SetRatio(&row, ratios);
    return row;
}

struct Case {
    bridge::CallId call;  // its request's size is the floor's
    std::function<void()> run;
};

bool g_echoed = true;
void EchoOf(bridge::CallId call)
{
    g_echoed = bridge::EchoOverSession(bridge::RequestBytes(bridge::kCallShapes[call].argumentCount)) && g_echoed;
}

HWND MakeHost()
{
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = "BridgeBenchHost";
    RegisterClassA(&hostClass);
    return CreateWindowExA(0, "BridgeBenchHost", "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                           nullptr, hostClass.hInstance, nullptr);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = 15;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));

    if (!MapLibraryTime()) {
        std::fprintf(stderr, "bridge_bench: no record for the library's time (%lu)\n", GetLastError());
        return 1;
    }
    HWND host = MakeHost();
    const DWORD up = InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5);
    if (up != 0) {
        std::fprintf(stderr, "bridge_bench: bring-up through the bridge gave 0x%08lX\n",
                     static_cast<unsigned long>(up));
        return 1;
    }
    Pump();
    LONG inSync = 0;
    DWORD sizes = 0;
    // Each export once a call, in a state it leaves as it found it: video up
    // in the host window (InitKeloVideo again in the same window only shows
    // it; DeInitKeloVideo is timed on its own below, with a bring-up after each).
    const std::vector<std::pair<const char *, Case>> cases = {
        {"InitKeloVideo (video up)",
         {bridge::CALL_InitKeloVideo, [&] { InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5); }}},
        {"GetKeloCaptureWindow", {bridge::CALL_GetKeloCaptureWindow, [&] { GetKeloCaptureWindow(); }}},
        {"GetKeloVideoParentWindow", {bridge::CALL_GetKeloVideoParentWindow, [&] { GetKeloVideoParentWindow(); }}},
        {"SetKeloVideoColorKey", {bridge::CALL_SetKeloVideoColorKey, [&] { SetKeloVideoColorKey(0x00FF00FF); }}},
        {"SetKeloWindowSize", {bridge::CALL_SetKeloWindowSize, [&] { SetKeloWindowSize(320, 240); }}},
        {"SetKeloWindowPos", {bridge::CALL_SetKeloWindowPos, [&] { SetKeloWindowPos(0, 0, 320, 240); }}},
        {"SetKeloToResizeNow", {bridge::CALL_SetKeloToResizeNow, [&] { SetKeloToResizeNow(); }}},
        {"SetKeloOverlayModeOn", {bridge::CALL_SetKeloOverlayModeOn, [&] { SetKeloOverlayModeOn(1); }}},
        {"SetKeloPreviewModeOn", {bridge::CALL_SetKeloPreviewModeOn, [&] { SetKeloPreviewModeOn(0, 15); }}},
        {"SetKeloPreviewRate", {bridge::CALL_SetKeloPreviewRate, [&] { SetKeloPreviewRate(15); }}},
        {"SetKeloVideoDisable", {bridge::CALL_SetKeloVideoDisable, [&] { SetKeloVideoDisable(); }}},
        {"StartKeloFrameGrab", {bridge::CALL_StartKeloFrameGrab, [&] { StartKeloFrameGrab(); }}},
        {"SetKeloVideoDriver", {bridge::CALL_SetKeloVideoDriver, [&] { SetKeloVideoDriver(0); }}},
        {"SetKeloVideoSource", {bridge::CALL_SetKeloVideoSource, [&] { SetKeloVideoSource(VS_TUNER_ANTENNA); }}},
        {"SetKeloVideoChannel", {bridge::CALL_SetKeloVideoChannel, [&] { SetKeloVideoChannel(5); }}},
        {"SetKeloAudioMuteOn", {bridge::CALL_SetKeloAudioMuteOn, [&] { SetKeloAudioMuteOn(0); }}},
        {"SetKeloVideoBrightness", {bridge::CALL_SetKeloVideoBrightness, [&] { SetKeloVideoBrightness(128); }}},
        {"SetKeloVideoContrast", {bridge::CALL_SetKeloVideoContrast, [&] { SetKeloVideoContrast(128); }}},
        {"SetKeloVideoHue", {bridge::CALL_SetKeloVideoHue, [&] { SetKeloVideoHue(128); }}},
        {"SetKeloVideoSaturation", {bridge::CALL_SetKeloVideoSaturation, [&] { SetKeloVideoSaturation(128); }}},
        {"IsSourceSyncd", {bridge::CALL_IsSourceSyncd, [&] { IsSourceSyncd(&inSync); }}},
        {"GetKeloMaxChannel", {bridge::CALL_GetKeloMaxChannel, [&] { GetKeloMaxChannel(); }}},
        {"GetKeloMinChannel", {bridge::CALL_GetKeloMinChannel, [&] { GetKeloMinChannel(); }}},
        {"GetKeloVideoSizesBitmap", {bridge::CALL_GetKeloVideoSizesBitmap, [&] { GetKeloVideoSizesBitmap(&sizes); }}},
    };
    std::vector<std::vector<Bridged>> times(cases.size() + 1);
    std::vector<std::vector<double>> floors(cases.size() + 1);
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k].second;
            times[k].push_back(TimeBridged(c.run, kCallsPerRound));
            floors[k].push_back(TimeCalls([&] { EchoOf(c.call); }, kCallsPerRound));
        }
        // DeInitKeloVideo: each one after a bring-up, which is not timed.
        Bridged deInit{0, 0};
        for (int i = 0; i < 5; ++i) {
            InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5);
            const Bridged one = TimeBridged([] { DeInitKeloVideo(); }, 1);
            deInit.nanoseconds += one.nanoseconds / 5;
            deInit.libraryNanoseconds += one.libraryNanoseconds / 5;
        }
        times[cases.size()].push_back(deInit);
        floors[cases.size()].push_back(TimeCalls([] { EchoOf(bridge::CALL_DeInitKeloVideo); }, kCallsPerRound));
        InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5);
        Pump();
    }
    if (!g_echoed) {
        std::fprintf(stderr, "bridge_bench: the surrogate stopped answering echoes\n");
        return 1;
    }
    if (!g_counted) {
        std::fprintf(stderr,
                     "bridge_bench: the surrogate did not count the library's time in every call"
                     " (not the test build of x86/RivudazuSurrogate.exe?)\n");
        return 1;
    }
    std::vector<bench::TimedRow> rows;
    for (size_t k = 0; k < cases.size(); ++k) rows.push_back(BridgedRowOf(cases[k].first, times[k], floors[k]));
    rows.push_back(BridgedRowOf("DeInitKeloVideo (after a bring-up)", times[cases.size()], floors[cases.size()]));
    bench::PrintRatioTable(
        "bridged call less the library's own time in it, beside one bare round trip of its size"
        " over the same channel",
        rows, kBridgedBudget);

    // A bring-up through the bridge from no surrogate, beside its parts: the
    // 32-bit bring-up (one in the running surrogate, less the round trip of
    // its request) and one surrogate start (to its hello: the library loaded).
    std::vector<double> bridged, parts, ratios;
    for (int round = 0; round < rounds; ++round) {
        bridge::EndSession();
        const double bridgedNs = TimeCalls([&] { InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5); }, 1);
        Pump();
        DeInitKeloVideo();
        const double warmNs = TimeCalls([&] { InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5); }, 1);
        Pump();
        DeInitKeloVideo();
        const double echoNs = TimeCalls([] { EchoOf(bridge::CALL_InitKeloVideo); }, kCallsPerRound);
        bridge::Surrogate started;
        const double startNs = TimeCalls(
            [&] {
                std::string why;
                if (!bridge::StartSurrogate(GetModuleHandleA(nullptr), &started, &why)) g_echoed = false;
            },
            1);
        bridge::CloseSurrogate(&started, 2000);
        bridged.push_back(bridgedNs);
        parts.push_back(warmNs - echoNs + startNs);
        ratios.push_back(bridgedNs / (warmNs - echoNs + startNs));
    }
    if (!g_echoed) {
        std::fprintf(stderr, "bridge_bench: a surrogate did not start\n");
        return 1;
    }
    bench::TimedRow bringUp = RowOf("InitKeloVideo from no surrogate", bridged, parts);
    bench::PrintRatioTable("bring-up through the bridge beside the 32-bit bring-up plus one surrogate start", {bringUp},
                           kBringUpBudget);
    bridge::EndSession();
    DestroyWindow(host);
    return 0;
}
