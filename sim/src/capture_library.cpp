// capture_library.cpp - the capture library's two calls, served by the CaptureLibrary a test plugs in.
#include "sim_internal.h"

namespace {

sim::CaptureLibrary *g_library = nullptr;  // kept across Reset

}  // namespace

extern "C" {

// Without a capture library the machine has no capture drivers: no window.
SIM_API HWND WINAPI capCreateCaptureWindowA(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                                            int id)
{
    if (sim::internal::ShouldFail("capCreateCaptureWindowA")) return nullptr;
    if (g_library == nullptr) return nullptr;
    return g_library->CreateCaptureWindow(title, style, x, y, width, height, parent, id);
}

// Without a capture library no driver slot is filled: FALSE.
SIM_API BOOL WINAPI capGetDriverDescriptionA(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize)
{
    if (sim::internal::ShouldFail("capGetDriverDescriptionA")) return FALSE;
    if (g_library == nullptr) return FALSE;
    return g_library->GetDriverDescription(index, name, nameSize, version, versionSize);
}

}  // extern "C"

namespace sim {

void SetCaptureLibrary(CaptureLibrary *library) { g_library = library; }

}  // namespace sim
