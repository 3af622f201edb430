// viewer_devices.cpp - test devices and overlay pattern for the TV viewer.
#include "examples/tv_viewer/viewer_devices.h"

#include <rivudazu.h>

#include "examples/common/overlay_pattern.h"
#include "testdevices/capture_model.h"
#include "testdevices/test_devices.h"

#include <vector>

namespace {

bool g_installed = false;
HWND g_subclassed = nullptr;
WNDPROC g_modelProc = nullptr;
DWORD g_input = 0;
LONG g_channel = 0;

void PaintPattern(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    RgbImage image = RenderOverlayPattern(client.right, client.bottom, g_input, g_channel);
    if (image.width > 0) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = image.width;
        info.bmiHeader.biHeight = -image.height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, image.width, image.height, 0, 0, 0, image.height, image.pixels.data(), &info,
                          DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
}

// The board overlays its picture on the capture window; here the viewer
// paints it, and the model answers everything else.
LRESULT CALLBACK OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PaintPattern(window);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return CallWindowProcA(g_modelProc, window, message, wParam, lParam);
}

}  // namespace

const char *InstallViewerTestDevices()
{
    HMODULE library = GetModuleHandleA("Rivudazu.dll");
    if (!library) return "Rivudazu.dll is not loaded";
    InstallTestDevices();
    ResetTestDevices();
    if (!BindTestDevices(library)) return "cannot redirect the imports of Rivudazu.dll";
    TheCapture().RegisterWindowClass();
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\Drivers", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return "cannot configure the capture driver description";
    const char *name = CaptureModel::kStandardDriverName;
    RegSetValueExA(key, "CaptureDescription", 0, REG_SZ, reinterpret_cast<const BYTE *>(name),
                   static_cast<DWORD>(lstrlenA(name) + 1));
    RegCloseKey(key);
    g_installed = true;
    return nullptr;
}

void ShowViewerPicture(DWORD input, LONG channel)
{
    if (!g_installed) return;
    g_input = input;
    g_channel = channel;
    HWND capture = GetKeloCaptureWindow();
    if (!capture || !IsWindow(capture)) return;
    if (capture != g_subclassed) {
        g_modelProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(capture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OverlayProc)));
        g_subclassed = capture;
    }
    InvalidateRect(capture, nullptr, FALSE);
    UpdateWindow(capture);
}
