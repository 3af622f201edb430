// export_cases.cpp - the exports and their floors, in three set-ups: the board
// driver route with tracing off and on, and the plug-in route with tracing on.
#include "bench/export_cases.h"

#include "common/proc_cast.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"
#include "harness/host.h"
#include "tuner/board_protocol.h"
#include "tuner/plugin_protocol.h"

#include <cstring>

namespace bench {
namespace {

// What the floors address: the library's windows, a board handle of our own
// on the same control block, the plug-in's entry point.
struct Machine {
    host::Library lib;
    HWND hostWindow = nullptr;
    HWND captureWindow = nullptr;
    HWND parentWindow = nullptr;
    HANDLE board = nullptr;
    BoardControlBlock *block = nullptr;
    HMODULE plugin = nullptr;
    HPALETTE palette = nullptr;  // the floor's own, as the library keeps one per bring-up
    LONG(__cdecl *setTVParam)(LONG, LONG) = nullptr;
    bool trace = false;
};
Machine g;

const LONG kWidth = 320;
const LONG kHeight = 240;
const LONG kChannel = 8;
const LONG kPreviewRate = 30;
const LONG kPictureValue = 100;
const DWORD kColorKey = 0x00102030;
const WPARAM kCapsRecordSize = 44;

// ------------------------------------------------------------- set-ups

bool BringUp(bool trace, bool plugin)
{
    host::ResetMachine();
    host::ResetConfig();
    host::SetIniValue("ReruZuv", "dddebug", trace ? "1" : "0");
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription",
                            CaptureModel::kStandardDriverName);
    std::string pluginName;
    if (plugin) {
        pluginName = ThePlugin().Install(PluginModel::Variant::Full);
        host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", pluginName);
    }
    g = Machine();
    g.trace = trace;
    g.hostWindow = host::CreateHostWindow();
    if (!g.hostWindow || !host::Load(g.lib)) return false;
    if (g.lib.InitKeloVideo(g.hostWindow, 0, 0, kWidth, kHeight, VS_TUNER_CABLE, 0, 0, kChannel) != 0) return false;
    g.lib.SetKeloAudioMuteOn(0);
    g.captureWindow = g.lib.GetKeloCaptureWindow();
    g.parentWindow = g.lib.GetKeloVideoParentWindow();
    if (plugin) {
        g.plugin = LoadLibraryA(pluginName.c_str());
        g.setTVParam = ProcCast<LONG(__cdecl *)(LONG, LONG)>(GetProcAddress(g.plugin, "SetTVParam"));
        return g.setTVParam != nullptr;
    }
    g.board = CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (g.board == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    DeviceIoControl(g.board, IOCTL_BOARD_GET_BLOCK, nullptr, 0, &g.block, sizeof g.block, &returned, nullptr);
    return g.block != nullptr;
}

bool BoardTraceOff() { return BringUp(false, false); }
bool BoardTraceOn() { return BringUp(true, false); }
bool PluginTraceOn() { return BringUp(true, true); }

void TearDown()
{
    if (g.board && g.board != INVALID_HANDLE_VALUE) CloseHandle(g.board);
    if (g.plugin) FreeLibrary(g.plugin);
    if (g.palette) DeleteObject(g.palette);
    if (g.lib.DeInitKeloVideo) g.lib.DeInitKeloVideo();
    host::DestroyHostWindow(g.hostWindow);
    host::Unload(g.lib);
    ForgetRecords();
    g = Machine();
}

// ------------------------------------------------------------- floors' pieces

// The runners call each case through a pointer, and an export's case function
// then calls into the library: the export's work is one call down.  A floor's
// work is put one call down as well, so that both pay the same calls.
#define FLOOR_BODY __attribute__((noinline))
template <void (*Body)()>
void OneCallDown()
{
    Body();
    asm volatile("");  // a real call, not a jump: the host's call returns too
}

// Every export that uses the windows or the devices first asks which thread
// calls it: a call from one that does not own the video windows is refused.
void ThreadCheck() { GetCurrentThreadId(); }
template <void (*Body)()>
void ThreadChecked()
{
    ThreadCheck();
    Body();
}

// What an export answers, kept so that the floor reads it as well.
volatile DWORD g_answer = 0;

// The trace: one piece to the debugger output while tracing is on.
void Trace(const char *text)
{
    if (g.trace) OutputDebugStringA(text);
}

// A capture message as the library's contract has it sent: only to a window.
LRESULT Capture(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    if (!IsWindow(g.captureWindow)) return 0;
    return SendMessageA(g.captureWindow, message, wParam, lParam);
}

// One posted board command and its request.
DWORD Board(BYTE command, DWORD parameter)
{
    g.block->parameter = parameter;
    g.block->commandWord = BOARD_COMMAND_WORD;
    g.block->commandId = command;
    DWORD returned = 0;
    if (!DeviceIoControl(g.board, IOCTL_BOARD_COMMAND, nullptr, 0, nullptr, 0, &returned, nullptr)) return 1;
    g_answer = g.block->status;
    return g_answer;
}

// The format round: read, traced, changed, traced, written.
FLOOR_BODY void FormatRound()
{
    const DWORD size = static_cast<DWORD>(Capture(WM_CAP_GET_VIDEOFORMAT));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BITMAPINFOHEADER *header = static_cast<BITMAPINFOHEADER *>(GlobalLock(block));
    Capture(WM_CAP_GET_VIDEOFORMAT, size, reinterpret_cast<LPARAM>(header));
    char line[256];
    wsprintfA(line, "old biCompression = 0x%lX, old biBitCount = %ld\n", header->biCompression,
              static_cast<LONG>(header->biBitCount));
    Trace(line);
    wsprintfA(line, "old biSizeImage = %ld\n", static_cast<LONG>(header->biSizeImage));
    Trace(line);
    header->biWidth = kWidth;
    header->biHeight = kHeight;
    header->biSizeImage = static_cast<DWORD>(kWidth * kHeight * header->biBitCount / 8);
    wsprintfA(line, "new biCompression = 0x%lX, new biBitCount = %ld\n", header->biCompression,
              static_cast<LONG>(header->biBitCount));
    Trace(line);
    wsprintfA(line, "new biSizeImage = %ld\n", static_cast<LONG>(header->biSizeImage));
    Trace(line);
    Capture(WM_CAP_SET_VIDEOFORMAT, size, reinterpret_cast<LPARAM>(header));
    GlobalUnlock(block);
    GlobalFree(block);
}

FLOOR_BODY void PlaceParentWindow()
{
    SetWindowPos(g.parentWindow, HWND_BOTTOM, 0, 0, kWidth, kHeight, SWP_SHOWWINDOW);
    InvalidateRect(g.parentWindow, nullptr, TRUE);
    UpdateWindow(g.parentWindow);
}

DWORD ChannelLimit(const char *name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orvak\\Vendalore\\Drivers", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return 0;
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    RegQueryValueExA(key, name, nullptr, nullptr, data, &size);
    RegCloseKey(key);
    return data[0];
}

// A Drivers key reader's opening, with its trace: TRUE with *key open.
bool OpenDriversKey(const char *looking, const char *found, HKEY *key)
{
    Trace(looking);
    Trace(" (...\\Vendalore\\Drivers)\n");
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\Drivers", 0, KEY_QUERY_VALUE, key) !=
        ERROR_SUCCESS)
        return false;
    Trace(found);
    Trace(" (...\\Vendalore\\Drivers)\n");
    return true;
}

// A format override that the configuration does not have: asked for, absent.
void AbsentOverride(const char *looking, const char *found, const char *name, const char *none, const char *defaulted)
{
    HKEY key = nullptr;
    if (!OpenDriversKey(looking, found, &key)) return;
    char text[30];
    DWORD type = REG_NONE;
    DWORD size = sizeof text;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(text), &size);
    Trace(none);
    Trace(defaulted);
    Trace(" specified to capt driver)!\n");
    RegCloseKey(key);
}

// The capture window made anew, the configured driver found in slot 0 and
// connected, its format set, preview then overlay on, both windows shown.
void ConnectFirstDriver()
{
    g.captureWindow = capCreateCaptureWindowA("Capture Window", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, kWidth,
                                              kHeight, g.parentWindow, 1);
    GetWindowLongA(g.captureWindow, GWL_EXSTYLE);  // no WS_EX_NOPARENTNOTIFY to clear
    char description[256];
    HKEY key = nullptr;
    OpenDriversKey("Looking for Capture Driver Description Registry Key",
                   "Found Capture Driver Description Registry Key", &key);
    DWORD type = REG_NONE;
    DWORD size = sizeof description;
    RegQueryValueExA(key, "CaptureDescription", nullptr, &type, reinterpret_cast<BYTE *>(description), &size);
    Trace("Capture Driver Description = ");
    Trace(description);
    Trace("\n");
    RegCloseKey(key);

    char name[80];
    char version[80];
    std::memset(name, 0, sizeof name);
    capGetDriverDescriptionA(0, name, sizeof name, version, sizeof version);
    char line[256];
    wsprintfA(line, "Rivudazu: device'%s'\n", name);
    Trace(line);
    wsprintfA(line, "Rivudazu:Opening device %d\n", 0);
    Trace(line);
    if (g.block) g.block->status = VERR_DRIVER_CONNECT;
    Capture(WM_CAP_DRIVER_CONNECT, 0);
    wsprintfA(line, "Rivudazu: Connected: %s\n", description);
    Trace(line);

    FormatRound();
    Capture(WM_CAP_SET_PREVIEWRATE, 1000 / 10);
    Capture(WM_CAP_SET_PREVIEW, 1);
    CAPDRIVERCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    Capture(WM_CAP_DRIVER_GET_CAPS, kCapsRecordSize, reinterpret_cast<LPARAM>(&caps));
    Capture(WM_CAP_SET_OVERLAY, 1);
    SetWindowPos(g.parentWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(g.captureWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

// ------------------------------------------------------------- exports and floors

// The board setters' floors as a host reaches an export: a stdcall function
// called through a pointer with the host's value, posting the one command
// and answering the driver's status.
DWORD WINAPI PictureFloor(PictureControl control, LONG boardValue)
{
    return Board(BOARD_CMD_PICTURE, (static_cast<DWORD>(boardValue & 0xFFFF) << 16) | control);
}
DWORD WINAPI BrightnessFloor(LONG value) { return PictureFloor(PICTURE_BRIGHTNESS, value); }
DWORD WINAPI ContrastFloor(LONG value) { return PictureFloor(PICTURE_CONTRAST, value / 2); }
DWORD WINAPI HueFloor(LONG value) { return PictureFloor(PICTURE_HUE, value - 128); }
DWORD WINAPI SaturationFloor(LONG value) { return PictureFloor(PICTURE_SATURATION, value / 2); }
DWORD WINAPI SourceFloor(LONG source) { return Board(BOARD_CMD_SOURCE, static_cast<DWORD>(source) & 0xFFFF); }
DWORD WINAPI MuteFloor(LONG on) { return Board(BOARD_CMD_MUTE, static_cast<DWORD>(on) & 0xFFFF); }
DWORD WINAPI SyncdFloor(LONG *flag)
{
    g.block->commandWord = BOARD_COMMAND_WORD;
    g.block->commandId = BOARD_CMD_SIGNAL_LOCK;
    DWORD returned = 0;
    if (!DeviceIoControl(g.board, IOCTL_BOARD_COMMAND, nullptr, 0, nullptr, 0, &returned, nullptr)) return 1;
    *flag = static_cast<LONG>(g.block->parameter);
    return g.block->status;
}
typedef DWORD(WINAPI *ValueFloor)(LONG);
ValueFloor volatile g_brightnessFloor = BrightnessFloor;
ValueFloor volatile g_contrastFloor = ContrastFloor;
ValueFloor volatile g_hueFloor = HueFloor;
ValueFloor volatile g_saturationFloor = SaturationFloor;
ValueFloor volatile g_sourceFloor = SourceFloor;
ValueFloor volatile g_muteFloor = MuteFloor;
DWORD(WINAPI *volatile g_syncdFloor)(LONG *) = SyncdFloor;

void ExportBrightness() { g.lib.SetKeloVideoBrightness(kPictureValue); }
void FloorBrightness() { g_brightnessFloor(kPictureValue); }
void ExportContrast() { g.lib.SetKeloVideoContrast(kPictureValue); }
void FloorContrast() { g_contrastFloor(kPictureValue); }
void ExportHue() { g.lib.SetKeloVideoHue(kPictureValue); }
void FloorHue() { g_hueFloor(kPictureValue); }
void ExportSaturation() { g.lib.SetKeloVideoSaturation(kPictureValue); }
void FloorSaturation() { g_saturationFloor(kPictureValue); }
void ExportSource() { g.lib.SetKeloVideoSource(VS_TUNER_CABLE); }
void FloorSource() { g_sourceFloor(VS_TUNER_CABLE); }
void ExportMute() { g.lib.SetKeloAudioMuteOn(0); }
void FloorMute() { g_muteFloor(0); }
void ExportSyncd()
{
    LONG flag = 0;
    g.lib.IsSourceSyncd(&flag);
}
void FloorSyncd()
{
    LONG flag = 0;
    g_syncdFloor(&flag);
}
void ExportChannel() { g.lib.SetKeloVideoChannel(kChannel); }
FLOOR_BODY void FloorChannel()
{
    // Silenced while it retunes, the host's sound back after.
    Board(BOARD_CMD_MUTE, 1);
    Board(BOARD_CMD_CHANNEL, kChannel);
    Board(BOARD_CMD_MUTE, 0);
    Capture(WM_CAP_SET_OVERLAY, 1);
}
void ExportSizesBitmap()
{
    DWORD sizes = 0;
    g.lib.GetKeloVideoSizesBitmap(&sizes);
}
FLOOR_BODY void FloorSizesBitmap()
{
    DWORD mask = 0;
    DWORD returned = 0;
    DeviceIoControl(g.board, IOCTL_BOARD_VIDEO_SIZES, nullptr, 0, &mask, sizeof mask, &returned, nullptr);
    volatile DWORD sizes = mask & GetPrivateProfileIntA("Reruzuv", "ValidSize", 15, "SYSTEM.INI");
    (void)sizes;
}

void ExportOverlay() { g.lib.SetKeloOverlayModeOn(1); }
FLOOR_BODY void FloorOverlay()
{
    CAPDRIVERCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    Capture(WM_CAP_DRIVER_GET_CAPS, kCapsRecordSize, reinterpret_cast<LPARAM>(&caps));
    Capture(WM_CAP_SET_OVERLAY, 1);
}
void ExportPreview() { g.lib.SetKeloPreviewModeOn(1, kPreviewRate); }
FLOOR_BODY void FloorPreview()
{
    Capture(WM_CAP_SET_PREVIEWRATE, 1000 / kPreviewRate);
    Capture(WM_CAP_SET_PREVIEW, 1);
}
void ExportPreviewRate() { g.lib.SetKeloPreviewRate(kPreviewRate); }
void ExportDisable() { g.lib.SetKeloVideoDisable(); }
FLOOR_BODY void FloorDisable() { Capture(WM_CAP_SET_PREVIEW, 0); }
void ShowVideo() { g.lib.SetKeloOverlayModeOn(1); }
void ExportGrab() { g.lib.StartKeloFrameGrab(); }
FLOOR_BODY void FloorGrab()
{
    Capture(WM_CAP_GRAB_FRAME);
    Capture(WM_CAP_EDIT_COPY);
    FloorOverlay();
}
void ExportWindowSize() { g.lib.SetKeloWindowSize(kWidth, kHeight); }
void ExportWindowPos() { g.lib.SetKeloWindowPos(0, 0, kWidth, kHeight); }
FLOOR_BODY void FloorWindowPos()
{
    FormatRound();
    PlaceParentWindow();
}
void ExportResizeNow() { g.lib.SetKeloToResizeNow(); }
void ExportColorKey() { g.lib.SetKeloVideoColorKey(kColorKey); }
FLOOR_BODY void FloorColorKey()
{
    // A plain colour key: a new class brush, the old one deleted, a repaint asked for.
    HBRUSH brush = CreateSolidBrush(kColorKey);
    HBRUSH previous = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(
        SetClassLongA(g.parentWindow, GCL_HBRBACKGROUND, static_cast<LONG>(reinterpret_cast<LONG_PTR>(brush)))));
    if (previous && previous != brush) DeleteObject(previous);
    InvalidateRect(g.parentWindow, nullptr, TRUE);
}
void ExportMaxChannel() { g.lib.GetKeloMaxChannel(); }
FLOOR_BODY void FloorMaxChannel() { ChannelLimit("MaximumChannel"); }
void ExportMinChannel() { g.lib.GetKeloMinChannel(); }
FLOOR_BODY void FloorMinChannel() { ChannelLimit("MinimumChannel"); }
// The two window getters make no platform call: there is no floor to write.
void ExportCaptureWindow() { g.lib.GetKeloCaptureWindow(); }
void ExportParentWindow() { g.lib.GetKeloVideoParentWindow(); }
void ExportDriver()
{
    g.lib.SetKeloVideoDriver(0);
    g.captureWindow = g.lib.GetKeloCaptureWindow();  // a new capture window
}
void ExportTeardownBringUp()
{
    g.lib.DeInitKeloVideo();
    g.lib.InitKeloVideo(g.hostWindow, 0, 0, kWidth, kHeight, VS_TUNER_CABLE, 0, 0, kChannel);
    g.captureWindow = g.lib.GetKeloCaptureWindow();
    g.parentWindow = g.lib.GetKeloVideoParentWindow();
}
// The one-entry palette of the colour key's hardware index.
HPALETTE KeyPalette()
{
    HLOCAL block = LocalAlloc(LMEM_FIXED, 12);
    LOGPALETTE *record = static_cast<LOGPALETTE *>(static_cast<void *>(block));
    record->palVersion = 0x300;
    record->palNumEntries = 1;
    record->palPalEntry[0].peRed = 253;
    record->palPalEntry[0].peGreen = 0;
    record->palPalEntry[0].peBlue = 0;
    record->palPalEntry[0].peFlags = PC_EXPLICIT;
    HPALETTE palette = CreatePalette(record);
    LocalFree(block);
    return palette;
}

// These two floors end the library's windows and make their own: before each
// call, outside what is measured, the floor's windows go and the library has
// its video up again, so that the export always starts from a running video
// and the floor addresses the library's windows as the export does.
void ResyncVideo()
{
    // The floor's capture window goes as the library's does: disconnected
    // first.  Destroyed still connected, the capture model would keep it as
    // showing the picture, and every picture change after would look at it.
    if (g.captureWindow != g.lib.GetKeloCaptureWindow() && IsWindow(g.captureWindow)) {
        Capture(WM_CAP_DRIVER_DISCONNECT);
        DestroyWindow(g.captureWindow);
    }
    if (g.parentWindow != g.lib.GetKeloVideoParentWindow() && IsWindow(g.parentWindow)) DestroyWindow(g.parentWindow);
    if (!g.lib.GetKeloVideoParentWindow()) {
        g.lib.DeInitKeloVideo();
        g.lib.InitKeloVideo(g.hostWindow, 0, 0, kWidth, kHeight, VS_TUNER_CABLE, 0, 0, kChannel);
        g.lib.SetKeloAudioMuteOn(0);
    } else if (!g.lib.GetKeloCaptureWindow()) {
        g.lib.SetKeloVideoDriver(0);
    }
    g.captureWindow = g.lib.GetKeloCaptureWindow();
    g.parentWindow = g.lib.GetKeloVideoParentWindow();
    if (!g.palette) g.palette = KeyPalette();
}

// The bring-up's first steps on either route: a new parent window and
// palette, and the two format overrides looked up and not found.
void NewVideoWindow()
{
    // The host window belongs to the calling thread.
    DWORD process = 0;
    GetWindowThreadProcessId(g.hostWindow, &process);
    GetCurrentThreadId();
    GetCurrentProcessId();
    IsWindow(g.hostWindow);
    g.parentWindow =
        CreateWindowExA(0, "TAMBRILClass", "RIVUDAZU Main Video Window", WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS, 0, 0,
                        kWidth, kHeight, g.hostWindow, nullptr, g.lib.module, nullptr);
    GetCurrentThreadId();  // the window's thread, kept for the thread check
    ShowWindow(g.parentWindow, SW_HIDE);
    UpdateWindow(g.parentWindow);
    g.palette = KeyPalette();

    AbsentOverride("Looking for biCompression Format Registry Key", "Found biCompression Format Registry Key",
                   "biCompression", "No biCompression Format Entry!\n", "   -- using default (no Compression Format");
    AbsentOverride("Looking for biBitCount Registry Key", "Found biBitCount Registry Key", "biBitCount",
                   "No biBitCount Entry!\n", "   -- using default (no Compression Bit Count");
}

// The bring-up's last step: the capture window, then the parent, shown.
void ShowBothWindows()
{
    SetWindowPos(g.captureWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(g.parentWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

FLOOR_BODY void FloorDriver()
{
    Capture(WM_CAP_DRIVER_DISCONNECT);
    DestroyWindow(g.captureWindow);
    ConnectFirstDriver();
    Board(BOARD_CMD_SOURCE, VS_TUNER_CABLE);
    FloorChannel();
}
FLOOR_BODY void FloorTeardownBringUp()
{
    // Teardown: the board device, the capture driver, the windows, the palette.
    ThreadCheck();
    CloseHandle(g.board);
    Capture(WM_CAP_DRIVER_DISCONNECT);
    DestroyWindow(g.parentWindow);
    DeleteObject(g.palette);

    // Bring-up: a new parent window and palette, the configuration, the board device.
    NewVideoWindow();
    Trace("Looking for TV Control DLL Registry Key\n");
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TVControl", 0, KEY_QUERY_VALUE, &key);
    Trace("TV Control DLL Key Not Found!!");
    Trace(" -- will load Kelo_VxD\n");
    g.board = CreateFileA(BOARD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD returned = 0;
    DeviceIoControl(g.board, IOCTL_BOARD_GET_BLOCK, nullptr, 0, &g.block, sizeof g.block, &returned, nullptr);

    // Muted around the connect; the source, the channel (muted already) and the hue.
    Board(BOARD_CMD_MUTE, 1);
    ConnectFirstDriver();
    Board(BOARD_CMD_MUTE, 1);
    Board(BOARD_CMD_SOURCE, VS_TUNER_CABLE);
    Board(BOARD_CMD_CHANNEL, kChannel);
    Capture(WM_CAP_SET_OVERLAY, 1);
    PictureFloor(PICTURE_HUE, 0);

    // The board's status, then both windows shown.
    DWORD status = 0;
    DeviceIoControl(g.board, IOCTL_BOARD_LAST_STATUS, nullptr, 0, &status, sizeof status, &returned, nullptr);
    ShowBothWindows();
}

// The guard's own cost: a capture message with and without the window test.
FLOOR_BODY void GuardedMessage() { Capture(WM_CAP_SET_OVERLAY, 1); }
FLOOR_BODY void UnguardedMessage() { SendMessageA(g.captureWindow, WM_CAP_SET_OVERLAY, 1, 0); }

// Plug-in route: the trace piece and the plug-in call.
void ExportPluginSource() { g.lib.SetKeloVideoSource(VS_TUNER_CABLE); }
FLOOR_BODY void FloorPluginSource()
{
    Trace("Change Source to TUNER CABLE\n");
    g.setTVParam(TVPARAM_VIDEO_INPUT, TVINPUT_TUNER_CABLE);
}
void ExportPluginChannel() { g.lib.SetKeloVideoChannel(kChannel); }
FLOOR_BODY void FloorPluginChannel()
{
    Trace("Change CHANNEL\n");
    g.setTVParam(TVPARAM_CHANNEL, kChannel);
    Capture(WM_CAP_SET_OVERLAY, 1);
}
void ExportPluginMute() { g.lib.SetKeloAudioMuteOn(0); }
FLOOR_BODY void FloorPluginMute()
{
    Trace("Change Mute to SOUND\n");
    g.setTVParam(TVPARAM_AUDIO, TVAUDIO_SOUND);
}
void ExportPluginHue() { g.lib.SetKeloVideoHue(kPictureValue); }
FLOOR_BODY void FloorPluginHue()
{
    Trace("Change HUE\n");
    g.setTVParam(TVPARAM_HUE, kPictureValue);
}

// The plug-in route's heavy floors: the plug-in serves the tuner and the
// picture, there is no board device and so no board status to ask.
FLOOR_BODY void FloorPluginDriver()
{
    Capture(WM_CAP_DRIVER_DISCONNECT);
    DestroyWindow(g.captureWindow);
    ConnectFirstDriver();
    FloorPluginSource();
    FloorPluginChannel();
}

// The plug-in named in the configuration loaded, its entry points looked up.
void LoadPlugin()
{
    Trace("Looking for TV Control DLL Registry Key\n");
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TVControl", 0, KEY_QUERY_VALUE, &key);
    Trace("Found TV Control DLL Registry Key\n");
    char name[100];
    DWORD type = REG_NONE;
    DWORD size = sizeof name;
    RegQueryValueExA(key, "TVControlDLL", nullptr, &type, reinterpret_cast<BYTE *>(name), &size);
    Trace("Found TV Control DLL Name ");
    Trace(name);
    Trace("\n");
    g.plugin = LoadLibraryA(name);
    Trace("Successfully loaded TV Control DLL\n");
    g.setTVParam = ProcCast<LONG(__cdecl *)(LONG, LONG)>(GetProcAddress(g.plugin, "SetTVParam"));
    Trace("Found \"SetTVParam\" func in TV DLL\n");
    if (GetProcAddress(g.plugin, "GetTVParam")) Trace("Found \"GetTVParam\" func in TV DLL\n");
    if (GetProcAddress(g.plugin, "GetTVErrString")) Trace("Found \"GetTVErrString\" func in TV DLL\n");
    RegCloseKey(key);
}

FLOOR_BODY void FloorPluginTeardownBringUp()
{
    // Teardown: the plug-in, the capture driver, the windows, the palette.
    ThreadCheck();
    if (FreeLibrary(g.plugin)) Trace("TV Control FreeLibrary returns OK\n");
    Capture(WM_CAP_DRIVER_DISCONNECT);
    DestroyWindow(g.parentWindow);
    DeleteObject(g.palette);

    // Bring-up: a new parent window and palette, the configuration, the plug-in.
    NewVideoWindow();
    LoadPlugin();

    // Muted around the connect; the source, the channel and the hue.
    Trace("Change Mute to QUIET\n");
    g.setTVParam(TVPARAM_AUDIO, TVAUDIO_QUIET);
    ConnectFirstDriver();
    Trace("Change Mute to QUIET\n");
    g.setTVParam(TVPARAM_AUDIO, TVAUDIO_QUIET);
    FloorPluginSource();
    FloorPluginChannel();
    Trace("Change HUE\n");
    g.setTVParam(TVPARAM_HUE, 128);

    // Both windows shown.
    ShowBothWindows();
}

std::vector<ExportCase> BoardCases()
{
    return {
        {"SetKeloVideoBrightness", ExportBrightness, ThreadChecked<FloorBrightness>, nullptr},
        {"SetKeloVideoContrast", ExportContrast, ThreadChecked<FloorContrast>, nullptr},
        {"SetKeloVideoHue", ExportHue, ThreadChecked<FloorHue>, nullptr},
        {"SetKeloVideoSaturation", ExportSaturation, ThreadChecked<FloorSaturation>, nullptr},
        {"SetKeloVideoSource", ExportSource, ThreadChecked<FloorSource>, nullptr},
        {"SetKeloAudioMuteOn", ExportMute, ThreadChecked<FloorMute>, nullptr},
        {"IsSourceSyncd", ExportSyncd, ThreadChecked<FloorSyncd>, nullptr},
        {"SetKeloVideoChannel", ExportChannel, ThreadChecked<OneCallDown<FloorChannel>>, nullptr},
        {"GetKeloVideoSizesBitmap", ExportSizesBitmap, ThreadChecked<OneCallDown<FloorSizesBitmap>>, nullptr},
        {"SetKeloOverlayModeOn", ExportOverlay, ThreadChecked<OneCallDown<FloorOverlay>>, nullptr},
        {"SetKeloPreviewModeOn", ExportPreview, ThreadChecked<OneCallDown<FloorPreview>>, nullptr},
        {"SetKeloPreviewRate", ExportPreviewRate, ThreadChecked<OneCallDown<FloorPreview>>, nullptr},
        {"SetKeloVideoDisable", ExportDisable, ThreadChecked<OneCallDown<FloorDisable>>, ShowVideo},
        {"StartKeloFrameGrab", ExportGrab, ThreadChecked<OneCallDown<FloorGrab>>, nullptr},
        {"SetKeloWindowSize", ExportWindowSize, ThreadChecked<OneCallDown<FormatRound>>, nullptr},
        {"SetKeloWindowPos", ExportWindowPos, ThreadChecked<OneCallDown<FloorWindowPos>>, nullptr},
        {"SetKeloToResizeNow", ExportResizeNow, ThreadChecked<OneCallDown<PlaceParentWindow>>, nullptr},
        {"SetKeloVideoColorKey", ExportColorKey, ThreadChecked<OneCallDown<FloorColorKey>>, nullptr},
        {"GetKeloMaxChannel", ExportMaxChannel, OneCallDown<FloorMaxChannel>, nullptr},
        {"GetKeloMinChannel", ExportMinChannel, OneCallDown<FloorMinChannel>, nullptr},
        {"GetKeloCaptureWindow", ExportCaptureWindow, nullptr, nullptr},
        {"GetKeloVideoParentWindow", ExportParentWindow, nullptr, nullptr},
        {"SetKeloVideoDriver", ExportDriver, ThreadChecked<OneCallDown<FloorDriver>>, ResyncVideo},
        {"DeInitKeloVideo + InitKeloVideo", ExportTeardownBringUp, OneCallDown<FloorTeardownBringUp>, ResyncVideo},
        {"capture message guard (IsWindow)", OneCallDown<GuardedMessage>, OneCallDown<UnguardedMessage>, nullptr},
    };
}

std::vector<ExportCase> PluginCases()
{
    return {
        {"SetKeloVideoSource", ExportPluginSource, ThreadChecked<OneCallDown<FloorPluginSource>>, nullptr},
        {"SetKeloVideoChannel", ExportPluginChannel, ThreadChecked<OneCallDown<FloorPluginChannel>>, nullptr},
        {"SetKeloAudioMuteOn", ExportPluginMute, ThreadChecked<OneCallDown<FloorPluginMute>>, nullptr},
        {"SetKeloVideoHue", ExportPluginHue, ThreadChecked<OneCallDown<FloorPluginHue>>, nullptr},
        {"IsSourceSyncd", ExportSyncd, nullptr, nullptr},
        {"SetKeloVideoDriver", ExportDriver, ThreadChecked<OneCallDown<FloorPluginDriver>>, ResyncVideo},
        {"DeInitKeloVideo + InitKeloVideo", ExportTeardownBringUp, OneCallDown<FloorPluginTeardownBringUp>,
         ResyncVideo},
    };
}

}  // namespace

const std::vector<CaseGroup> &Groups()
{
    static const std::vector<CaseGroup> groups = {
        {"board, trace off", BoardTraceOff, TearDown, BoardCases()},
        {"board, trace on", BoardTraceOn, TearDown, BoardCases()},
        {"plugin, trace on", PluginTraceOn, TearDown, PluginCases()},
    };
    return groups;
}

std::string RowName(const CaseGroup &group, const ExportCase &exportCase)
{
    return exportCase.name + " [" + group.name + "]";
}

void ForgetRecords()
{
    BoardModel &board = TheBoard();
    board.requests.clear();
    board.commands.clear();
    CaptureModel &capture = TheCapture();
    capture.messages.clear();
    capture.formatsReceived.clear();
    capture.formatBlocksReceived.clear();
    capture.otherMessages.clear();
    capture.previewIntervals.clear();
    capture.creations.clear();
    capture.descriptionQueries.clear();
    // Every capture window ever made is kept, and each message looks its
    // window up among them: only the one in use now stays.
    if (capture.windows.size() > 1) capture.windows.erase(capture.windows.begin(), capture.windows.end() - 1);
    ThePlugin().calls.clear();
    host::ClearTrace();
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

}  // namespace bench
