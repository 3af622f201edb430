// device_knobs.cpp - reading and writing the models' knobs by their line in
// the kit's tables.
#include "testdevices/device_knobs.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"

#include <cstdio>

namespace {

// Gives access to the models' knobs by enum value, by expanding the kit's tables several times
// with a different macro for each row. One expansion builds the description arrays; the others
// build switch cases that read or write the field a row names. The row's type is pasted onto a
// prefix to choose the accessor, so a FLAG row uses GET_FLAG and SET_FLAG. Setting a knob does not
// check the value, so a caller asks KnobAccepts first, with the type found through InfoOf.
#define KNOB_INFO(type, name, value, what) {#name, KnobType::type, #value, what},
const KnobInfo kBoardKnobs[] = {RTD_BOARD_SCRIPT_KNOBS(KNOB_INFO)};
const KnobInfo kCaptureKnobs[] = {RTD_CAPTURE_SLOT_KNOBS(KNOB_INFO)};
#undef KNOB_INFO
// InfoOf uses the enum value as array index, so the two must match row for row. This catches a
// difference in number, not in order.
static_assert(sizeof(kBoardKnobs) / sizeof(kBoardKnobs[0]) == static_cast<size_t>(BoardKnob::Count), "board knobs");
static_assert(sizeof(kCaptureKnobs) / sizeof(kCaptureKnobs[0]) == static_cast<size_t>(CaptureKnob::Count),
              "capture knobs");

// The signal-lock query's reply stands for the whole-device "in sync".
DWORD InSync(const BoardModel &board)
{
    // find() rather than operator[], which cannot be used on a const map; a script may also have
    // removed the entry, which then reads as 0. Any reply other than 0 reads as 1.
    auto lock = board.commandReply.find(BOARD_CMD_SIGNAL_LOCK);
    return lock != board.commandReply.end() && lock->second != 0 ? 1 : 0;
}

void SetInSync(BoardModel &board, DWORD value) { board.commandReply[BOARD_CMD_SIGNAL_LOCK] = value ? 1 : 0; }

BITMAPINFOHEADER Header(const CaptureDriverSlot &slot) { return CaptureModel::HeaderOf(slot.format); }

// A format the library set stays until the script asks for another size.
void SetFormat(CaptureDriverSlot &slot, LONG width, LONG height, WORD bits)
{
    // Writes only on a difference, because MakeFormat builds a new block and would discard other
    // header fields and trailing bytes the library had set.
    const BITMAPINFOHEADER header = Header(slot);
    if (header.biWidth != width || header.biHeight != height || header.biBitCount != bits)
        slot.format = CaptureModel::MakeFormat(width, height, bits);
}

// KnobText returns a reference, so "no text" must be an object that outlives the call.
const std::string kNoText;

// How each type of field is read and written as a number.
#define GET_FLAG(m, name)          ((m).name ? 1u : 0u)
// The name is unused: this knob's value lives in the commandReply map, as do writes through
// SET_SYNC.
#define GET_SYNC(m, name)          InSync(m)
#define GET_LAST_STATUS(m, name)   static_cast<DWORD>((m).name)
#define GET_STATUS(m, name)        (m).name
#define GET_MASK(m, name)          (m).name
#define GET_BYTES(m, name)         (m).name
#define GET_TEXT(m, name)          0u
// Read from the current block, so a format accepted from the library shows here. A negative height
// wraps to a large DWORD, which KnobValueText turns back.
#define GET_FORMAT_WIDTH(m, name)  static_cast<DWORD>(Header(m).biWidth)
#define GET_FORMAT_HEIGHT(m, name) static_cast<DWORD>(Header(m).biHeight)
#define GET_FORMAT_BITS(m, name)   static_cast<DWORD>(Header(m).biBitCount)
#define GET_MILLISECONDS(m, name)  (m).name

#define SET_FLAG(m, name, v)          (m).name = (v) != 0
#define SET_SYNC(m, name, v)          SetInSync(m, v)
// The cast takes any number; KnobAccepts is what rejects one outside the modes.
#define SET_LAST_STATUS(m, name, v)   (m).name = static_cast<BoardModel::LastStatus>(v)
#define SET_STATUS(m, name, v)        (m).name = (v)
#define SET_MASK(m, name, v)          (m).name = (v)
#define SET_BYTES(m, name, v)         (m).name = (v)
#define SET_TEXT(m, name, v)          (void)(v)
// Each setter changes one field and passes on the other two. Going from 320 x 240 to 640 x 480
// therefore passes through 640 x 240 and builds the block twice.
#define SET_FORMAT_WIDTH(m, name, v)  SetFormat(m, static_cast<LONG>(v), Header(m).biHeight, Header(m).biBitCount)
#define SET_FORMAT_HEIGHT(m, name, v) SetFormat(m, Header(m).biWidth, static_cast<LONG>(v), Header(m).biBitCount)
#define SET_FORMAT_BITS(m, name, v)   SetFormat(m, Header(m).biWidth, Header(m).biHeight, static_cast<WORD>(v))
#define SET_MILLISECONDS(m, name, v)  (m).name = (v)

// Only a TEXT knob has text; the others read as none and ignore it.
#define TEXT_OF_FLAG(m, name)          kNoText
// Each type used in a table needs its own macro, even an empty one, or the pasted name would be
// undefined.
#define TEXT_OF_SYNC(m, name)          kNoText
#define TEXT_OF_LAST_STATUS(m, name)   kNoText
#define TEXT_OF_STATUS(m, name)        kNoText
#define TEXT_OF_MASK(m, name)          kNoText
#define TEXT_OF_BYTES(m, name)         kNoText
#define TEXT_OF_TEXT(m, name)          (m).name
#define TEXT_OF_FORMAT_WIDTH(m, name)  kNoText
#define TEXT_OF_FORMAT_HEIGHT(m, name) kNoText
#define TEXT_OF_FORMAT_BITS(m, name)   kNoText
#define TEXT_OF_MILLISECONDS(m, name)  kNoText

#define SET_TEXT_FLAG(m, name, t)
#define SET_TEXT_SYNC(m, name, t)
#define SET_TEXT_LAST_STATUS(m, name, t)
#define SET_TEXT_STATUS(m, name, t)
#define SET_TEXT_MASK(m, name, t)
#define SET_TEXT_BYTES(m, name, t)
// Carries its own semicolon because SET_TEXT_CASE puts none before its break; the empty variants
// leave just the break.
#define SET_TEXT_TEXT(m, name, t) (m).name = (t);
#define SET_TEXT_FORMAT_WIDTH(m, name, t)
#define SET_TEXT_FORMAT_HEIGHT(m, name, t)
#define SET_TEXT_FORMAT_BITS(m, name, t)
#define SET_TEXT_MILLISECONDS(m, name, t)

}  // namespace

// The index is not checked: Count itself would read past the array.
const KnobInfo &InfoOf(BoardKnob knob) { return kBoardKnobs[static_cast<int>(knob)]; }

const KnobInfo &InfoOf(CaptureKnob knob) { return kCaptureKnobs[static_cast<int>(knob)]; }

// Relies on the names Knob and model in the function that expands it, which lets one macro serve
// both tables. SET_CASE also needs number.
#define GET_CASE(type, name, value, what) \
    case Knob::name:                      \
        return GET_##type(model, name);
#define SET_CASE(type, name, value, what) \
    case Knob::name:                      \
        SET_##type(model, name, number);  \
        break;

DWORD KnobValue(const BoardModel &model, BoardKnob knob)
{
    using Knob = BoardKnob;
    // Count is listed instead of a default label, so that a compiler can warn about an enumerator
    // without a case.
    switch (knob) {
        RTD_BOARD_SCRIPT_KNOBS(GET_CASE)
    case Knob::Count:
        break;
    }
    return 0;
}

void SetKnob(BoardModel &model, BoardKnob knob, DWORD number)
{
    using Knob = BoardKnob;
    switch (knob) {
        RTD_BOARD_SCRIPT_KNOBS(SET_CASE)
    case Knob::Count:
        break;
    }
}

DWORD KnobValue(const CaptureDriverSlot &model, CaptureKnob knob)
{
    using Knob = CaptureKnob;
    switch (knob) {
        RTD_CAPTURE_SLOT_KNOBS(GET_CASE)
    case Knob::Count:
        break;
    }
    return 0;
}

void SetKnob(CaptureDriverSlot &model, CaptureKnob knob, DWORD number)
{
    using Knob = CaptureKnob;
    switch (knob) {
        RTD_CAPTURE_SLOT_KNOBS(SET_CASE)
    case Knob::Count:
        break;
    }
}

#define TEXT_CASE(type, name, value, what) \
    case Knob::name:                       \
        return TEXT_OF_##type(model, name);
#define SET_TEXT_CASE(type, name, value, what) \
    case Knob::name:                           \
        SET_TEXT_##type(model, name, text) break;

// For a TEXT knob the reference is to the slot's own string, so it follows later changes and ends
// with the slot.
const std::string &KnobText(const CaptureDriverSlot &model, CaptureKnob knob)
{
    using Knob = CaptureKnob;
    switch (knob) {
        RTD_CAPTURE_SLOT_KNOBS(TEXT_CASE)
    case Knob::Count:
        break;
    }
    return kNoText;
}

void SetKnobText(CaptureDriverSlot &model, CaptureKnob knob, const std::string &text)
{
    using Knob = CaptureKnob;
    switch (knob) {
        RTD_CAPTURE_SLOT_KNOBS(SET_TEXT_CASE)
    case Knob::Count:
        break;
    }
}

bool KnobAccepts(KnobType type, DWORD value)
{
    if (type == KnobType::MILLISECONDS) return value <= RTD_MAX_DELAY;
    if (type != KnobType::LAST_STATUS) return true;
    const int mode = static_cast<int>(value);
    // Both ends are included; the test relies on the modes being consecutive.
    return mode >= RTD_LAST_STATUS_BLOCK && mode <= RTD_LAST_STATUS_NO_WRITE;
}

std::string KnobValueText(KnobType type, DWORD value)
{
    // The longest result, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    const bool hex = type == KnobType::STATUS || type == KnobType::MASK;
    // Width and height may be negative: 0xFFFFFF10 goes through LONG and prints as "-240".
    const bool isSigned = type == KnobType::FORMAT_WIDTH || type == KnobType::FORMAT_HEIGHT;
    if (hex)
        std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    else if (isSigned)
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<LONG>(value)));
    else
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    return text;
}
