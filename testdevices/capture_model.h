// capture_model.h - test device standing in for the capture library and the
// capture drivers behind it.  The capture window is a real child window of
// the given parent, whose window procedure is this model.
#ifndef TESTDEVICES_CAPTURE_MODEL_H
#define TESTDEVICES_CAPTURE_MODEL_H

#include "core/platform.h"

#include <string>
#include <vector>

struct CaptureDriverSlot {
    bool present = false;
    std::string name;
    std::string version;
    bool connects = true;
    bool getCapsFails = false;
    bool hasOverlay = true;
    bool formatSizeZero = false;        // WM_CAP_GET_VIDEOFORMAT size query answers 0
    DWORD formatSizeOverride = 0;       // non-zero: size query answers this instead
    bool getFormatFails = false;        // the read answers 0
    bool setFormatRefused = false;
    bool overlayRefused = false;
    bool previewRefused = false;
    bool previewRateRefused = false;
    bool grabFails = false;
    bool copyFails = false;
    // BITMAPINFOHEADER followed by driver bytes; handed out on every read.
    std::vector<BYTE> format;
};

struct CaptureMessageRecord {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct CaptureWindowCreation {
    std::string title;
    DWORD style;
    int x, y, width, height;
    HWND parent;
    int id;
};

class CaptureModel {
public:
    enum { SLOTS = 10 };
    // --- script
    CaptureDriverSlot slots[SLOTS];
    bool failCreateWindow = false;

    // --- record
    std::vector<CaptureWindowCreation> creations;
    std::vector<CaptureMessageRecord> messages;          // every WM_CAP_ message, in order
    std::vector<BITMAPINFOHEADER> formatsReceived;       // header of each WM_CAP_SET_VIDEOFORMAT
    std::vector<std::vector<BYTE>> formatBlocksReceived; // whole block of each
    std::vector<UINT> otherMessages;                     // palette messages and the like
    std::vector<int> descriptionQueries;                 // indexes asked of GetDriverDescription

    // --- device state
    HWND window = nullptr;        // last capture window created
    int connectedIndex = -1;
    bool overlayOn = false;
    bool previewOn = false;
    DWORD previewInterval = 0;
    bool clipboardHasFrame = false;

    void Reset();
    // A driver slot with a name and a 40-byte header of width x height at bits.
    void AddDriver(int index, const std::string &name, LONG width = 320, LONG height = 240, WORD bits = 16);
    std::vector<UINT> MessageIds() const;

    // The capture library calls.
    HWND CreateWindow(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent, int id);
    BOOL GetDriverDescription(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

CaptureModel &TheCapture();

#endif  // TESTDEVICES_CAPTURE_MODEL_H
