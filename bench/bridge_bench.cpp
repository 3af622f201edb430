// bridge_bench.cpp - a 64-bit host's calls through the bridge, each beside
// the floor it cannot beat: one bare round trip of the same size over the
// same kind of channel to a surrogate of its own (an echo, which the
// surrogate sends back without calling the library), timed in the same run.
// The 32-bit side is the test layout's (x86/ beside this program), the test
// devices in front of the library.  Timings on a shared machine are noisy:
// this is no test.
//   bridge_bench.exe [--rounds N]
#include "bench/ratio_table.h"
#include "bridge/bridge_channel.h"
#include "bridge/call_list.h"

#include <common/proc_cast.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kBridgedBudget = 1.5;
const int kCallsPerRound = 200;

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

double Median(std::vector<double> &samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Nanoseconds per call of what, over one round.
double TimeRound(const std::function<void()> &what)
{
    const double start = Now();
    for (int i = 0; i < kCallsPerRound; ++i) what();
    return (Now() - start) * 1e9 / kCallsPerRound;
}

struct Case {
    const char *row;
    bridge::CallId call;  // its request's size is the floor's
    std::function<void()> run;
};

}  // namespace

int main(int argc, char **argv)
{
    int rounds = 15;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));

    HMODULE dll = LoadLibraryA("Rivudazu.dll");
    bridge::Surrogate floor;
    if (!dll || !bridge::StartSurrogate(GetModuleHandleA(nullptr), &floor)) {
        std::fprintf(stderr, "bridge_bench: the bridge or the surrogate beside this program missing\n");
        return 1;
    }
#define BENCH_LOOK_UP(name) auto name = ProcCast<PFN_##name>(GetProcAddress(dll, #name))
    BENCH_LOOK_UP(InitKeloVideo);
    BENCH_LOOK_UP(DeInitKeloVideo);
    BENCH_LOOK_UP(SetKeloVideoHue);
    BENCH_LOOK_UP(SetKeloVideoChannel);
    BENCH_LOOK_UP(SetKeloWindowPos);
    BENCH_LOOK_UP(IsSourceSyncd);
    BENCH_LOOK_UP(GetKeloVideoSizesBitmap);
    BENCH_LOOK_UP(GetKeloVideoParentWindow);
    BENCH_LOOK_UP(GetKeloMaxChannel);
    BENCH_LOOK_UP(SetKeloVideoColorKey);
#undef BENCH_LOOK_UP

    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = "BridgeBenchHost";
    RegisterClassA(&hostClass);
    HWND host = CreateWindowExA(0, "BridgeBenchHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                hostClass.hInstance, nullptr);
    const DWORD up = InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5);
    if (up != 0) {
        std::fprintf(stderr, "bridge_bench: bring-up through the bridge gave 0x%08lX\n",
                     static_cast<unsigned long>(up));
        return 1;
    }
    LONG inSync = 0;
    DWORD sizes = 0;
    const std::vector<Case> cases = {
        {"SetKeloVideoHue", bridge::CALL_SetKeloVideoHue, [&] { SetKeloVideoHue(128); }},
        {"SetKeloVideoChannel", bridge::CALL_SetKeloVideoChannel, [&] { SetKeloVideoChannel(5); }},
        {"SetKeloWindowPos", bridge::CALL_SetKeloWindowPos, [&] { SetKeloWindowPos(0, 0, 320, 240); }},
        {"IsSourceSyncd", bridge::CALL_IsSourceSyncd, [&] { IsSourceSyncd(&inSync); }},
        {"GetKeloVideoSizesBitmap", bridge::CALL_GetKeloVideoSizesBitmap, [&] { GetKeloVideoSizesBitmap(&sizes); }},
        {"GetKeloVideoParentWindow", bridge::CALL_GetKeloVideoParentWindow, [&] { GetKeloVideoParentWindow(); }},
        {"GetKeloMaxChannel", bridge::CALL_GetKeloMaxChannel, [&] { GetKeloMaxChannel(); }},
        {"SetKeloVideoColorKey", bridge::CALL_SetKeloVideoColorKey, [&] { SetKeloVideoColorKey(0x00FF00FF); }},
    };
    std::vector<bench::TimedRow> rows;
    for (const Case &c : cases) {
        const size_t bytes = bridge::RequestBytes(bridge::kCallShapes[c.call].argumentCount);
        bool echoed = true;
        std::vector<double> calls, floors, ratios;
        for (int round = 0; round < rounds; ++round) {
            const double call = TimeRound(c.run);
            const double echo = TimeRound([&] { echoed = bridge::Echo(floor, bytes) && echoed; });
            calls.push_back(call);
            floors.push_back(echo);
            ratios.push_back(call / echo);
        }
        if (!echoed) {
            std::fprintf(stderr, "bridge_bench: the floor's surrogate stopped answering\n");
            return 1;
        }
        bench::TimedRow row;
        row.row = c.row;
        row.exportNanoseconds = Median(calls);
        row.floorNanoseconds = Median(floors);
        row.ratio = Median(ratios);
        row.ratioLow = ratios[ratios.size() / 4];
        row.ratioHigh = ratios[ratios.size() * 3 / 4];
        rows.push_back(row);
    }
    DeInitKeloVideo();
    bench::PrintRatioTable("bridged call beside one bare round trip of its size", rows, kBridgedBudget);
    bridge::CloseSurrogate(&floor, 2000);
    FreeLibrary(dll);
    return 0;
}
