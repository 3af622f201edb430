// video_state.h - the one module-wide record that every export works on.
#ifndef RIVUDAZU_VIDEO_STATE_H
#define RIVUDAZU_VIDEO_STATE_H

#include "core/config_rules.h"
#include "core/platform.h"
#include "rivudazu.h"
#include "tuner/plugin_protocol.h"

struct BoardControlBlock;

struct VideoState {
    // windows and palette
    HWND hostWindow;
    HWND parentWindow;
    HWND captureWindow;
    HPALETTE palette;
    // the thread that made parentWindow, and so the one that handles its messages
    DWORD windowThread;
    // geometry, in the host window's client coordinates
    LONG videoX;
    LONG videoY;
    LONG videoWidth;
    LONG videoHeight;
    // tuner
    DWORD videoSource;
    LONG lastChannel;
    DWORD videoShown;
    // board driver back end
    HANDLE boardDevice;
    BoardControlBlock *controlBlock;
    DWORD boardMuted;
    // TV control plug-in back end
    HMODULE plugin;
    SetTVParamProc pfnSetTVParam;
    FARPROC pfnGetTVParam;
    FARPROC pfnGetTVErrString;
    // capture format overrides
    DWORD compressionOverride;
    DWORD bitCountOverride;
    // colour key
    DWORD colorKey;
    // capture driver slot last asked
    char driverName[DRIVER_TEXT_SIZE];
    char driverVersion[DRIVER_TEXT_SIZE];
    // trace switch
    LONG traceEnabled;
    DWORD traceSwitchRead;
    // set at load
    HINSTANCE moduleInstance;
    DWORD nativeBoard;
    DWORD classRegistered;  // "TAMBRILClass" is ours to remove at unload
};

// The channel a driver switch tunes before the host has tuned one.
enum { INITIAL_LAST_CHANNEL = 16 };

// Static lifetime, one per process; the load entry gives it its load values.
extern VideoState g_video;

// Puts the load values into g_video (each load of the library starts afresh).
void SetLoadValues(HINSTANCE instance);

#endif  // RIVUDAZU_VIDEO_STATE_H
