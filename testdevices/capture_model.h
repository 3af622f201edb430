// capture_model.h - test device standing in for the capture library and the
// capture drivers behind it.  The capture window is a real child window of
// the given parent, whose window procedure is this model; while overlay or
// preview is on it paints the test pattern (picture_model.h), and a frame
// copied to the clipboard is that pattern.
#ifndef TESTDEVICES_CAPTURE_MODEL_H
#define TESTDEVICES_CAPTURE_MODEL_H

#include "core/platform.h"
#include "testdevices/device_knobs.h"
#include "testdevices/one_shot_faults.h"

#include <functional>
#include <string>
#include <vector>

// One capture driver, as capGetDriverDescriptionA lists it and as the
// capture window talks to it once connected.
struct CaptureDriverSlot {
    // The knobs of the kit's capture slot table (present, name, ...,
    // copyFails), with their defaults; the format's size is in `format`.
    RTD_CAPTURE_SLOT_KNOBS(TESTDEVICE_KNOB_FIELD)
    // BITMAPINFOHEADER followed by driver bytes; handed out on every read.
    // An accepted WM_CAP_SET_VIDEOFORMAT replaces it with the block received.
    std::vector<BYTE> format;
};

// Every WM_CAP_ message and every other message the model answers itself.
struct CaptureMessageRecord {
    HWND window;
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
    HWND window;  // null when the creation failed
};

struct DriverDescriptionQuery {
    int index;  // as received (a negative index shows as negative)
    int nameSize;
    int versionSize;
};

// The state the capture window keeps for the driver it is connected to.
struct CaptureWindowState {
    HWND window = nullptr;
    int connectedIndex = -1;  // -1: no driver connected
    bool overlayOn = false;
    bool previewOn = false;
    DWORD previewInterval = 0;  // last WM_CAP_SET_PREVIEWRATE, in ms
    bool frameGrabbed = false;
};

class CaptureModel {
public:
    enum { SLOTS = RTD_CAPTURE_SLOTS };
    // Slot 0 after Reset(): a 320 x 240, 16-bit driver of this name.
    static const char *const kStandardDriverName;
    static const char *const kStandardDriverVersion;
    // The capture messages: WM_CAP_START and the offsets after it.
    static bool IsCaptureMessage(UINT message);
    // Class of the capture windows (registered with this process's instance).
    static const char *const kWindowClass;
    // Bytes placed after the header in a driver's format (see AddDriver).
    enum { FORMAT_EXTRA_BYTES = 8 };
    // The largest format block the driver takes: a larger one is refused,
    // and only this much of it is read and recorded (a driver holds no format
    // of a gigabyte, and the devices' process must not run out of memory).
    enum : size_t { LARGEST_FORMAT_BLOCK = 16u << 20 };

    // --- script (Reset() restores these defaults)
    CaptureDriverSlot slots[SLOTS];
    bool failCreateWindow = false;
    bool noParentNotify = false;  // the capture window is made with WS_EX_NOPARENTNOTIFY
    // The capture window paints the test pattern while overlay or preview is
    // on.  Off, it paints nothing of its own, so that what its parent painted
    // under it shows: a test that reads the video parent's own pixels on
    // Windows (whose window DC reads what the screen shows) switches it off
    // before bring-up.
    bool paintsPicture = true;
    LRESULT paletteAnswer = TRUE;  // answer to WM_QUERYNEWPALETTE / WM_PALETTECHANGED
    // WM_CAP_ messages the driver answers 0 to and ignores, for a count.
    FailuresById<UINT> failMessage;
    // Called with each WM_CAP_ message as it arrives, before it is handled:
    // lets a test look at the other devices at that moment.
    std::function<void(const CaptureMessageRecord &)> onMessage;

    // --- record
    std::vector<CaptureWindowCreation> creations;   // every capCreateCaptureWindowA
    std::vector<CaptureMessageRecord> messages;     // every WM_CAP_ message, in order
    std::vector<BITMAPINFOHEADER> formatsReceived;  // header of each WM_CAP_SET_VIDEOFORMAT
    std::vector<std::vector<BYTE>>
        formatBlocksReceived;  // whole block of each (wParam bytes, at most LARGEST_FORMAT_BLOCK)
    std::vector<CaptureMessageRecord> otherMessages;         // palette messages and the like
    std::vector<DriverDescriptionQuery> descriptionQueries;  // every capGetDriverDescriptionA
    std::vector<DWORD> previewIntervals;                     // wParam of each WM_CAP_SET_PREVIEWRATE
    int framesCopied = 0;                                    // frames put on the clipboard

    // --- device state
    HWND window = nullptr;                    // last capture window created
    std::vector<CaptureWindowState> windows;  // every capture window created, live or not

    CaptureModel();
    // Back to a model as constructed: the script's defaults, nothing
    // recorded, no state.  The window class is left as it is.
    void Reset();
    // The defaults and nothing recorded, but the capture windows created so
    // far kept with their state, so that the library's window goes on working.
    void ResetKeepingWindows();
    // Every record cleared; the script and the windows' state stay.
    void ClearRecords();
    // A present driver slot: name, version "1.0" and a format of a 40-byte
    // header (width x height at bits, BI_RGB, biSizeImage filled) followed by
    // FORMAT_EXTRA_BYTES driver bytes 0xD0, 0xD1, ...
    void AddDriver(int index, const std::string &name, LONG width = 320, LONG height = 240, WORD bits = 16);
    static std::vector<BYTE> MakeFormat(LONG width, LONG height, WORD bits, size_t extraBytes = FORMAT_EXTRA_BYTES);
    // The header at the start of a format block; the bytes a short block
    // lacks read as zero.
    static BITMAPINFOHEADER HeaderOf(const std::vector<BYTE> &format);

    // --- reading back
    std::vector<UINT> MessageIds() const;
    // Records of one message id, in order.
    std::vector<CaptureMessageRecord> MessagesOf(UINT message) const;
    int CountOf(UINT message) const;
    // State of the last capture window created (empty state when none).
    const CaptureWindowState &Current() const;
    CaptureWindowState *StateOf(HWND window);
    const CaptureWindowState *StateOf(HWND window) const;
    // Does that window paint the test pattern over its parent now?
    bool PaintsPictureIn(HWND window) const;
    int ConnectedIndex() const { return Current().connectedIndex; }
    bool OverlayOn() const { return Current().overlayOn; }
    bool PreviewOn() const { return Current().previewOn; }
    std::vector<int> QueriedIndexes() const;

    // The window class, registered with this process's instance.  The
    // harness registers it before a test and removes it after, so that a
    // test's faults never hit it and no class is left behind.
    void RegisterWindowClass();
    void UnregisterWindowClass();

    // --- the capture library calls
    HWND CreateCaptureWindow(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent, int id);
    BOOL GetDriverDescription(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize);
    // The capture window procedure.
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The test pattern's state changed: every capture window that shows it
    // paints it again.
    void PictureChanged();

private:
    LRESULT HandleCapture(CaptureWindowState &state, UINT message, WPARAM wParam, LPARAM lParam);
    // The delay of the driver that answers a message to that window.
    DWORD AnswerDelay(const CaptureWindowState &state, UINT message, WPARAM wParam) const;
    BOOL CopyFrameToClipboard(HWND window, const CaptureDriverSlot &slot);
    // While overlay or preview is on, the window shows the test pattern where
    // the board would show its video (unless painting it is switched off).
    bool ShowsPicture(const CaptureWindowState &state) const
    {
        return paintsPicture && (state.overlayOn || state.previewOn);
    }
    void PaintPicture(HWND window);
    bool classRegistered_ = false;
};

CaptureModel &TheCapture();

#endif  // TESTDEVICES_CAPTURE_MODEL_H
