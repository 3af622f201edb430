/*
 * rivudazu.h - host interface of Rivudazu.dll
 *
 * Rivudazu.dll puts live video from a TV-tuner and capture board into a window
 * of the host application.  Every export uses the standard Windows calling
 * convention (WINAPI).  The library is a 32-bit DLL, and there each export
 * carries its decorated name, for example _InitKeloVideo@36.  A 64-bit host
 * (_WIN64) links with the 64-bit Rivudazu.dll of the kit's x64 folders
 * instead: the same functions, which it carries to the 32-bit library in a
 * 32-bit process of ours; x64 has one calling convention, so there WINAPI
 * changes nothing and the exports carry their plain names (InitKeloVideo).
 * Call every export from the thread that owns the host window; the library
 * starts no threads of its own.  A call from another thread is refused at
 * once with VERR_WRONG_THREAD (docs/exports.md).
 *
 * Usable from C and C++.  The library is built from this same header, so the
 * prototypes below are exactly what the DLL exports.
 */
#ifndef RIVUDAZU_H
#define RIVUDAZU_H

/* Version of this header and of the Rivudazu.dll it comes with. */
#define RIVUDAZU_VERSION_MAJOR 1
#define RIVUDAZU_VERSION_MINOR 0
#define RIVUDAZU_VERSION_PATCH 0

#if defined(_WIN32) /* 64-bit Windows defines it too */
#include <windows.h>
#elif defined(RIVUDAZU_SIMULATED_WINDOWS)
#include <win32.h> /* the simulated platform of the library's own Linux build */
#else
#error "rivudazu.h is for Windows hosts (32-bit x86 or 64-bit x64)."
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- results */

/* Every export that can fail returns one of these.  0 is success; statuses
 * reported by the board driver are passed through unchanged. */
typedef DWORD RIVUDAZU_RESULT;

#define RIVUDAZU_OK             0x00000000UL
#define VERR_PREVIEW_AT_INIT    0x70040001UL
#define VERR_BAD_COMMAND        0x70044004UL
#define VERR_NO_DRIVER_RESPONSE 0x70044005UL
#define VERR_CAPTURE_WINDOW     0x70044006UL
#define VERR_DRIVER_CONNECT     0x70044007UL
#define VERR_OVERLAY_SWITCH     0x70044008UL
#define VERR_GET_FORMAT         0x70044009UL
#define VERR_SET_FORMAT         0x7004400AUL
#define VERR_BAD_SOURCE         0x7004400BUL
#define VERR_NOT_INITIALIZED    0x7004400CUL
#define VERR_NOT_TUNER_SOURCE   0x7004400DUL
#define VERR_GET_CAPS           0x7004400EUL
#define VERR_NO_OVERLAY         0x7004400FUL
#define VERR_PREVIEW_RATE       0x70044010UL
#define VERR_PREVIEW_MODE       0x70044011UL
#define VERR_GRAB_FRAME         0x70044012UL
#define VERR_BOARD_NOT_OPEN     0x70044013UL
#define VERR_BOARD_CALL         0x70044014UL
#define VERR_PARENT_WINDOW      0x70044015UL
#define VERR_CLIPBOARD_COPY     0x70044016UL
#define VERR_WRONG_THREAD       0x70044017UL
#define TVERR_CHANNEL           0x70033003UL
#define TVERR_SOURCE            0x70033005UL
#define TVERR_MUTE              0x70033006UL

/* ----------------------------------------------------------------- inputs */

/* Video inputs (the input argument of InitKeloVideo and SetKeloVideoSource).
 * Channels can be tuned only on the two tuner inputs. */
#define VS_BASEBAND_COMPOSITE 0UL
#define VS_TUNER_ANTENNA      1UL
#define VS_BASEBAND_CAMERA    2UL
#define VS_BASEBAND_SVIDEO    3UL
#define VS_TUNER_CABLE        4UL

/* ---------------------------------------------------------------- exports */

/* Bring-up and teardown */
RIVUDAZU_RESULT WINAPI InitKeloVideo(HWND hostWindow, LONG left, LONG top, LONG width, LONG height, DWORD source,
                                     LONG driverIndex, DWORD ignored, LONG channel);
RIVUDAZU_RESULT WINAPI DeInitKeloVideo(void);

/* Windows and colour key.  Both windows are the library's: it learns at once
 * when the host ends either of them (destroying it, destroying the host
 * window, or WM_CLOSE to the capture window) and never uses an ended window's
 * handle again; the getters then read NULL and video counts as not brought up.
 * The video parent window ignores WM_CLOSE: only DeInitKeloVideo takes it
 * down.  InitKeloVideo refuses the library's own windows as host window
 * (VERR_PARENT_WINDOW, video kept). */
HWND WINAPI GetKeloCaptureWindow(void);
HWND WINAPI GetKeloVideoParentWindow(void);
BOOL WINAPI SetKeloVideoColorKey(DWORD colorKey);

/* Geometry */
RIVUDAZU_RESULT WINAPI SetKeloWindowSize(LONG width, LONG height);
RIVUDAZU_RESULT WINAPI SetKeloWindowPos(LONG left, LONG top, LONG width, LONG height);
RIVUDAZU_RESULT WINAPI SetKeloToResizeNow(void);

/* Display modes and frame grab */
RIVUDAZU_RESULT WINAPI SetKeloOverlayModeOn(DWORD on);
RIVUDAZU_RESULT WINAPI SetKeloPreviewModeOn(DWORD on, LONG framesPerSecond);
RIVUDAZU_RESULT WINAPI SetKeloPreviewRate(LONG framesPerSecond);
RIVUDAZU_RESULT WINAPI SetKeloVideoDisable(void);
RIVUDAZU_RESULT WINAPI StartKeloFrameGrab(void);

/* Capture driver */
RIVUDAZU_RESULT WINAPI SetKeloVideoDriver(LONG driverIndex);

/* Tuner, audio and picture.  These go to the TV control plug-in while one is
 * loaded and to the board driver otherwise; board driver statuses are passed
 * through unchanged. */

/* Selects the input (VS_*).  VERR_NOT_INITIALIZED before bring-up,
 * VERR_BAD_SOURCE for a code above 4, TVERR_SOURCE when the plug-in refuses. */
RIVUDAZU_RESULT WINAPI SetKeloVideoSource(DWORD source);
/* Tunes a channel on VS_TUNER_ANTENNA or VS_TUNER_CABLE; the board receives its
 * low 16 bits.  VERR_NOT_INITIALIZED, VERR_NOT_TUNER_SOURCE, TVERR_CHANNEL (the
 * plug-in refused or found no signal). */
RIVUDAZU_RESULT WINAPI SetKeloVideoChannel(LONG channel);
/* Non-zero mutes, 0 unmutes.  TVERR_MUTE when the plug-in refuses,
 * VERR_BOARD_NOT_OPEN without a board device.  Bring-up leaves audio muted. */
RIVUDAZU_RESULT WINAPI SetKeloAudioMuteOn(DWORD on);
/* Picture controls.  With a plug-in they always return 0 (a refusal is only
 * traced); on the board they return VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL or the
 * driver's status.  The board receives brightness as is, contrast and
 * saturation halved (toward zero) and hue minus 128, as 16-bit numbers. */
RIVUDAZU_RESULT WINAPI SetKeloVideoBrightness(LONG value);
RIVUDAZU_RESULT WINAPI SetKeloVideoContrast(LONG value);
RIVUDAZU_RESULT WINAPI SetKeloVideoHue(LONG value);
RIVUDAZU_RESULT WINAPI SetKeloVideoSaturation(LONG value);
/* *inSync receives 1 while a plug-in is loaded, the board's answer after a
 * board query that went through, and 0 otherwise.  VERR_NOT_INITIALIZED,
 * VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL or the driver's status.  A null inSync
 * is accepted: the result is the same as with an address, and nothing is
 * written. */
RIVUDAZU_RESULT WINAPI IsSourceSyncd(LONG *inSync);
/* The channel range, 0 to 65535, from the registry on every call: highest
 * "MaximumChannel" (default 99 with no plug-in configured, 125 with one),
 * lowest "MinimumChannel" (default 1). */
DWORD WINAPI GetKeloMaxChannel(void);
DWORD WINAPI GetKeloMinChannel(void);

/* Video sizes: *sizes receives the mask of sizes the host may offer, one bit a
 * size as the board and the host agree (the registry's default is 7).  0, or
 * VERR_BOARD_NOT_OPEN / VERR_BOARD_CALL on a board without a plug-in
 * configured, which leave *sizes as it was.  A null sizes is accepted: the
 * result is the same as with an address, and nothing is written. */
RIVUDAZU_RESULT WINAPI GetKeloVideoSizesBitmap(DWORD *sizes);

/* ----------------------------------------------------- run-time loading */

/* For a host that loads the DLL itself (LoadLibraryA) instead of linking with
 * an import library: the name to pass to GetProcAddress (the decorated name
 * in a 32-bit host, the plain name in a 64-bit one) and the pointer type to
 * cast its result to, for each export.
 *
 *   PFN_SetKeloVideoChannel setChannel =
 *       (PFN_SetKeloVideoChannel)GetProcAddress(dll, RIVUDAZU_PROC_SetKeloVideoChannel);
 *
 * (A 64-bit FARPROC returns INT_PTR, and GCC's -Wextra then wants the cast
 * to go through (void (*)(void)) first.)
 */
typedef RIVUDAZU_RESULT(WINAPI *PFN_InitKeloVideo)(HWND hostWindow, LONG left, LONG top, LONG width, LONG height,
                                                   DWORD source, LONG driverIndex, DWORD ignored, LONG channel);
typedef RIVUDAZU_RESULT(WINAPI *PFN_DeInitKeloVideo)(void);
typedef HWND(WINAPI *PFN_GetKeloCaptureWindow)(void);
typedef HWND(WINAPI *PFN_GetKeloVideoParentWindow)(void);
typedef BOOL(WINAPI *PFN_SetKeloVideoColorKey)(DWORD colorKey);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloWindowSize)(LONG width, LONG height);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloWindowPos)(LONG left, LONG top, LONG width, LONG height);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloToResizeNow)(void);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloOverlayModeOn)(DWORD on);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloPreviewModeOn)(DWORD on, LONG framesPerSecond);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloPreviewRate)(LONG framesPerSecond);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoDisable)(void);
typedef RIVUDAZU_RESULT(WINAPI *PFN_StartKeloFrameGrab)(void);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoDriver)(LONG driverIndex);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoSource)(DWORD source);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoChannel)(LONG channel);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloAudioMuteOn)(DWORD on);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoBrightness)(LONG value);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoContrast)(LONG value);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoHue)(LONG value);
typedef RIVUDAZU_RESULT(WINAPI *PFN_SetKeloVideoSaturation)(LONG value);
typedef RIVUDAZU_RESULT(WINAPI *PFN_IsSourceSyncd)(LONG *inSync);
typedef DWORD(WINAPI *PFN_GetKeloMaxChannel)(void);
typedef DWORD(WINAPI *PFN_GetKeloMinChannel)(void);
typedef RIVUDAZU_RESULT(WINAPI *PFN_GetKeloVideoSizesBitmap)(DWORD *sizes);

#if defined(_WIN64)
/* The bridge's names: x64 has one calling convention and no decoration. */
#define RIVUDAZU_PROC_InitKeloVideo            "InitKeloVideo"
#define RIVUDAZU_PROC_DeInitKeloVideo          "DeInitKeloVideo"
#define RIVUDAZU_PROC_GetKeloCaptureWindow     "GetKeloCaptureWindow"
#define RIVUDAZU_PROC_GetKeloVideoParentWindow "GetKeloVideoParentWindow"
#define RIVUDAZU_PROC_SetKeloVideoColorKey     "SetKeloVideoColorKey"
#define RIVUDAZU_PROC_SetKeloWindowSize        "SetKeloWindowSize"
#define RIVUDAZU_PROC_SetKeloWindowPos         "SetKeloWindowPos"
#define RIVUDAZU_PROC_SetKeloToResizeNow       "SetKeloToResizeNow"
#define RIVUDAZU_PROC_SetKeloOverlayModeOn     "SetKeloOverlayModeOn"
#define RIVUDAZU_PROC_SetKeloPreviewModeOn     "SetKeloPreviewModeOn"
#define RIVUDAZU_PROC_SetKeloPreviewRate       "SetKeloPreviewRate"
#define RIVUDAZU_PROC_SetKeloVideoDisable      "SetKeloVideoDisable"
#define RIVUDAZU_PROC_StartKeloFrameGrab       "StartKeloFrameGrab"
#define RIVUDAZU_PROC_SetKeloVideoDriver       "SetKeloVideoDriver"
#define RIVUDAZU_PROC_SetKeloVideoSource       "SetKeloVideoSource"
#define RIVUDAZU_PROC_SetKeloVideoChannel      "SetKeloVideoChannel"
#define RIVUDAZU_PROC_SetKeloAudioMuteOn       "SetKeloAudioMuteOn"
#define RIVUDAZU_PROC_SetKeloVideoBrightness   "SetKeloVideoBrightness"
#define RIVUDAZU_PROC_SetKeloVideoContrast     "SetKeloVideoContrast"
#define RIVUDAZU_PROC_SetKeloVideoHue          "SetKeloVideoHue"
#define RIVUDAZU_PROC_SetKeloVideoSaturation   "SetKeloVideoSaturation"
#define RIVUDAZU_PROC_IsSourceSyncd            "IsSourceSyncd"
#define RIVUDAZU_PROC_GetKeloMaxChannel        "GetKeloMaxChannel"
#define RIVUDAZU_PROC_GetKeloMinChannel        "GetKeloMinChannel"
#define RIVUDAZU_PROC_GetKeloVideoSizesBitmap  "GetKeloVideoSizesBitmap"
#else
#define RIVUDAZU_PROC_InitKeloVideo            "_InitKeloVideo@36"
#define RIVUDAZU_PROC_DeInitKeloVideo          "_DeInitKeloVideo@0"
#define RIVUDAZU_PROC_GetKeloCaptureWindow     "_GetKeloCaptureWindow@0"
#define RIVUDAZU_PROC_GetKeloVideoParentWindow "_GetKeloVideoParentWindow@0"
#define RIVUDAZU_PROC_SetKeloVideoColorKey     "_SetKeloVideoColorKey@4"
#define RIVUDAZU_PROC_SetKeloWindowSize        "_SetKeloWindowSize@8"
#define RIVUDAZU_PROC_SetKeloWindowPos         "_SetKeloWindowPos@16"
#define RIVUDAZU_PROC_SetKeloToResizeNow       "_SetKeloToResizeNow@0"
#define RIVUDAZU_PROC_SetKeloOverlayModeOn     "_SetKeloOverlayModeOn@4"
#define RIVUDAZU_PROC_SetKeloPreviewModeOn     "_SetKeloPreviewModeOn@8"
#define RIVUDAZU_PROC_SetKeloPreviewRate       "_SetKeloPreviewRate@4"
#define RIVUDAZU_PROC_SetKeloVideoDisable      "_SetKeloVideoDisable@0"
#define RIVUDAZU_PROC_StartKeloFrameGrab       "_StartKeloFrameGrab@0"
#define RIVUDAZU_PROC_SetKeloVideoDriver       "_SetKeloVideoDriver@4"
#define RIVUDAZU_PROC_SetKeloVideoSource       "_SetKeloVideoSource@4"
#define RIVUDAZU_PROC_SetKeloVideoChannel      "_SetKeloVideoChannel@4"
#define RIVUDAZU_PROC_SetKeloAudioMuteOn       "_SetKeloAudioMuteOn@4"
#define RIVUDAZU_PROC_SetKeloVideoBrightness   "_SetKeloVideoBrightness@4"
#define RIVUDAZU_PROC_SetKeloVideoContrast     "_SetKeloVideoContrast@4"
#define RIVUDAZU_PROC_SetKeloVideoHue          "_SetKeloVideoHue@4"
#define RIVUDAZU_PROC_SetKeloVideoSaturation   "_SetKeloVideoSaturation@4"
#define RIVUDAZU_PROC_IsSourceSyncd            "_IsSourceSyncd@4"
#define RIVUDAZU_PROC_GetKeloMaxChannel        "_GetKeloMaxChannel@0"
#define RIVUDAZU_PROC_GetKeloMinChannel        "_GetKeloMinChannel@0"
#define RIVUDAZU_PROC_GetKeloVideoSizesBitmap  "_GetKeloVideoSizesBitmap@4"
#endif

/* ----------------------------------------------------- TV control plug-in */

/* For writers of a TV control plug-in (docs/plugin.md): the library calls the
 * plug-in's export "SetTVParam", of this type (C calling convention: the
 * library removes the arguments), with one of the ids below; 0 accepts the
 * request, anything else refuses it. */
typedef LONG(__cdecl *PFN_SetTVParam)(LONG id, LONG value);

#define RIVUDAZU_TVPARAM_VIDEO_INPUT 1 /* value: a RIVUDAZU_TVINPUT_* code */
#define RIVUDAZU_TVPARAM_CHANNEL     2 /* value: the channel as the host gave it */
#define RIVUDAZU_TVPARAM_BRIGHTNESS  3 /* the picture values: the host's value unchanged */
#define RIVUDAZU_TVPARAM_CONTRAST    4
#define RIVUDAZU_TVPARAM_HUE         5
#define RIVUDAZU_TVPARAM_SATURATION  6
#define RIVUDAZU_TVPARAM_AUDIO       16 /* value: RIVUDAZU_TVAUDIO_QUIET or RIVUDAZU_TVAUDIO_SOUND */

/* The plug-in's input codes, which are not the host's VS_* codes; 3 is never sent. */
#define RIVUDAZU_TVINPUT_BASEBAND_COMPOSITE 0
#define RIVUDAZU_TVINPUT_BASEBAND_SVIDEO    1
#define RIVUDAZU_TVINPUT_BASEBAND_CAMERA    2
#define RIVUDAZU_TVINPUT_TUNER_CABLE        4
#define RIVUDAZU_TVINPUT_TUNER_ANTENNA      5

#define RIVUDAZU_TVAUDIO_QUIET 0
#define RIVUDAZU_TVAUDIO_SOUND 255

/* ---------------------------------------------------------------- helpers */

/* The helpers are inline functions in C99, C++ and the older C dialects of
 * GCC and MSVC alike; elsewhere they are plain static functions. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define RIVUDAZU_INLINE inline
#elif defined(_MSC_VER)
#define RIVUDAZU_INLINE __inline
#elif defined(__GNUC__)
#define RIVUDAZU_INLINE __inline__
#else
#define RIVUDAZU_INLINE
#endif

/* A null pointer that no C or C++ warning flag objects to (mingw-w64 defines
 * NULL as 0 in 32-bit C++).  nullptr only from C++11 on, by the language level
 * and not by the compiler: clang-cl defines _MSC_VER in C++98 as well, and
 * MSVC leaves __cplusplus at 199711L unless /Zc:__cplusplus is given. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#define RIVUDAZU_NULL nullptr
#elif defined(__cplusplus) && (defined(__GNUC__) || defined(__clang__))
#define RIVUDAZU_NULL __null
#elif defined(__cplusplus)
#define RIVUDAZU_NULL 0
#else
#define RIVUDAZU_NULL ((void *)0)
#endif

/* Every result code of the library with its one-line meaning, in the order
 * of the table in docs/result-codes.md: X(name, meaning) for each.  The
 * helpers below and the machine-readable tables docs/result-codes.json and
 * .csv are made from it, so a code added here is known everywhere. */
#define RIVUDAZU_RESULT_LIST(X)                                                                      \
    X(RIVUDAZU_OK, "success")                                                                        \
    X(VERR_PREVIEW_AT_INIT, "neither overlay nor preview could be switched on")                      \
    X(VERR_BAD_COMMAND, "board command not carried by the driver channel")                           \
    X(VERR_NO_DRIVER_RESPONSE, "capture driver did not connect and the board driver never answered") \
    X(VERR_CAPTURE_WINDOW, "the capture window could not be created")                                \
    X(VERR_DRIVER_CONNECT, "no capture driver configured, found or connected")                       \
    X(VERR_OVERLAY_SWITCH, "the capture driver refused to switch overlay")                           \
    X(VERR_GET_FORMAT, "the capture format could not be read")                                       \
    X(VERR_SET_FORMAT, "the capture driver refused the capture format")                              \
    X(VERR_BAD_SOURCE, "input code other than 0 to 4")                                               \
    X(VERR_NOT_INITIALIZED, "video is not brought up")                                               \
    X(VERR_NOT_TUNER_SOURCE, "channel change while the input is not a tuner")                        \
    X(VERR_GET_CAPS, "the capture driver capabilities could not be read")                            \
    X(VERR_NO_OVERLAY, "the capture device has no overlay")                                          \
    X(VERR_PREVIEW_RATE, "the capture driver refused the preview rate")                              \
    X(VERR_PREVIEW_MODE, "the capture driver refused to switch preview")                             \
    X(VERR_GRAB_FRAME, "no frame could be grabbed")                                                  \
    X(VERR_BOARD_NOT_OPEN, "the board driver is not open or has no control block")                   \
    X(VERR_BOARD_CALL, "a device I/O control request to the board driver failed")                    \
    X(VERR_PARENT_WINDOW, "the video parent window or its palette memory could not be made")         \
    X(VERR_CLIPBOARD_COPY, "the grabbed frame could not be copied to the clipboard")                 \
    X(VERR_WRONG_THREAD, "called from a thread other than the one that owns the video windows")      \
    X(TVERR_CHANNEL, "the TV control plug-in refused the channel or found no signal")                \
    X(TVERR_SOURCE, "the TV control plug-in refused the input")                                      \
    X(TVERR_MUTE, "the TV control plug-in refused the mute change")

/* Name of a result code ("VERR_BOARD_CALL"), or NULL for a code that is not
 * the library's own (a board driver status). */
#define RIVUDAZU_RESULT_NAME_CASE_(name, meaning) \
    case name:                                    \
        return #name;
static RIVUDAZU_INLINE const char *RivudazuResultName(DWORD code)
{
    switch (code) {
        RIVUDAZU_RESULT_LIST(RIVUDAZU_RESULT_NAME_CASE_)
    default:
        return RIVUDAZU_NULL;
    }
}
#undef RIVUDAZU_RESULT_NAME_CASE_

/* One-line meaning of a result code, for a host's status line. */
#define RIVUDAZU_RESULT_MEANING_CASE_(name, meaning) \
    case name:                                       \
        return meaning;
static RIVUDAZU_INLINE const char *RivudazuResultMeaning(DWORD code)
{
    switch (code) {
        RIVUDAZU_RESULT_LIST(RIVUDAZU_RESULT_MEANING_CASE_)
    default:
        return "status reported by the board driver";
    }
}
#undef RIVUDAZU_RESULT_MEANING_CASE_

/* Bring-up counts a board status as success when its low 16 bits are 0. */
static RIVUDAZU_INLINE int RivudazuBoardStatusOk(DWORD status) { return (status & 0xFFFFUL) == 0; }

#ifdef __cplusplus
}
#endif

#endif /* RIVUDAZU_H */
