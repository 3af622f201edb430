// fuzz_board_driver.cpp - the board driver as the library finds it: the open
// and the control block (its magics, a null block), the status, the
// parameter and the reply it leaves for each command, its last status and
// its size mask, each request failing or not, and any of it changed between
// two calls; through every export that reaches the board.
#include "tests/fuzz/fuzz_session.h"

#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"

#include <stdint.h>

namespace {

const int kMostCalls = 24;
const DWORD kDefaultValidSize = 15;
const int kCommands[] = {BOARD_CMD_CHANNEL, BOARD_CMD_SOURCE, BOARD_CMD_MUTE, BOARD_CMD_PICTURE, BOARD_CMD_SIGNAL_LOCK};
const int kCommandCount = sizeof kCommands / sizeof kCommands[0];

enum Export : uint8_t {
    INIT,
    SOURCE,
    CHANNEL,
    MUTE,
    BRIGHTNESS,
    CONTRAST,
    HUE,
    SATURATION,
    IN_SYNC,
    SIZES,
    DRIVER,
    DEINIT,
    EXPORT_COUNT
};

// The board's value for each picture control, as the host value converts:
// as it is, halved toward zero, or centred on 128.
struct PictureExport {
    const char *name;
    RIVUDAZU_RESULT (WINAPI *host::Library::*call)(LONG);
    WORD subCode;
    int64_t (*boardValue)(LONG value);
};
const PictureExport kPictures[] = {
    {"SetKeloVideoBrightness", &host::Library::SetKeloVideoBrightness, PICTURE_BRIGHTNESS,
     [](LONG v) { return static_cast<int64_t>(v); }},
    {"SetKeloVideoContrast", &host::Library::SetKeloVideoContrast, PICTURE_CONTRAST,
     [](LONG v) { return static_cast<int64_t>(v) / 2; }},
    {"SetKeloVideoHue", &host::Library::SetKeloVideoHue, PICTURE_HUE,
     [](LONG v) { return static_cast<int64_t>(v) - 128; }},
    {"SetKeloVideoSaturation", &host::Library::SetKeloVideoSaturation, PICTURE_SATURATION,
     [](LONG v) { return static_cast<int64_t>(v) / 2; }},
};

// One command's script: failing, status written or kept, reply.
void ScriptCommand(fuzz::Input &input, int id, std::set<DWORD> &statuses)
{
    BoardModel &board = TheBoard();
    const uint8_t mode = input.Byte();
    board.failCommand.erase(id);
    board.keepStatus.erase(id);
    if (mode & 1) board.failCommand.insert(id);
    if (mode & 2) board.keepStatus.insert(id);
    if (mode & 4) statuses.insert(board.commandStatus[id] = input.Dword());
    if (mode & 8) board.commandReply[id] = input.Dword();
}

void ScriptBoard(fuzz::Input &input, std::set<DWORD> &statuses)
{
    BoardModel &board = TheBoard();
    const uint8_t open = input.Byte();
    if (open & 0x80) {
        board.refuseOpen = open & 1;
        board.failGetBlock = open & 2;
        board.nullBlock = open & 4;
        board.badHeadMagic = open & 8;
        board.badTailMagic = open & 16;
    }
    const uint8_t answers = input.Byte();
    board.lastStatusMode = static_cast<BoardModel::LastStatus>(answers % 4);
    board.failVideoSizes = answers & 4;
    board.videoSizesNoWrite = answers & 8;
    board.writeStatusOnCaptureConnect = answers & 16;
    statuses.insert(board.lastStatusAnswer = input.Dword());
    board.videoSizes = input.Dword();
    statuses.insert(board.statusOnCaptureConnect = input.Dword());
    for (int id : kCommands) ScriptCommand(input, id, statuses);
}

bool OpenFaulted()
{
    const BoardModel &board = TheBoard();
    return board.refuseOpen || board.failGetBlock || board.nullBlock || board.badHeadMagic || board.badTailMagic;
}

void ExpectExactly(const char *name, DWORD got, DWORD expected)
{
    if (got != expected) fuzz::Fail("%s returned 0x%08X, expected 0x%08X", name, got, expected);
}

// The one command an export posts: its id, parameter and command word, and
// the result it must give (the status the driver left, or VERR_BOARD_CALL).
void ExpectOneCommand(const char *name, size_t before, DWORD result, int id, DWORD parameter)
{
    const BoardModel &board = TheBoard();
    if (board.commands.size() != before + 1)
        fuzz::Fail("%s posted %zu command(s)", name, board.commands.size() - before);
    const BoardCommandRecord &command = board.commands.back();
    if (command.commandId != id || command.commandWord != BOARD_COMMAND_WORD ||
        (id != BOARD_CMD_SIGNAL_LOCK && command.parameter != parameter))
        fuzz::Fail("%s posted command %u, parameter 0x%08X, word 0x%04X", name, command.commandId, command.parameter,
                   command.commandWord);
    const DWORD status = TheBoard().Block()->status;
    ExpectExactly(name, result, board.failCommand.count(id) ? VERR_BOARD_CALL : status);
}

void ExpectNoCommand(const char *name, size_t before)
{
    if (TheBoard().commands.size() != before)
        fuzz::Fail("%s posted %zu command(s)", name, TheBoard().commands.size() - before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    fuzz::Session session;
    // Every status the driver can leave or report, and the value preset into
    // the block before a capture driver connects; the library hands them on.
    std::set<DWORD> statuses = {0, VERR_DRIVER_CONNECT};
    ScriptBoard(input, statuses);
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription",
                            CaptureModel::kStandardDriverName);
    session.LoadLibrary();
    session.OpenHostWindow();
    BoardModel &board = TheBoard();

    for (int step = 0; step < kMostCalls && !input.Empty(); ++step) {
        const uint8_t op = input.Byte();
        const DWORD argument = input.Dword();
        // The driver may answer differently from one call to the next.
        if (op & 0x80) ScriptCommand(input, kCommands[input.Byte() % kCommandCount], statuses);

        const bool up = session.lib.GetKeloCaptureWindow() != nullptr;
        const bool open = board.IsOpen();
        const size_t before = board.commands.size();
        const char *callName = "?";
        switch (op % EXPORT_COUNT) {
        case INIT: {
            callName = "InitKeloVideo";
            const DWORD source = argument % (VS_TUNER_CABLE + 2);
            const DWORD result = session.lib.InitKeloVideo(session.hostWindow, 0, 0, 32, 24, source, 0, 0,
                                                           static_cast<LONG>(argument >> 8));
            if (!up && OpenFaulted()) {
                ExpectExactly(callName, result, VERR_BOARD_NOT_OPEN);
                if (board.OpenHandles() != 0) fuzz::Fail("a board that failed to open is still open");
            } else {
                fuzz::ExpectResult(callName, result,
                                   {0, VERR_PREVIEW_AT_INIT, VERR_NO_DRIVER_RESPONSE, VERR_DRIVER_CONNECT,
                                    VERR_BAD_SOURCE, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL},
                                   &statuses);
            }
            break;
        }
        case SOURCE: {
            callName = "SetKeloVideoSource";
            const DWORD source = argument % (VS_TUNER_CABLE + 3);
            const DWORD result = session.lib.SetKeloVideoSource(source);
            if (!up || source > VS_TUNER_CABLE || !open) {
                ExpectExactly(callName, result,
                              !up                       ? VERR_NOT_INITIALIZED
                              : source > VS_TUNER_CABLE ? VERR_BAD_SOURCE
                                                        : VERR_BOARD_NOT_OPEN);
                ExpectNoCommand(callName, before);
            } else {
                ExpectOneCommand(callName, before, result, BOARD_CMD_SOURCE, source);
            }
            break;
        }
        case CHANNEL: {
            callName = "SetKeloVideoChannel";
            const LONG channel = static_cast<LONG>(argument);
            const DWORD result = session.lib.SetKeloVideoChannel(channel);
            // The tune may be bracketed by a mute and an unmute; its result is
            // the status the driver left after the tune itself.
            size_t tune = before;
            while (tune < board.commands.size() && board.commands[tune].commandId != BOARD_CMD_CHANNEL) ++tune;
            if (tune == board.commands.size()) {
                if (up && open)
                    ExpectExactly(callName, result, VERR_NOT_TUNER_SOURCE);
                else
                    fuzz::ExpectResult(callName, result,
                                       {VERR_NOT_INITIALIZED, VERR_NOT_TUNER_SOURCE, VERR_BOARD_NOT_OPEN});
                break;
            }
            const BoardCommandRecord &command = board.commands[tune];
            if (command.parameter != (static_cast<DWORD>(channel) & 0xFFFF))
                fuzz::Fail("the tune to %d posted 0x%08X", channel, command.parameter);
            const DWORD statusAfter =
                tune + 1 < board.commands.size() ? board.commands[tune + 1].statusBefore : board.Block()->status;
            ExpectExactly(callName, result, board.failCommand.count(BOARD_CMD_CHANNEL) ? VERR_BOARD_CALL : statusAfter);
            break;
        }
        case MUTE: {
            callName = "SetKeloAudioMuteOn";
            const DWORD result = session.lib.SetKeloAudioMuteOn(argument);
            if (!open) {
                ExpectExactly(callName, result, VERR_BOARD_NOT_OPEN);
                ExpectNoCommand(callName, before);
            } else {
                // Non-zero mutes: the board, which reads 16 bits, gets a
                // flag with none of them set as 1.
                const DWORD posted = argument != 0 && (argument & 0xFFFF) == 0 ? 1 : argument & 0xFFFF;
                ExpectOneCommand(callName, before, result, BOARD_CMD_MUTE, posted);
            }
            break;
        }
        case BRIGHTNESS:
        case CONTRAST:
        case HUE:
        case SATURATION: {
            const PictureExport &picture = kPictures[op % EXPORT_COUNT - BRIGHTNESS];
            callName = picture.name;
            const LONG value = static_cast<LONG>(argument);
            const DWORD result = (session.lib.*picture.call)(value);
            if (!open) {
                ExpectExactly(callName, result, VERR_BOARD_NOT_OPEN);
                ExpectNoCommand(callName, before);
            } else {
                const DWORD boardValue = static_cast<DWORD>(static_cast<uint64_t>(picture.boardValue(value)) & 0xFFFF);
                ExpectOneCommand(callName, before, result, BOARD_CMD_PICTURE, (boardValue << 16) | picture.subCode);
            }
            break;
        }
        case IN_SYNC: {
            callName = "IsSourceSyncd";
            LONG flag = -1;
            const DWORD result = session.lib.IsSourceSyncd(&flag);
            if (!up || !open) {
                ExpectExactly(callName, result, !up ? VERR_NOT_INITIALIZED : VERR_BOARD_NOT_OPEN);
                if (flag != 0) fuzz::Fail("IsSourceSyncd flag %d with no answer", flag);
                ExpectNoCommand(callName, before);
            } else {
                ExpectOneCommand(callName, before, result, BOARD_CMD_SIGNAL_LOCK, 0);
                const bool answered = !board.failCommand.count(BOARD_CMD_SIGNAL_LOCK);
                const LONG expected = answered ? static_cast<LONG>(board.Block()->parameter) : 0;
                if (flag != expected) fuzz::Fail("IsSourceSyncd flag %d, the driver replied %d", flag, expected);
            }
            break;
        }
        case SIZES: {
            callName = "GetKeloVideoSizesBitmap";
            const DWORD untouched = 0xDEADBEEFu;
            DWORD mask = untouched;
            const DWORD result = session.lib.GetKeloVideoSizesBitmap(&mask);
            DWORD expectedResult = 0, expectedMask = board.videoSizes & kDefaultValidSize;
            if (!open)
                expectedResult = VERR_BOARD_NOT_OPEN, expectedMask = untouched;
            else if (board.failVideoSizes)
                expectedResult = VERR_BOARD_CALL, expectedMask = untouched;
            else if (board.videoSizesNoWrite)
                expectedMask = 0;
            if (result != expectedResult || mask != expectedMask)
                fuzz::Fail("GetKeloVideoSizesBitmap: 0x%08X, mask 0x%X, expected 0x%08X, mask 0x%X", result, mask,
                           expectedResult, expectedMask);
            break;
        }
        case DRIVER:
            callName = "SetKeloVideoDriver";
            fuzz::ExpectResult(callName, session.lib.SetKeloVideoDriver(static_cast<LONG>(argument % 4) - 1),
                               {0, VERR_PREVIEW_AT_INIT, VERR_NO_DRIVER_RESPONSE, VERR_CAPTURE_WINDOW,
                                VERR_DRIVER_CONNECT, VERR_NOT_TUNER_SOURCE, VERR_BOARD_NOT_OPEN, VERR_BOARD_CALL},
                               &statuses);
            break;
        case DEINIT:
            callName = "DeInitKeloVideo";
            ExpectExactly(callName, session.lib.DeInitKeloVideo(), 0);
            if (board.OpenHandles() != 0) fuzz::Fail("the board is still open after DeInitKeloVideo");
            break;
        }
        session.CheckNothingHeld(callName);
        if (board.OpenHandles() > 1) fuzz::Fail("%d board handles open after %s", board.OpenHandles(), callName);
        if (!board.DriverBytesUntouched()) fuzz::Fail("%s wrote into the driver's part of the control block", callName);
    }
    session.End();
    return 0;
}
