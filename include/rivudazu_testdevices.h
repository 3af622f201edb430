/*
 * rivudazu_testdevices.h - the test kit of RivudazuTestDevices.dll
 *
 * RivudazuTestDevices.dll stands in for the three things Rivudazu.dll talks
 * to that a development machine has not got: the board's kernel driver, the
 * capture drivers and the TV control plug-in.  A host's test program (or the
 * host itself, in a test mode) loads Rivudazu.dll, calls RtdInstall(), and
 * from then on every board request, capture message and plug-in call the
 * library makes reaches the test devices.  Rivudazu.dll itself is unchanged:
 * it is the same DLL the host ships.
 *
 * The devices are scripted (what they answer, what they refuse, which of the
 * next requests fail) and they record everything they receive, in order.
 * Where the board would overlay its video, the capture window shows a test
 * pattern that answers every picture control.
 *
 * Every function uses the C calling convention (RTD_CALL) and is exported
 * under its plain name.  Call them from the thread that calls Rivudazu.dll.
 * Functions that can fail return an RTD_RESULT; 0 is success.  The devices
 * are 32-bit.  A 64-bit test program (_WIN64) gets the same declarations,
 * for the 64-bit kit DLL (bin/x64), which carries each call to the devices
 * in the 32-bit surrogate that serves the 64-bit Rivudazu.dll; there the
 * structs hold 64-bit handles and message parameters, and every call
 * answers RTD_ERR_NOT_LOADED while no surrogate can take it (see
 * docs/64-bit-hosts.md).
 *
 * The scripts, the one-shot faults, the records, the dump and the device and
 * picture state answer only once RtdInstall has succeeded for the
 * Rivudazu.dll loaded now: before, and again once it is freed, they return
 * RTD_ERR_NOT_INSTALLED and write nothing; of them, the functions without a
 * result do nothing and RtdFaultsPending answers 0.  RtdResultName,
 * RtdConfigure, RtdRestoreConfiguration, RtdPluginName,
 * RtdCaptureMessageName and RtdRenderPicture answer at any time.
 */
#ifndef RIVUDAZU_TESTDEVICES_H
#define RIVUDAZU_TESTDEVICES_H

#if defined(_WIN32) /* 64-bit Windows defines it too */
#include <windows.h>
#elif defined(RIVUDAZU_SIMULATED_WINDOWS)
#include <win32.h> /* the simulated platform of the library's own Linux build */
#else
#error "rivudazu_testdevices.h is for Windows programs (32-bit x86 or 64-bit x64)."
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define RTD_CALL __cdecl

#if defined(RTD_BUILDING_KIT)
#define RTD_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(RTD_STATIC)
#define RTD_API __declspec(dllimport)
#else
#define RTD_API
#endif

/* ---------------------------------------------------------------- results */

typedef int RTD_RESULT;

#define RTD_OK                    0
#define RTD_ERR_NOT_LOADED        1 /* Rivudazu.dll is not loaded in this process */
#define RTD_ERR_ALREADY_INSTALLED 2 /* the devices are already in front of this Rivudazu.dll */
#define RTD_ERR_NOT_INSTALLED     3 /* RtdInstall has not succeeded for the Rivudazu.dll loaded now */
#define RTD_ERR_NULL_POINTER      4 /* a pointer the call needs is null */
#define RTD_ERR_BUFFER_TOO_SMALL  5 /* the buffer holds fewer than the records or text there are; nothing written */
#define RTD_ERR_OUT_OF_RANGE      6 /* an index, id or kind outside its range */
#define RTD_ERR_BIND_FAILED       7 /* the imports of Rivudazu.dll could not be redirected */
#define RTD_ERR_REGISTRY          8 /* a registry read or write failed */
#define RTD_ERR_NOTHING_SAVED     9 /* RtdRestoreConfiguration without an earlier RtdConfigure */

/* The name of a result, e.g. "RTD_ERR_BUFFER_TOO_SMALL"; "?" for others. */
RTD_API const char *RTD_CALL RtdResultName(RTD_RESULT result);

/* ------------------------------------------------------------ putting in */

/* Puts the test devices in front of the Rivudazu.dll loaded in this process:
 * its board driver and capture library calls reach the devices from now on.
 * The devices start with their defaults and empty records.
 * RTD_ERR_NOT_LOADED when Rivudazu.dll is not loaded (also once it has been
 * freed); RTD_ERR_ALREADY_INSTALLED when called again for the same load.
 * A DLL freed and loaded again needs an RtdInstall of its own. */
RTD_API RTD_RESULT RTD_CALL RtdInstall(void);

/* Every script back to its defaults, every record cleared and no one-shot
 * fault pending.  What the library holds is left alone and goes on working:
 * its open board handles and its capture windows with their connections.
 * Before RtdInstall it does nothing (RtdInstall resets the devices itself). */
RTD_API void RTD_CALL RtdReset(void);

/* Every record cleared; the scripts stay.  Nothing before RtdInstall. */
RTD_API void RTD_CALL RtdClearRecords(void);

/* ---------------------------------------------------------- configuration */

/* Points the library's configuration at the test devices: "CaptureDescription"
 * under HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\Vendalore\Drivers names the test
 * capture driver of slot 0, and "TVControlDLL" under ...\TVControl names the
 * test plug-in of that variant (RTD_PLUGIN_NONE: the value is removed, so the
 * board route is used).  What it changes is saved the first time, in the
 * registry beside those keys (...\Vendalore\TestDevicesBackup), so that
 * RtdRestoreConfiguration puts the registry back exactly as it was, even
 * after the program that configured died without restoring: then the next
 * RtdConfigure puts that backup back first, and never writes over it.
 * RTD_ERR_REGISTRY, nothing written, for a backup it cannot read. */
RTD_API RTD_RESULT RTD_CALL RtdConfigure(int pluginVariant);

/* Puts back every value and key RtdConfigure changed or created, as it was
 * before the first RtdConfigure (of this program, or of one that died
 * before it restored), and removes the backup.  RTD_ERR_NOTHING_SAVED when
 * no backup is pending. */
RTD_API RTD_RESULT RTD_CALL RtdRestoreConfiguration(void);

/* ------------------------------------------------------ the knob tables */

/* Each knob of a device's script is one line of that device's table (below),
 * in the order of the fields of its struct:
 *     X(type, name, default, what it does)
 * A new knob goes last, so that the older fields keep their offsets.  A
 * program may expand a table itself, for instance to set knobs by name or
 * print a script.  The type says what the field holds:
 *   FLAG          int: 0 off, any other value on
 *   SYNC          int, a flag: the reply of the signal-lock command
 *                 (RtdBoardCommandReply(RTD_BOARD_CMD_SIGNAL_LOCK, ...))
 *   LAST_STATUS   int: RTD_LAST_STATUS_...; another value is refused
 *   STATUS        DWORD: a status the board reports
 *   MASK          DWORD: a bit mask
 *   BYTES         DWORD: a size in bytes
 *   TEXT          char[RTD_NAME_SIZE]: read up to the first zero or
 *                 RTD_NAME_SIZE - 1 characters; written cut and terminated
 *   FORMAT_WIDTH, FORMAT_HEIGHT  LONG; FORMAT_BITS  WORD: the capture format
 *   MILLISECONDS  DWORD: a delay, 0 to RTD_MAX_DELAY; a longer one is refused */
#define RTD_KNOB_TYPE_FLAG(name)                int name;
#define RTD_KNOB_TYPE_SYNC(name)                int name;
#define RTD_KNOB_TYPE_LAST_STATUS(name)         int name;
#define RTD_KNOB_TYPE_STATUS(name)              DWORD name;
#define RTD_KNOB_TYPE_MASK(name)                DWORD name;
#define RTD_KNOB_TYPE_BYTES(name)               DWORD name;
#define RTD_KNOB_TYPE_TEXT(name)                char name[RTD_NAME_SIZE];
#define RTD_KNOB_TYPE_FORMAT_WIDTH(name)        LONG name;
#define RTD_KNOB_TYPE_FORMAT_HEIGHT(name)       LONG name;
#define RTD_KNOB_TYPE_FORMAT_BITS(name)         WORD name;
#define RTD_KNOB_TYPE_MILLISECONDS(name)        DWORD name;
#define RTD_KNOB_FIELD(type, name, value, what) RTD_KNOB_TYPE_##type(name)

#define RTD_NAME_SIZE 80

/* The longest delay a device can be scripted to take, in milliseconds. */
#define RTD_MAX_DELAY 10000

/* ---------------------------------------------------- board driver script */

/* Board command ids (the commandId of RTD_BOARD_COMMAND). */
#define RTD_BOARD_CMD_CHANNEL     85
#define RTD_BOARD_CMD_SOURCE      86
#define RTD_BOARD_CMD_MUTE        87
#define RTD_BOARD_CMD_PICTURE     89
#define RTD_BOARD_CMD_SIGNAL_LOCK 95

/* Board request codes (the code of RTD_BOARD_REQUEST). */
#define RTD_BOARD_REQ_LAST_STATUS 0x55B6
#define RTD_BOARD_REQ_VIDEO_SIZES 0x55B8
#define RTD_BOARD_REQ_COMMAND     0x55BB
#define RTD_BOARD_REQ_GET_BLOCK   0x55BC

/* How the last-status request answers. */
#define RTD_LAST_STATUS_BLOCK    0 /* what the control block's status holds (default) */
#define RTD_LAST_STATUS_ANSWER   1 /* lastStatusAnswer */
#define RTD_LAST_STATUS_FAIL     2 /* the request fails */
#define RTD_LAST_STATUS_NO_WRITE 3 /* the request completes without writing */

/* The board's whole-device script; read it, change it, write it back.  Its
 * fields, in order, are the lines of this table (see "the knob tables"):
 *   X(type, name, default, what it does) */
#define RTD_BOARD_SCRIPT_KNOBS(X)                                                                               \
    X(FLAG, refuseOpen, 0, "opening the device fails as for a missing device")                                  \
    X(FLAG, failGetBlock, 0, "the control-block request fails")                                                 \
    X(FLAG, nullBlock, 0, "the control-block request succeeds with a null address")                             \
    X(FLAG, badHeadMagic, 0, "the block carries a wrong magic at its start")                                    \
    X(FLAG, badTailMagic, 0, "the block carries a wrong magic at its end")                                      \
    X(LAST_STATUS, lastStatusMode, RTD_LAST_STATUS_BLOCK, "how the last-status request answers")                \
    X(STATUS, lastStatusAnswer, 0, "the status the last-status request reports in RTD_LAST_STATUS_ANSWER mode") \
    X(FLAG, failVideoSizes, 0, "the video-sizes request fails")                                                 \
    X(FLAG, videoSizesNoWrite, 0, "the video-sizes request completes without writing")                          \
    X(MASK, videoSizes, 0x1F, "the size mask the video-sizes request reports")                                  \
    X(SYNC, inSync, 1, "the signal-lock query answers in sync")                                                 \
    X(FLAG, writeStatusOnCaptureConnect, 0, "the board writes statusOnCaptureConnect while a driver connects")  \
    X(STATUS, statusOnCaptureConnect, 0, "the status it writes then")                                           \
    X(MILLISECONDS, answerDelay, 0, "every control request takes this long before it answers")

typedef struct RTD_BOARD_SCRIPT {
    RTD_BOARD_SCRIPT_KNOBS(RTD_KNOB_FIELD)
} RTD_BOARD_SCRIPT;

RTD_API RTD_RESULT RTD_CALL RtdGetBoardScript(RTD_BOARD_SCRIPT *script);
RTD_API RTD_RESULT RTD_CALL RtdSetBoardScript(const RTD_BOARD_SCRIPT *script);

/* Per command id (0 to 255): whether the command request fails, the status
 * the driver writes into the block after it (keepStatus: leaves the status
 * as it was), and the value it writes back into the parameter (replies: 0
 * leaves the parameter alone).  RtdBoardCommandFailsNext fails only the
 * next `count` requests of that id, as RtdBoardCommandFails fails them, and
 * then the command works again (0 cancels).  RTD_ERR_OUT_OF_RANGE for
 * another id or a negative count. */
RTD_API RTD_RESULT RTD_CALL RtdBoardCommandFails(int commandId, int fails);
RTD_API RTD_RESULT RTD_CALL RtdBoardCommandFailsNext(int commandId, int count);
RTD_API RTD_RESULT RTD_CALL RtdBoardCommandStatus(int commandId, DWORD status);
RTD_API RTD_RESULT RTD_CALL RtdBoardCommandKeepsStatus(int commandId, int keep);
RTD_API RTD_RESULT RTD_CALL RtdBoardCommandReply(int commandId, int replies, DWORD value);

/* ------------------------------------------------- capture driver script */

#define RTD_CAPTURE_SLOTS 10

/* The name of the test capture driver in slot 0 after a reset. */
#define RTD_STANDARD_DRIVER_NAME "Test Capture Driver"

/* One capture driver slot (0 to 9).  After a reset slot 0 holds the
 * standard driver, version "1.0", 320 x 240 at 16 bits, and the others are
 * empty (their defaults are the table's). */
#define RTD_CAPTURE_SLOT_KNOBS(X)                                                                                   \
    X(FLAG, present, 0, "listed by the driver-description query")                                                   \
    X(TEXT, name, "", "its description")                                                                            \
    X(TEXT, version, "", "its version")                                                                             \
    X(FLAG, connects, 1, "the connect succeeds")                                                                    \
    X(FLAG, getCapsFails, 0, "the capabilities request fails")                                                      \
    X(FLAG, hasOverlay, 1, "the device can overlay; without it, overlay requests fail")                             \
    X(FLAG, formatSizeZero, 0, "the format-size query answers 0")                                                   \
    X(BYTES, formatSizeOverride, 0, "not 0: the format-size query answers this instead of the format's size")       \
    X(FLAG, getFormatFails, 0, "reading the format fails")                                                          \
    X(FLAG, setFormatRefused, 0, "a new format is refused")                                                         \
    X(FLAG, overlayRefused, 0, "the overlay switch is refused")                                                     \
    X(FLAG, previewRefused, 0, "the preview switch is refused")                                                     \
    X(FLAG, previewRateRefused, 0, "the preview rate is refused")                                                   \
    X(FLAG, grabFails, 0, "the frame grab fails")                                                                   \
    X(FLAG, copyFails, 0, "the copy to the clipboard fails")                                                        \
    X(FORMAT_WIDTH, width, 0, "the width of the format the driver hands out")                                       \
    X(FORMAT_HEIGHT, height, 0, "its height")                                                                       \
    X(FORMAT_BITS, bitCount, 0, "its bits per pixel; a format the library sets and the driver accepts replaces it") \
    X(MILLISECONDS, answerDelay, 0,                                                                                 \
      "every message to a capture window connected to it (and the connect) takes this long")

typedef struct RTD_CAPTURE_SLOT {
    RTD_CAPTURE_SLOT_KNOBS(RTD_KNOB_FIELD)
} RTD_CAPTURE_SLOT;

/* RTD_ERR_OUT_OF_RANGE for a slot outside 0 to 9. */
RTD_API RTD_RESULT RTD_CALL RtdGetCaptureSlot(int slot, RTD_CAPTURE_SLOT *out);
RTD_API RTD_RESULT RTD_CALL RtdSetCaptureSlot(int slot, const RTD_CAPTURE_SLOT *in);

/* Creating the capture window fails (0).  These two and RtdPluginAnswer do
 * nothing before RtdInstall. */
RTD_API void RTD_CALL RtdCaptureFailCreateWindow(int fails);
/* The capture window is made with WS_EX_NOPARENTNOTIFY (0). */
RTD_API void RTD_CALL RtdCaptureNoParentNotify(int on);

/* The capture driver answers 0 (FALSE) to the next `count` messages of that
 * id, and does nothing else for them; after them it answers as scripted.
 * count < 0: every one of them until a count of 0 cancels.  A message to
 * any capture window counts, whatever slot it is connected to.
 * RTD_ERR_OUT_OF_RANGE for a message outside the capture messages
 * (WM_CAP_START to WM_CAP_START + 200). */
RTD_API RTD_RESULT RTD_CALL RtdCaptureMessageFails(UINT message, int count);

/* -------------------------------------------------------- plug-in script */

#define RTD_PLUGIN_NONE          0
#define RTD_PLUGIN_FULL          1 /* SetTVParam, GetTVParam, GetTVErrString */
#define RTD_PLUGIN_SET_ONLY      2 /* SetTVParam alone */
#define RTD_PLUGIN_NO_SETTVPARAM 3 /* GetTVParam and GetTVErrString, no SetTVParam */

/* The name to put into "TVControlDLL" for a plug-in of that variant (the
 * test plug-in DLLs lie beside RivudazuTestDevices.dll).  RtdConfigure does
 * this itself; this is for a test that writes its own configuration. */
RTD_API RTD_RESULT RTD_CALL RtdPluginName(int variant, char *name, int size);

/* What SetTVParam answers for a parameter id (0, accepted). */
RTD_API void RTD_CALL RtdPluginAnswer(LONG parameterId, LONG answer);

/* Every SetTVParam takes that many milliseconds before it answers (0).
 * RTD_ERR_OUT_OF_RANGE above RTD_MAX_DELAY. */
RTD_API RTD_RESULT RTD_CALL RtdPluginAnswerDelay(DWORD milliseconds);

/* What the test plug-in DLLs call: SetTVParam's and the other entry points'
 * way into the plug-in model (answered as scripted, recorded).  A test has
 * no need to call them itself. */
RTD_API LONG RTD_CALL RtdPluginSetTVParam(LONG id, LONG value);
RTD_API LONG RTD_CALL RtdPluginOtherCall(void);

/* ------------------------------------------ signal per input and channel */

/* Whether an input (0 to 4, the host's VS_ codes) has a signal, and whether
 * a channel (as the device receives it: the board gets its low 16 bits)
 * locks; by default every input has one and every channel locks.  Both
 * follow what the device has accepted last: while its input has no signal,
 * or it is a tuner input on a channel that does not lock, the board's
 * signal-lock query answers 0 whatever else is scripted and the picture
 * shows "no signal"; the test plug-in refuses (answers 1 to) a tune to a
 * channel that does not lock.  Otherwise the device-wide script answers
 * (the board script's inSync).  RTD_ERR_OUT_OF_RANGE for another input. */
RTD_API RTD_RESULT RTD_CALL RtdInputSignal(int input, int hasSignal);
RTD_API RTD_RESULT RTD_CALL RtdChannelLock(LONG channel, int locks);

/* ---------------------------------------------------- one-shot faults */

/* Kinds of request that can be made to fail for a while, one line each:
 *   X(name, what fails)
 * RTD_FAULT_<name> is the kind (numbered from 0 in this order, and
 * RTD_FAULT_KINDS how many there are); the name itself, e.g. "BOARD_OPEN"
 * (#name), is the kind's stable name, as the dump writes it.  A fault fails
 * the request as the matching script does. */
#define RTD_FAULT_KIND_LIST(X)                                                                          \
    X(BOARD_OPEN, "opening the device")                                                                 \
    X(BOARD_GET_BLOCK, "the control-block request")                                                     \
    X(BOARD_COMMAND, "any command request (a tune, an input, mute, a picture control, the sync query)") \
    X(BOARD_LAST_STATUS, "the last-status request")                                                     \
    X(BOARD_VIDEO_SIZES, "the video-sizes request")                                                     \
    X(CAPTURE_WINDOW, "creating a capture window")                                                      \
    X(CAPTURE_CONNECT, "connecting a capture driver")                                                   \
    X(CAPTURE_GET_CAPS, "the capabilities request")                                                     \
    X(CAPTURE_FORMAT, "reading or setting the format (not the size query)")                             \
    X(CAPTURE_OVERLAY, "the overlay switch")                                                            \
    X(CAPTURE_PREVIEW, "the preview switch or rate")                                                    \
    X(CAPTURE_GRAB, "grabbing a frame or copying it")                                                   \
    X(PLUGIN_SET, "SetTVParam: it answers 1 (refused)")

#define RTD_FAULT_KIND_ENUMERATOR(name, what) RTD_FAULT_##name,
enum RTD_FAULT_KIND { RTD_FAULT_KIND_LIST(RTD_FAULT_KIND_ENUMERATOR) RTD_FAULT_KINDS };

/* The next `count` requests of that kind fail, whatever they are for; after
 * them the device works again as scripted.  count 0 cancels.
 * RTD_ERR_OUT_OF_RANGE for an unknown kind or a negative count.
 *
 * With the audio on, a channel change on the board is bracketed by mute
 * commands (mute, the channel, unmute), whose results the library does not
 * look at: RtdFailNext(RTD_FAULT_BOARD_COMMAND, 1) then fails the
 * bracket's mute and the change succeeds.  To make the channel command fail
 * once, count its id: RtdBoardCommandFailsNext(RTD_BOARD_CMD_CHANNEL, 1), and
 * the next SetKeloVideoChannel answers VERR_BOARD_CALL. */
RTD_API RTD_RESULT RTD_CALL RtdFailNext(int kind, int count);

/* How many of those failures are still to come (0 for an unknown kind, and
 * before RtdInstall). */
RTD_API int RTD_CALL RtdFaultsPending(int kind);

/* -------------------------------------------------------------- records */

/* Every record array is read the same way: *count receives how many
 * records there are; with records == NULL and capacity == 0 that is all.
 * RTD_ERR_BUFFER_TOO_SMALL (nothing written) when capacity is smaller than
 * the count; RTD_ERR_NULL_POINTER when count is null, or records is null
 * with a capacity. */

typedef struct RTD_BOARD_OPEN {
    DWORD access, share, disposition, flags;
    int refused;
} RTD_BOARD_OPEN;

typedef struct RTD_BOARD_REQUEST {
    DWORD code;   /* RTD_BOARD_REQ_... or any other code received */
    int hasInput; /* an input buffer was passed */
    DWORD inSize;
    int hasOutput;
    DWORD outSize;
    int hasReturned; /* a bytes-returned pointer was passed */
    int failed;      /* the request failed */
} RTD_BOARD_REQUEST;

typedef struct RTD_BOARD_COMMAND {
    int commandId;   /* RTD_BOARD_CMD_... */
    DWORD parameter; /* as the driver found it in the block */
    WORD commandWord;
    DWORD statusBefore; /* what the block's status held when the request arrived */
} RTD_BOARD_COMMAND;

typedef struct RTD_CAPTURE_MESSAGE {
    HWND window;
    UINT message; /* WM_CAP_... */
    WPARAM wParam;
    LPARAM lParam;
} RTD_CAPTURE_MESSAGE;

typedef struct RTD_PLUGIN_CALL {
    LONG id, value;
    LONG answer; /* what SetTVParam returned */
} RTD_PLUGIN_CALL;

RTD_API RTD_RESULT RTD_CALL RtdBoardOpens(RTD_BOARD_OPEN *records, int capacity, int *count);
RTD_API RTD_RESULT RTD_CALL RtdBoardRequests(RTD_BOARD_REQUEST *records, int capacity, int *count);
RTD_API RTD_RESULT RTD_CALL RtdBoardCommands(RTD_BOARD_COMMAND *records, int capacity, int *count);
RTD_API RTD_RESULT RTD_CALL RtdCaptureMessages(RTD_CAPTURE_MESSAGE *records, int capacity, int *count);
RTD_API RTD_RESULT RTD_CALL RtdPluginCalls(RTD_PLUGIN_CALL *records, int capacity, int *count);

/* The name of a capture message the library sends, e.g. "WM_CAP_SET_OVERLAY"
 * (as the dump writes it); NULL for any other message. */
RTD_API const char *RTD_CALL RtdCaptureMessageName(UINT message);

/* One record by its index; RTD_ERR_OUT_OF_RANGE past the last. */
RTD_API RTD_RESULT RTD_CALL RtdBoardCommandAt(int index, RTD_BOARD_COMMAND *record);
RTD_API RTD_RESULT RTD_CALL RtdCaptureMessageAt(int index, RTD_CAPTURE_MESSAGE *record);
RTD_API RTD_RESULT RTD_CALL RtdPluginCallAt(int index, RTD_PLUGIN_CALL *record);

/* State the devices hold now. */
typedef struct RTD_DEVICE_STATE {
    int boardHandlesOpen; /* handles of the board device open now */
    int captureWindows;   /* capture windows created so far */
    HWND captureWindow;   /* the last one (null: none) */
    int connectedSlot;    /* driver slot it is connected to (-1: none) */
    int overlayOn, previewOn;
    DWORD previewInterval; /* last preview rate, in ms */
    int framesCopied;      /* frames put on the clipboard */
    int pluginLoaded;      /* a test plug-in is loaded now */
} RTD_DEVICE_STATE;

RTD_API RTD_RESULT RTD_CALL RtdGetDeviceState(RTD_DEVICE_STATE *state);

/* Every record, each script knob that differs from its value after a reset
 * (not the capture format, which the library sets), the device state and
 * the pending faults as text, one line each, for a failing test's log.  *needed receives the size including the terminating zero;
 * with text == NULL and size == 0 that is all.  RTD_ERR_BUFFER_TOO_SMALL
 * (nothing written) when size is smaller. */
RTD_API RTD_RESULT RTD_CALL RtdDumpRecords(char *text, int size, int *needed);

/* ---------------------------------------------------------- the picture */

/* What the test pattern shows, taken from what the board or the plug-in
 * received last and accepted (the values as they arrived).  A request the
 * device refused (a board command that failed or left a non-zero status, a
 * SetTVParam answered non-zero) changes nothing: the board would not have
 * applied it.  Nor does an input code the device has no input for.
 *
 * The picture controls are on the host's scale, where 128 leaves the bars
 * as they are: the plug-in's values as they arrived; the board's brightness
 * as it arrived, its contrast and saturation (which it gets halved) doubled
 * and its hue (which it gets centred on 0) plus 128.  Hosts use 0 to 255; a
 * value outside that shows as the board would apply it.
 *
 * Brightness adds to the picture's luma; contrast is a gain of the whole
 * picture about the middle grey (128: none, 0: flat grey); saturation a gain
 * of the colour (0: grey bars); hue turns the colour, 64 steps a quarter
 * turn.  The input's name and, on the two tuner inputs, the channel are
 * written across the middle; a red "MUTE" mark shows at the top right.
 * Each input has a ramp of its own under the bars: the grey ramp rises once
 * across the picture on composite (and before any input), twice on antenna,
 * three times on camera, four times on S-video and five times on cable.
 * The frame number is written on the ramp: it counts the frames grabbed
 * (WM_CAP_GRAB_FRAME) since the devices were put in, so successive grabs
 * show 1, 2, ...; the picture shown live holds its frame between grabs.
 * RtdReset leaves the picture as it is: the board keeps what it applied. */
typedef struct RTD_PICTURE_STATE {
    int input;                                 /* the host's input code (VS_...), -1: none received yet */
    LONG channel;                              /* 0: none received yet */
    int brightness, contrast, hue, saturation; /* 128 until one arrives */
    /* 0: the "no signal" pattern.  Whether the input and channel have a
     * signal (RtdInputSignal, RtdChannelLock) and, on the board, its
     * scripted reply: what the signal-lock query would get now. */
    int inSync;
    int muted;   /* the mute mark */
    DWORD frame; /* frames grabbed so far, as written on the picture */
} RTD_PICTURE_STATE;

/* RTD_ERR_NULL_POINTER for a null state. */
RTD_API RTD_RESULT RTD_CALL RtdGetPictureState(RTD_PICTURE_STATE *state);

/* Renders the test pattern for the current state into pixels: width x
 * height 0x00RRGGBB values, top row first.  This is exactly what the capture
 * window shows at that size (while overlay or preview is on) and what a
 * frame grab puts on the clipboard (at the capture format's size, as a
 * 32-bit device-independent bitmap).  RTD_ERR_NULL_POINTER for null pixels;
 * RTD_ERR_OUT_OF_RANGE for a width or height below 1 or above 4096.  It
 * needs no RtdInstall: before one it shows the state the devices start with. */
RTD_API RTD_RESULT RTD_CALL RtdRenderPicture(int width, int height, DWORD *pixels);

/* ---------------------------------------------------- the library's trace */

/* What Rivudazu.dll writes to the debugger output (its trace: on while
 * "dddebug" in the section [ReruZuv] of SYSTEM.INI was not 0 when it
 * loaded), recorded from RtdInstall on and joined into lines; every piece
 * still reaches the debugger output as before.  The lines the library
 * writes as it loads come before RtdInstall and are not among them.  Read
 * as every record array is (see "records"); RtdClearRecords, RtdReset and
 * RtdDumpRecords take them with the other records. */
#define RTD_TRACE_LINE_SIZE 512

typedef struct RTD_TRACE_LINE {
    /* the line without its "\n", terminated; cut to RTD_TRACE_LINE_SIZE - 1
     * characters (no line of the library's comes near) */
    char text[RTD_TRACE_LINE_SIZE];
    int pieces;   /* how many OutputDebugStringA calls wrote it */
    int complete; /* 1: ended by "\n"; 0: the last line, not ended yet */
} RTD_TRACE_LINE;

RTD_API RTD_RESULT RTD_CALL RtdTraceLines(RTD_TRACE_LINE *records, int capacity, int *count);
RTD_API RTD_RESULT RTD_CALL RtdTraceLineAt(int index, RTD_TRACE_LINE *record);

#ifdef __cplusplus
}
#endif

#endif /* RIVUDAZU_TESTDEVICES_H */
