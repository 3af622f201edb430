// win32.h - the calls, types and constants of our simulated Windows.
//
// Only what the library, its test devices and its tests use.  Names follow the
// published Win32 interface so that the same sources build for Windows; types
// keep their Win32 widths (DWORD and LONG are 32 bits), handles are opaque
// pointers.  Constant values are the published ones where the library depends
// on them.
#ifndef SIM_WIN32_H
#define SIM_WIN32_H

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define __stdcall
#define __cdecl
// Default visibility keeps the symbol exported even when the sim is built with hidden visibility,
// so a shared object loaded at run time can bind to it.
#define SIM_API __attribute__((visibility("default")))

// ------------------------------------------------------------------ types
typedef uint32_t DWORD;
// A fixed-width type, not long, because long is 64 bits on many Unix hosts and would change the
// layout of RECT and BITMAPINFOHEADER.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
// A plain int, so any nonzero value counts as true; test results against zero rather than
// comparing them with TRUE, which is just 1.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef char CHAR;
typedef int16_t SHORT;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
// Pointer-wide, so a message can carry an address such as a CREATESTRUCTA pointer on a 64-bit
// host; storing it in a LONG or DWORD would cut it.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef WORD ATOM;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef BYTE *LPBYTE;
typedef const BYTE *LPCBYTE;
typedef DWORD *LPDWORD;
typedef LONG *LPLONG;
typedef BOOL *LPBOOL;
// Being void *, this gives HLOCAL and HGLOBAL the same type, so the compiler cannot catch a local
// block passed to GlobalFree.
typedef void *HANDLE;
typedef HANDLE HLOCAL;
typedef HANDLE HGLOBAL;
typedef void *HGDIOBJ;

// Each handle points to its own struct type, so passing an HWND where an HDC is expected does not
// compile. HWND, for instance, becomes a pointer to HWND__. The struct exists just for type
// checking; handles are not meant to be dereferenced.
#define SIM_DECLARE_HANDLE(name) \
    struct name##__ {            \
        int unused;              \
    };                           \
    typedef struct name##__ *name
SIM_DECLARE_HANDLE(HWND);
SIM_DECLARE_HANDLE(HINSTANCE);
SIM_DECLARE_HANDLE(HKEY);
SIM_DECLARE_HANDLE(HBRUSH);
SIM_DECLARE_HANDLE(HPALETTE);
SIM_DECLARE_HANDLE(HDC);
SIM_DECLARE_HANDLE(HICON);
SIM_DECLARE_HANDLE(HMENU);
SIM_DECLARE_HANDLE(HBITMAP);
SIM_DECLARE_HANDLE(HRGN);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

// Carries no parameter list, so cast the pointer to the function's real signature before calling
// through it.
typedef intptr_t (*FARPROC)(void);
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define TRUE                 1
#define FALSE                0
#define MAX_PATH             260
// All bits set, widened through LONG_PTR to pointer size. CreateFileA reports failure with this
// value, so a check for null misses a failed open.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

#define LOBYTE(w)           ((BYTE)((DWORD_PTR)(w)&0xff))
#define LOWORD(l)           ((WORD)((DWORD_PTR)(l)&0xffff))
// Takes bits 16 to 31 and drops anything above them: 0x00120034 gives 0x0012, while LOWORD gives
// 0x0034.
#define HIWORD(l)           ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201. Each part is cut to a byte first, so
// 300 becomes 44 instead of spilling into the next colour.
#define RGB(r, g, b)        ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c)        LOBYTE(c)
// Cutting to 16 bits first drops blue, then the shift drops red: 0x00030201 becomes 0x0201, then
// 0x02.
#define GetGValue(c)        LOBYTE(((WORD)(c)) >> 8)
#define GetBValue(c)        LOBYTE((c) >> 16)
// Puts a 16-bit number in a pointer-typed argument. The result is not the address of a string and
// must not be read as one.
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
// The shift binds tighter than the or, so b alone moves to the high half: MAKELONG(0x34, 0x12) is
// 0x00120034.
#define MAKELONG(a, b)      ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// The step through DWORD stops sign extension on 64-bit hosts: a high word of 0x8000 over zero
// gives 0x80000000, with the upper 32 bits clear.
#define MAKELPARAM(l, h)    ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h)    ((WPARAM)(DWORD)MAKELONG(l, h))
// The first character goes in the lowest byte, so 'A', 'B', 'C', 'D' gives 0x44434241, which reads
// in order in little-endian memory. The BYTE casts keep a negative char from setting the higher
// bytes.
#define mmioFOURCC(c0, c1, c2, c3) \
    ((DWORD)(BYTE)(c0) | ((DWORD)(BYTE)(c1) << 8) | ((DWORD)(BYTE)(c2) << 16) | ((DWORD)(BYTE)(c3) << 24))

// ------------------------------------------------------------ structures
typedef struct tagRECT {
    // Right and bottom lie just outside the area, so width is right - left: left 0 and right 10
    // cover columns 0 to 9.
    LONG left, top, right, bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;
typedef struct tagPOINT {
    LONG x, y;
} POINT;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    // Valid between BeginPaint and EndPaint; pass the same structure to both so the DC is given
    // back.
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT;

#pragma pack(push, 1)
typedef struct tagPALETTEENTRY {
    // Red comes first here but blue comes first in RGBQUAD, so convert between the two field by
    // field, not with a block copy.
    BYTE peRed, peGreen, peBlue, peFlags;
} PALETTEENTRY;
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // Start of an array of palNumEntries entries, so allocate room past the struct. With 256
    // entries that is 8 + 255 * 4 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE;
#pragma pack(pop)

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included; step through rows with this rather than
    // with a value worked out from the width.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

// What WM_NCCREATE and WM_CREATE carry in lParam.
typedef struct tagCREATESTRUCTA {
    // The last argument of CreateWindowExA, which lets a window procedure get at its object before
    // the create call has returned.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of the argument order of
    // CreateWindowExA; take care with positional initialisers.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

#pragma pack(push, 2)
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive means the bottom row is stored first, negative means the top row is first; take the
    // absolute value before computing sizes.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // May be zero for BI_RGB, in which case compute it. Rows are padded to 4 bytes: 5 pixels of 24
    // bits need 15 bytes and take 16.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full table for depths up to 8 bits, so an 8-bit image then has 256 colours.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;
#pragma pack(pop)

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Start of a colour table of variable length. A 256-colour image needs 40 + 256 * 4 = 1064
    // bytes before its pixels, so sizeof(BITMAPINFO) is too small for it.
    RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct tagCAPDRIVERCAPS {
    UINT wDeviceIndex;
    BOOL fHasOverlay;
    BOOL fHasDlgVideoSource;
    BOOL fHasDlgVideoFormat;
    BOOL fHasDlgVideoDisplay;
    BOOL fCaptureInitialized;
    BOOL fDriverSuppliesPalettes;
    HANDLE hVideoIn;
    HANDLE hVideoOut;
    HANDLE hVideoExtIn;
    HANDLE hVideoExtOut;
} CAPDRIVERCAPS;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// -------------------------------------------------------------- constants
// Errors
#define ERROR_SUCCESS               0L
#define ERROR_FILE_NOT_FOUND        2L
#define ERROR_ACCESS_DENIED         5L
#define ERROR_INVALID_HANDLE        6L
#define ERROR_NOT_ENOUGH_MEMORY     8L
#define ERROR_INVALID_PARAMETER     87L
#define ERROR_MOD_NOT_FOUND         126L
#define ERROR_PROC_NOT_FOUND        127L
#define ERROR_NOT_LOCKED            158L
#define ERROR_MORE_DATA             234L
#define ERROR_KEY_DELETED           1018L
#define ERROR_DLL_INIT_FAILED       1114L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CLASS_HAS_WINDOWS     1412L
#define ERROR_INVALID_INDEX         1413L

// DLL entry reasons
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH  2
#define DLL_THREAD_DETACH  3

// Registry
#define HKEY_CLASSES_ROOT       ((HKEY)(ULONG_PTR)((LONG)0x80000000))
// The cast through LONG sign-extends the value on 64-bit hosts, giving 0xFFFFFFFF80000001. Compare
// against the macro, not against the 32-bit number.
#define HKEY_CURRENT_USER       ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE      ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define REG_NONE                0
#define REG_SZ                  1
#define REG_EXPAND_SZ           2
#define REG_BINARY              3
#define REG_DWORD               4
#define REG_MULTI_SZ            7
#define KEY_QUERY_VALUE         0x0001
#define KEY_SET_VALUE           0x0002
#define KEY_CREATE_SUB_KEY      0x0004
#define KEY_ENUMERATE_SUB_KEYS  0x0008
// Includes the query and enumerate bits but not KEY_SET_VALUE, so it does not ask for the right to
// write.
#define KEY_READ                0x20019
#define KEY_WRITE               0x20006
#define KEY_ALL_ACCESS          0xF003F
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY     1
#define REG_OPENED_EXISTING_KEY 2

// Memory
#define LMEM_FIXED    0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
// Fixed and zeroed, so the returned handle is itself the pointer to the memory.
#define LPTR          0x0040
#define GMEM_FIXED    0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
// Moveable and zeroed (0x0002 | 0x0040), so the handle is not a pointer: call GlobalLock to reach
// the memory.
#define GHND          0x0042

// Files and devices
#define GENERIC_READ  0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define OPEN_EXISTING 3

// Window styles
#define WS_OVERLAPPED        0x00000000UL
#define WS_POPUP             0x80000000UL
#define WS_CHILD             0x40000000UL
#define WS_VISIBLE           0x10000000UL
#define WS_DISABLED          0x08000000UL
#define WS_CLIPSIBLINGS      0x04000000UL
#define WS_CLIPCHILDREN      0x02000000UL
// Two bits, so test for a caption with (style & WS_CAPTION) == WS_CAPTION; a nonzero result could
// come from one bit alone.
#define WS_CAPTION           0x00C00000UL
#define WS_SYSMENU           0x00080000UL
#define WS_OVERLAPPEDWINDOW  0x00CF0000UL
#define WS_EX_NOPARENTNOTIFY 0x00000004UL
#define CW_USEDEFAULT        ((int)0x80000000)
#define CS_VREDRAW           0x0001
#define CS_HREDRAW           0x0002
#define CS_BYTEALIGNWINDOW   0x2000
#define CS_GLOBALCLASS       0x4000
#define GWL_STYLE            (-16)
#define GWL_EXSTYLE          (-20)
#define GWL_ID               (-12)
#define GCL_HBRBACKGROUND    (-10)
// Same number as GWL_ID, so using it with GetWindowLongA compiles but asks for the control id
// instead of the cursor.
#define GCL_HCURSOR          (-12)
#define GCL_STYLE            (-26)
#define GCL_WNDPROC          (-24)
#define IDC_ARROW            MAKEINTRESOURCEA(32512)

// ShowWindow
#define SW_HIDE       0
#define SW_SHOWNORMAL 1
#define SW_SHOW       5

// SetWindowPos
#define HWND_TOP       ((HWND)0)
#define HWND_BOTTOM    ((HWND)1)
#define SWP_NOSIZE     0x0001
#define SWP_NOMOVE     0x0002
// Without this flag the insertAfter argument counts, and a null there is HWND_TOP, which raises
// the window.
#define SWP_NOZORDER   0x0004
#define SWP_NOREDRAW   0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST  1
// Moves down the z-order. Start with GW_CHILD for the topmost child, and fetch the next window
// before destroying the current one.
#define GW_HWNDNEXT  2
#define GW_HWNDPREV  3
#define GW_CHILD     5

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE   0x0001

// Messages
#define WM_NULL            0x0000
#define WM_CREATE          0x0001
#define WM_DESTROY         0x0002
#define WM_SIZE            0x0005
#define WM_SETFOCUS        0x0007
#define WM_KILLFOCUS       0x0008
// Stays pending until the update region is validated, so a handler that neither calls BeginPaint
// nor ValidateRect is asked to paint again and again.
#define WM_PAINT           0x000F
#define WM_CLOSE           0x0010
#define WM_QUIT            0x0012
#define WM_ERASEBKGND      0x0014
// Comes before WM_CREATE, and the refusals differ: returning FALSE here cancels creation, while
// WM_CREATE cancels it with -1.
#define WM_NCCREATE        0x0081
// Follows WM_DESTROY as the window's last message, which makes it the place to free per-window
// data.
#define WM_NCDESTROY       0x0082
#define WM_KEYDOWN         0x0100
#define WM_KEYUP           0x0101
#define WM_CHAR            0x0102
#define WM_COMMAND         0x0111
#define WM_TIMER           0x0113
#define WM_PARENTNOTIFY    0x0210
#define WM_QUERYNEWPALETTE 0x030F
// wParam names the window that caused the change. Skip realising when it is your own window, or
// the message can set itself off again.
#define WM_PALETTECHANGED  0x0311
#define WM_USER            0x0400

// Capture window messages
#define WM_CAP_START             WM_USER
// The capture messages start at WM_USER, where other classes put their private messages too, so
// 0x040A has this meaning just for a capture window.
#define WM_CAP_DRIVER_CONNECT    (WM_CAP_START + 10)
#define WM_CAP_DRIVER_DISCONNECT (WM_CAP_START + 11)
#define WM_CAP_DRIVER_GET_CAPS   (WM_CAP_START + 14)
#define WM_CAP_EDIT_COPY         (WM_CAP_START + 30)
#define WM_CAP_GET_VIDEOFORMAT   (WM_CAP_START + 44)
#define WM_CAP_SET_VIDEOFORMAT   (WM_CAP_START + 45)
#define WM_CAP_SET_PREVIEW       (WM_CAP_START + 50)
#define WM_CAP_SET_OVERLAY       (WM_CAP_START + 51)
#define WM_CAP_SET_PREVIEWRATE   (WM_CAP_START + 52)
#define WM_CAP_GRAB_FRAME        (WM_CAP_START + 60)

// GDI
#define PC_RESERVED     0x01
#define PC_EXPLICIT     0x02
#define PC_NOCOLLAPSE   0x04
#define BS_SOLID        0
#define BS_NULL         1
#define WHITE_BRUSH     0
#define LTGRAY_BRUSH    1
#define GRAY_BRUSH      2
#define DKGRAY_BRUSH    3
#define BLACK_BRUSH     4
#define NULL_BRUSH      5
#define DEFAULT_PALETTE 15
#define GDI_ERROR       0xFFFFFFFFU
#define OBJ_PEN         1
#define OBJ_BRUSH       2
#define OBJ_DC          3
#define OBJ_PAL         5
#define OBJ_BITMAP      7
#define OBJ_MEMDC       10
#define BI_RGB          0L
#define DIB_RGB_COLORS  0
// Its top byte is set, which RGB never does, so it cannot be mistaken for a colour made by that
// macro.
#define CLR_INVALID     0xFFFFFFFF

// Clipboard
#define CF_TEXT    1
#define CF_BITMAP  2
#define CF_PALETTE 9
#define CF_DIB     8

// ----------------------------------------------------------------- kernel32
SIM_API BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);
SIM_API void WINAPI OutputDebugStringA(LPCSTR text);
SIM_API UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
SIM_API DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                              LPCSTR fileName);
SIM_API BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
SIM_API HLOCAL WINAPI LocalAlloc(UINT flags, size_t bytes);
SIM_API HLOCAL WINAPI LocalFree(HLOCAL block);
SIM_API LPVOID WINAPI LocalLock(HLOCAL block);
SIM_API BOOL WINAPI LocalUnlock(HLOCAL block);
SIM_API size_t WINAPI LocalSize(HLOCAL block);
SIM_API HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes);
SIM_API LPVOID WINAPI GlobalLock(HGLOBAL block);
SIM_API BOOL WINAPI GlobalUnlock(HGLOBAL block);
SIM_API HGLOBAL WINAPI GlobalFree(HGLOBAL block);
SIM_API size_t WINAPI GlobalSize(HGLOBAL block);
SIM_API HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE templateFile);
SIM_API BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                    LPDWORD returned, LPOVERLAPPED overlapped);
SIM_API BOOL WINAPI CloseHandle(HANDLE handle);
SIM_API HMODULE WINAPI LoadLibraryA(LPCSTR name);
SIM_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
SIM_API BOOL WINAPI FreeLibrary(HMODULE module);
SIM_API HMODULE WINAPI GetModuleHandleA(LPCSTR name);
SIM_API DWORD WINAPI GetLastError(void);
SIM_API DWORD WINAPI GetCurrentThreadId(void);
SIM_API DWORD WINAPI GetCurrentProcessId(void);
SIM_API void WINAPI SetLastError(DWORD error);
SIM_API DWORD WINAPI GetTickCount(void);
SIM_API void WINAPI Sleep(DWORD milliseconds);
SIM_API int WINAPI lstrlenA(LPCSTR text);
SIM_API int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);
SIM_API LPSTR WINAPI lstrcpynA(LPSTR out, LPCSTR text, int size);

// ----------------------------------------------------------------- advapi32
SIM_API LSTATUS WINAPI RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY *result);
SIM_API LSTATUS WINAPI RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                                       REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY *result,
                                       LPDWORD disposition);
// The size is buffer capacity on entry and data length on return, so set it again before each
// call. A string's stored bytes may lack a terminator.
SIM_API LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD size);
SIM_API LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data, DWORD size);
SIM_API LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR name);
SIM_API LSTATUS WINAPI RegDeleteTreeA(HKEY key, LPCSTR subKey);
// Refuses a key that still has subkeys; RegDeleteTreeA removes those as well.
SIM_API LSTATUS WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey);
SIM_API LSTATUS WINAPI RegCloseKey(HKEY key);

// ------------------------------------------------------------------- user32
SIM_API ATOM WINAPI RegisterClassA(const WNDCLASSA *windowClass);
SIM_API BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
SIM_API HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
SIM_API HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowA(c, t, s, x, y, w, h, p, m, i, a) CreateWindowExA(0, c, t, s, x, y, w, h, p, m, i, a)
SIM_API BOOL WINAPI DestroyWindow(HWND window);
SIM_API BOOL WINAPI IsWindow(HWND window);
SIM_API BOOL WINAPI IsChild(HWND parent, HWND window);
SIM_API BOOL WINAPI IsWindowVisible(HWND window);
SIM_API BOOL WINAPI IsWindowEnabled(HWND window);
SIM_API HWND WINAPI GetParent(HWND window);
SIM_API HWND WINAPI GetWindow(HWND window, UINT relation);
SIM_API LONG WINAPI GetWindowLongA(HWND window, int index);
SIM_API LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
SIM_API DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
SIM_API int WINAPI GetWindowTextA(HWND window, LPSTR text, int size);
SIM_API int WINAPI GetClassNameA(HWND window, LPSTR name, int size);
SIM_API BOOL WINAPI ShowWindow(HWND window, int command);
SIM_API BOOL WINAPI UpdateWindow(HWND window);
SIM_API BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase);
SIM_API BOOL WINAPI ValidateRect(HWND window, const RECT *rect);
SIM_API BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
SIM_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
SIM_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
SIM_API HWND WINAPI SetFocus(HWND window);
SIM_API HWND WINAPI GetFocus(void);
SIM_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
SIM_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
SIM_API LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
SIM_API BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
SIM_API void WINAPI PostQuitMessage(int exitCode);
SIM_API LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
SIM_API BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
SIM_API BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
SIM_API BOOL WINAPI TranslateMessage(const MSG *msg);
SIM_API LRESULT WINAPI DispatchMessageA(const MSG *msg);
SIM_API DWORD WINAPI GetClassLongA(HWND window, int index);
SIM_API DWORD WINAPI SetClassLongA(HWND window, int index, LONG value);
SIM_API HDC WINAPI GetDC(HWND window);
SIM_API HDC WINAPI GetWindowDC(HWND window);
SIM_API int WINAPI ReleaseDC(HWND window, HDC dc);
SIM_API HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT *paint);
SIM_API BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint);
SIM_API int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);
SIM_API BOOL WINAPI OpenClipboard(HWND owner);
SIM_API BOOL WINAPI CloseClipboard(void);
SIM_API BOOL WINAPI EmptyClipboard(void);
SIM_API HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
SIM_API HANDLE WINAPI GetClipboardData(UINT format);
SIM_API BOOL WINAPI IsClipboardFormatAvailable(UINT format);
SIM_API int wsprintfA(LPSTR out, LPCSTR format, ...);
SIM_API int WINAPI wvsprintfA(LPSTR out, LPCSTR format, va_list args);

// -------------------------------------------------------------------- gdi32
SIM_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
SIM_API HGDIOBJ WINAPI GetStockObject(int object);
SIM_API BOOL WINAPI DeleteObject(HGDIOBJ object);
SIM_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out);
SIM_API DWORD WINAPI GetObjectType(HGDIOBJ object);
SIM_API HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
// Returns the palette selected before. Select that one back before deleting yours, and call
// RealizePalette for the new colours to take effect.
SIM_API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
SIM_API UINT WINAPI RealizePalette(HDC dc);
SIM_API UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries);
SIM_API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries);
SIM_API HDC WINAPI CreateCompatibleDC(HDC dc);
// Pass the window's DC: a new memory DC holds a one-bit bitmap, so a bitmap made to match it would
// be monochrome.
SIM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
SIM_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
SIM_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
SIM_API int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                                     UINT startScan, UINT lines, const void *bits, const BITMAPINFO *info,
                                     UINT colorUse);
// For DCs from CreateCompatibleDC; those from GetDC or GetWindowDC go back through ReleaseDC.
SIM_API BOOL WINAPI DeleteDC(HDC dc);

// ----------------------------------------------------------------- avicap32
SIM_API HWND WINAPI capCreateCaptureWindowA(LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                                            int id);
SIM_API BOOL WINAPI capGetDriverDescriptionA(UINT index, LPSTR name, int nameSize, LPSTR version, int versionSize);

#ifdef __cplusplus
}
#endif

#endif  // SIM_WIN32_H
