// device_binding.cpp - on the sim, the board model as the device
// "\\.\KELO_VXD" and the capture model as the capture library.
#include "testdevices/test_devices.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/trace_record.h"

#include <sim_control.h>

namespace {

class BoardDevice : public sim::Device {
public:
    bool Open(DWORD access, DWORD share, DWORD disposition, DWORD flags) override
    {
        return TheBoard().OnOpen(access, share, disposition, flags);
    }
    BOOL Control(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) override
    {
        return TheBoard().OnControl(code, in, inSize, out, outSize, returned);
    }
    void Close() override { TheBoard().OnClose(); }
};

class CaptureLibrary : public sim::CaptureLibrary {
public:
    HWND CreateCaptureWindow(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                             int id) override
    {
        return TheCapture().CreateCaptureWindow(title, style, x, y, width, height, parent, id);
    }
    BOOL GetDriverDescription(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize) override
    {
        return TheCapture().GetDriverDescription(index, name, nameSize, version, versionSize);
    }
};

BoardDevice g_boardDevice;
CaptureLibrary g_captureLibrary;

}  // namespace

void InstallTestDevices()
{
    sim::RegisterDevice(BOARD_DEVICE_NAME, &g_boardDevice);
    sim::SetCaptureLibrary(&g_captureLibrary);
    sim::SetDebugOutputListener(&RecordTracePiece);
}

bool BindTestDevices(HMODULE) { return true; }

void ReleaseLeftovers() {}
