// host_sim.cpp - the host harness on the simulated platform: the library as a
// library file of the sim, its accounts, faults, surfaces and debug output.
#include "harness/host_internal.h"
#include "testdevices/capture_model.h"
#include "testdevices/test_devices.h"

#include <sim_control.h>

#include <thread>

#ifndef RIVUDAZU_LIBRARY_PATH
#error "RIVUDAZU_LIBRARY_PATH names the built library"
#endif

namespace host {

bool IsSim() { return true; }

void ResetMachine()
{
    // The capture class goes with the machine; it is registered again below,
    // before any fault of the test can hit it.
    TheCapture().UnregisterWindowClass();
    sim::Reset();
    InstallTestDevices();
    ResetTestDevices();
    TheCapture().RegisterWindowClass();
}

bool Load(Library &library)
{
    library = Library();
    sim::RegisterLibraryFile("Rivudazu.dll", RIVUDAZU_LIBRARY_PATH);
    HMODULE module = LoadLibraryA("Rivudazu.dll");
    if (!module) return false;
    library.module = module;
    internal::LookUpExports(library);
    return true;
}

// The sim is not made for two threads at once: the caller waits meanwhile.
void RunOnAnotherThread(const std::function<void()> &work) { std::thread(work).join(); }

void ClearTrace() { sim::ClearDebugOutput(); }
std::vector<std::string> TracePieces() { return sim::DebugPieces(); }

void FailCall(const char *call, int skip, int times)
{
    if (!sim::CanFail(call)) {
        internal::ReportProblem(std::string(call) + " cannot be made to fail: the sim has no call of that name");
        return;
    }
    sim::FailCall(call, skip, times);
}

void ClearFaults() { sim::ClearFaults(); }

int CallCount(const char *call)
{
    if (!sim::CanFail(call)) {
        internal::ReportProblem(std::string(call) + " is not counted: the sim has no call of that name");
        return 0;
    }
    return sim::CallCount(call);
}

LiveObjects CountLiveObjects()
{
    sim::Accounts accounts = sim::Live();
    LiveObjects live;
    live.windows = accounts.windows;
    live.classes = accounts.classes;
    live.gdiObjects = accounts.gdiObjects;
    live.deviceContexts = accounts.deviceContexts;
    live.localBlocks = accounts.localBlocks;
    live.globalBlocks = accounts.globalBlocks;
    live.globalLocks = accounts.globalLocks;
    live.registryKeys = accounts.registryKeys;
    live.deviceHandles = accounts.deviceHandles;
    live.modules = accounts.modules;
    return live;
}

std::vector<std::string> Misuses() { return sim::Misuses(); }

COLORREF WindowPixel(HWND window, int x, int y)
{
    PumpMessages();
    return sim::SurfacePixel(window, x, y);
}

}  // namespace host
