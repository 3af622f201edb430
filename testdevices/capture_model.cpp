// capture_model.cpp - the capture library test device: driver slots, the capture window and its messages.
#include "testdevices/capture_model.h"
#include "testdevices/board_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/picture_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

const char *const CaptureModel::kStandardDriverName = RTD_STANDARD_DRIVER_NAME;
const char *const CaptureModel::kStandardDriverVersion = "1.0";
const char *const CaptureModel::kWindowClass = "RivudazuTestCaptureWindow";

namespace {

// The capture messages occupy WM_CAP_START and the offsets after it.
const UINT kCaptureMessageLast = WM_CAP_START + 200;
// A frame copied to the clipboard never carries more pixel bytes than this;
// a format larger than that copies its header alone.
const size_t kMaxFrameBytes = 4u << 20;
// Frames are copied as 32-bit pixels, so that they hold the pattern exactly.
const WORD kFrameBitCount = 32;
const size_t kFramePixelBytes = kFrameBitCount / 8;

// The pattern as a device-independent bitmap's pixels: 32-bit BI_RGB words
// are 0x00RRGGBB, bottom row first unless the height is negative.
void CopyPatternRows(const RgbImage &image, bool topDown, BYTE *out)
{
    const size_t rowBytes = static_cast<size_t>(image.width) * kFramePixelBytes;
    for (int row = 0; row < image.height; ++row) {
        const int source = topDown ? row : image.height - 1 - row;
        std::memcpy(out + row * rowBytes, &image.pixels[static_cast<size_t>(source) * image.width], rowBytes);
    }
}

LRESULT CALLBACK CaptureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return TheCapture().Handle(window, message, wParam, lParam);
}

// Copies text into a buffer of size bytes, cut and always terminated.
void CopyBounded(LPSTR out, int size, const std::string &text)
{
    if (!out || size <= 0) return;
    size_t count = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
}

HINSTANCE ProcessInstance() { return GetModuleHandleA(nullptr); }

}  // namespace

bool CaptureModel::IsCaptureMessage(UINT message) { return message >= WM_CAP_START && message <= kCaptureMessageLast; }

CaptureModel &TheCapture()
{
    static CaptureModel model;
    return model;
}

CaptureModel::CaptureModel() { AddDriver(0, kStandardDriverName); }

void CaptureModel::Reset()
{
    const bool classRegistered = classRegistered_;
    *this = CaptureModel();
    classRegistered_ = classRegistered;
}

void CaptureModel::ResetKeepingWindows()
{
    const HWND last = window;
    std::vector<CaptureWindowState> kept = windows;
    const int copied = framesCopied;
    Reset();
    window = last;
    windows = kept;
    framesCopied = copied;
}

void CaptureModel::ClearRecords()
{
    creations.clear();
    messages.clear();
    formatsReceived.clear();
    formatBlocksReceived.clear();
    otherMessages.clear();
    descriptionQueries.clear();
    previewIntervals.clear();
}

std::vector<BYTE> CaptureModel::MakeFormat(LONG width, LONG height, WORD bits, size_t extraBytes)
{
    BITMAPINFOHEADER header;
    std::memset(&header, 0, sizeof(header));
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * bits / 8;
    std::vector<BYTE> format(sizeof(header) + extraBytes);
    std::memcpy(format.data(), &header, sizeof(header));
    for (size_t i = 0; i < extraBytes; ++i) format[sizeof(header) + i] = static_cast<BYTE>(0xD0 + i);
    return format;
}

BITMAPINFOHEADER CaptureModel::HeaderOf(const std::vector<BYTE> &format)
{
    BITMAPINFOHEADER header;
    std::memset(&header, 0, sizeof(header));
    // An empty block has no data to copy from (memcpy wants an address even for 0 bytes).
    if (!format.empty()) std::memcpy(&header, format.data(), std::min(format.size(), sizeof(header)));
    return header;
}

void CaptureModel::AddDriver(int index, const std::string &name, LONG width, LONG height, WORD bits)
{
    if (index < 0 || index >= SLOTS) return;
    CaptureDriverSlot &slot = slots[index];
    slot = CaptureDriverSlot();
    slot.present = true;
    slot.name = name;
    slot.version = kStandardDriverVersion;
    slot.format = MakeFormat(width, height, bits);
}

std::vector<UINT> CaptureModel::MessageIds() const
{
    std::vector<UINT> ids;
    for (const CaptureMessageRecord &record : messages) ids.push_back(record.message);
    return ids;
}

std::vector<CaptureMessageRecord> CaptureModel::MessagesOf(UINT message) const
{
    std::vector<CaptureMessageRecord> found;
    for (const CaptureMessageRecord &record : messages)
        if (record.message == message) found.push_back(record);
    return found;
}

int CaptureModel::CountOf(UINT message) const { return static_cast<int>(MessagesOf(message).size()); }

const CaptureWindowState &CaptureModel::Current() const
{
    static const CaptureWindowState none;
    return windows.empty() ? none : windows.back();
}

CaptureWindowState *CaptureModel::StateOf(HWND target)
{
    return const_cast<CaptureWindowState *>(static_cast<const CaptureModel *>(this)->StateOf(target));
}

const CaptureWindowState *CaptureModel::StateOf(HWND target) const
{
    for (const CaptureWindowState &state : windows)
        if (state.window == target) return &state;
    return nullptr;
}

bool CaptureModel::PaintsPictureIn(HWND target) const
{
    const CaptureWindowState *state = StateOf(target);
    return state && ShowsPicture(*state) && IsWindow(target) && IsWindowVisible(target);
}

std::vector<int> CaptureModel::QueriedIndexes() const
{
    std::vector<int> indexes;
    for (const DriverDescriptionQuery &query : descriptionQueries) indexes.push_back(query.index);
    return indexes;
}

void CaptureModel::RegisterWindowClass()
{
    if (classRegistered_) return;
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = CaptureWindowProc;
    windowClass.hInstance = ProcessInstance();
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassA(&windowClass)) {
        classRegistered_ = true;
        return;
    }
#ifdef ERROR_CLASS_ALREADY_EXISTS
    // Left over from an earlier test whose capture windows outlived it.
    if (GetLastError() == ERROR_CLASS_ALREADY_EXISTS) classRegistered_ = true;
#endif
}

void CaptureModel::UnregisterWindowClass()
{
    if (!classRegistered_) return;
    UnregisterClassA(kWindowClass, ProcessInstance());
    classRegistered_ = false;
}

HWND CaptureModel::CreateCaptureWindow(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                                       int id)
{
    CaptureWindowCreation creation{title ? title : "", style, x, y, width, height, parent, id, nullptr};
    if (TheFaults().Take(FaultKind::CAPTURE_WINDOW) || failCreateWindow) {
        creations.push_back(creation);
        return nullptr;
    }
    RegisterWindowClass();
    HWND created =
        CreateWindowExA(noParentNotify ? WS_EX_NOPARENTNOTIFY : 0, kWindowClass, title, style, x, y, width, height,
                        parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), ProcessInstance(), nullptr);
    creation.window = created;
    creations.push_back(creation);
    if (created) {
        CaptureWindowState state;
        state.window = created;
        windows.push_back(state);
        window = created;
    }
    return created;
}

BOOL CaptureModel::GetDriverDescription(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize)
{
    descriptionQueries.push_back(DriverDescriptionQuery{static_cast<int>(index), nameSize, versionSize});
    if (index >= static_cast<UINT>(SLOTS) || !slots[index].present) return FALSE;
    CopyBounded(name, nameSize, slots[index].name);
    CopyBounded(version, versionSize, slots[index].version);
    return TRUE;
}

LRESULT CaptureModel::Handle(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED) {
        otherMessages.push_back(CaptureMessageRecord{target, message, wParam, lParam});
        return paletteAnswer;
    }
    if (message == WM_PAINT || message == WM_ERASEBKGND) {
        const CaptureWindowState *shown = StateOf(target);
        if (!shown || !ShowsPicture(*shown)) return DefWindowProcA(target, message, wParam, lParam);
        if (message == WM_PAINT) PaintPicture(target);
        return message == WM_ERASEBKGND ? 1 : 0;  // the picture covers the whole window
    }
    if (!IsCaptureMessage(message)) return DefWindowProcA(target, message, wParam, lParam);
    const CaptureMessageRecord record{target, message, wParam, lParam};
    messages.push_back(record);
    if (onMessage) onMessage(record);
    CaptureWindowState *state = StateOf(target);
    if (!state) return 0;
    // A slow driver: SendMessage returns only once it has answered.
    const DWORD delay = AnswerDelay(*state, message, wParam);
    if (delay) Sleep(delay);
    if (failMessage.Take(message)) return FALSE;
    const bool showed = ShowsPicture(*state);
    const LRESULT answer = HandleCapture(*state, message, wParam, lParam);
    // The picture comes and goes with overlay and preview: the window paints
    // again, erasing what it showed when it goes.
    if (ShowsPicture(*state) != showed) InvalidateRect(target, nullptr, showed ? TRUE : FALSE);
    return answer;
}

DWORD CaptureModel::AnswerDelay(const CaptureWindowState &state, UINT message, WPARAM wParam) const
{
    // The connect is answered by the driver it connects to.
    int slot = state.connectedIndex;
    if (message == WM_CAP_DRIVER_CONNECT) slot = wParam < static_cast<WPARAM>(SLOTS) ? static_cast<int>(wParam) : -1;
    return slot >= 0 ? slots[slot].answerDelay : 0;
}

void CaptureModel::PictureChanged()
{
    for (const CaptureWindowState &state : windows)
        if (ShowsPicture(state) && IsWindow(state.window)) InvalidateRect(state.window, nullptr, FALSE);
}

void CaptureModel::PaintPicture(HWND target)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(target, &paint);
    if (!dc) return;
    RECT client;
    if (GetClientRect(target, &client)) {
        RgbImage image = ThePicture().Render(std::min<LONG>(client.right, kLargestPictureSide),
                                             std::min<LONG>(client.bottom, kLargestPictureSide));
        if (image.width > 0) {
            BITMAPINFO info;
            std::memset(&info, 0, sizeof(info));
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = image.width;
            info.bmiHeader.biHeight = -image.height;  // top row first, as the image holds them
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = kFrameBitCount;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(image.width), static_cast<DWORD>(image.height), 0, 0, 0,
                              static_cast<UINT>(image.height), image.pixels.data(), &info, DIB_RGB_COLORS);
        }
    }
    EndPaint(target, &paint);
}

LRESULT CaptureModel::HandleCapture(CaptureWindowState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CAP_DRIVER_CONNECT) {
        // Connecting drops the driver connected before, as the capture window does.
        state = CaptureWindowState{state.window, -1, false, false, state.previewInterval, false};
        TheBoard().OnCaptureConnect();
        if (TheFaults().Take(FaultKind::CAPTURE_CONNECT)) return FALSE;
        if (wParam >= static_cast<WPARAM>(SLOTS)) return FALSE;
        const CaptureDriverSlot &slot = slots[wParam];
        if (!slot.present || !slot.connects) return FALSE;
        state.connectedIndex = static_cast<int>(wParam);
        return TRUE;
    }
    if (message == WM_CAP_DRIVER_DISCONNECT) {
        state.connectedIndex = -1;
        state.overlayOn = state.previewOn = false;
        return TRUE;
    }
    if (message == WM_CAP_SET_PREVIEWRATE) {
        previewIntervals.push_back(static_cast<DWORD>(wParam));
        const bool refused = state.connectedIndex >= 0 && slots[state.connectedIndex].previewRateRefused;
        if (TheFaults().Take(FaultKind::CAPTURE_PREVIEW) || refused) return FALSE;
        state.previewInterval = static_cast<DWORD>(wParam);
        return TRUE;
    }

    // Everything else needs a connected driver.
    if (state.connectedIndex < 0) return FALSE;
    CaptureDriverSlot &slot = slots[state.connectedIndex];

    switch (message) {
    case WM_CAP_DRIVER_GET_CAPS: {
        if (TheFaults().Take(FaultKind::CAPTURE_GET_CAPS) || slot.getCapsFails || !lParam) return FALSE;
        CAPDRIVERCAPS caps;
        std::memset(&caps, 0, sizeof(caps));
        caps.wDeviceIndex = static_cast<UINT>(state.connectedIndex);
        caps.fHasOverlay = slot.hasOverlay ? TRUE : FALSE;
        caps.fCaptureInitialized = TRUE;
        std::memcpy(reinterpret_cast<void *>(lParam), &caps, std::min(static_cast<size_t>(wParam), sizeof(caps)));
        return TRUE;
    }
    case WM_CAP_GET_VIDEOFORMAT: {
        if (!lParam) {  // the size query
            if (slot.formatSizeZero) return 0;
            return slot.formatSizeOverride ? slot.formatSizeOverride : static_cast<LRESULT>(slot.format.size());
        }
        if (TheFaults().Take(FaultKind::CAPTURE_FORMAT) || slot.getFormatFails) return 0;
        size_t count = std::min(static_cast<size_t>(wParam), slot.format.size());
        // An empty format has no data to copy from (memcpy wants an address even for 0 bytes).
        if (count) std::memcpy(reinterpret_cast<void *>(lParam), slot.format.data(), count);
        return static_cast<LRESULT>(count);
    }
    case WM_CAP_SET_VIDEOFORMAT: {
        std::vector<BYTE> block;
        const bool tooLarge = static_cast<size_t>(wParam) > LARGEST_FORMAT_BLOCK;
        if (lParam) {
            const BYTE *bytes = reinterpret_cast<const BYTE *>(lParam);
            block.assign(bytes, bytes + (tooLarge ? LARGEST_FORMAT_BLOCK : static_cast<size_t>(wParam)));
        }
        const BITMAPINFOHEADER header = HeaderOf(block);
        formatsReceived.push_back(header);
        formatBlocksReceived.push_back(block);
        if (TheFaults().Take(FaultKind::CAPTURE_FORMAT) || slot.setFormatRefused || tooLarge ||
            block.size() < sizeof(BITMAPINFOHEADER))
            return FALSE;
        slot.format = block;
        return TRUE;
    }
    case WM_CAP_SET_OVERLAY:
        if (TheFaults().Take(FaultKind::CAPTURE_OVERLAY) || slot.overlayRefused || !slot.hasOverlay) return FALSE;
        state.overlayOn = wParam != 0;
        if (state.overlayOn) state.previewOn = false;  // one display mode at a time
        return TRUE;
    case WM_CAP_SET_PREVIEW:
        if (TheFaults().Take(FaultKind::CAPTURE_PREVIEW) || slot.previewRefused) return FALSE;
        state.previewOn = wParam != 0;
        if (state.previewOn) state.overlayOn = false;
        return TRUE;
    case WM_CAP_GRAB_FRAME:
        if (TheFaults().Take(FaultKind::CAPTURE_GRAB) || slot.grabFails) return FALSE;
        // A grab stops both display modes.
        state.overlayOn = state.previewOn = false;
        state.frameGrabbed = true;
        ThePicture().OnFrameGrabbed();
        return TRUE;
    case WM_CAP_EDIT_COPY:
        if (TheFaults().Take(FaultKind::CAPTURE_GRAB) || slot.copyFails) return FALSE;
        return CopyFrameToClipboard(state.window, slot);
    default:
        return FALSE;
    }
}

BOOL CaptureModel::CopyFrameToClipboard(HWND owner, const CaptureDriverSlot &slot)
{
    // A driver scripted with no format at all copies a zeroed header.
    BITMAPINFOHEADER header = HeaderOf(slot.format);
    header.biSize = sizeof(header);
    // The frame is the pattern at the format's size.
    const int64_t width = header.biWidth;
    const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    const bool fits =
        width > 0 && height > 0 && width * height <= static_cast<int64_t>(kMaxFrameBytes / kFramePixelBytes);
    const size_t pixels = fits ? static_cast<size_t>(width * height) * kFramePixelBytes : 0;
    header.biBitCount = kFrameBitCount;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(pixels);
    header.biClrUsed = 0;
    HGLOBAL frame = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + pixels);
    if (!frame) return FALSE;
    BYTE *bytes = static_cast<BYTE *>(GlobalLock(frame));
    if (!bytes) {
        GlobalFree(frame);
        return FALSE;
    }
    std::memcpy(bytes, &header, sizeof(header));
    if (pixels)
        CopyPatternRows(ThePicture().Render(static_cast<int>(width), static_cast<int>(height)), header.biHeight < 0,
                        bytes + sizeof(header));
    GlobalUnlock(frame);

    if (!OpenClipboard(owner)) {
        GlobalFree(frame);
        return FALSE;
    }
    EmptyClipboard();
    // Once set, the block belongs to the clipboard.
    if (!SetClipboardData(CF_DIB, frame)) {
        GlobalFree(frame);
        CloseClipboard();
        return FALSE;
    }
    CloseClipboard();
    ++framesCopied;
    return TRUE;
}
