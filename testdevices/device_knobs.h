// device_knobs.h - the script knobs of the board and of a capture driver
// slot, as the kit's tables (rivudazu_testdevices.h) list them: each line of
// a table is a field of its model (TESTDEVICE_KNOB_FIELD), an enumerator
// here, and a value the kit, the dump and the session fuzzer read and write
// by knob, so that a knob added to a table needs no other list.
#ifndef TESTDEVICES_DEVICE_KNOBS_H
#define TESTDEVICES_DEVICE_KNOBS_H

#include "core/platform.h"
#include "rivudazu_testdevices.h"

#include <string>

class BoardModel;
struct CaptureDriverSlot;

// What a knob's field holds, as the tables' type column names it.
enum class KnobType {
    FLAG,
    SYNC,
    LAST_STATUS,
    STATUS,
    MASK,
    BYTES,
    TEXT,
    FORMAT_WIDTH,
    FORMAT_HEIGHT,
    FORMAT_BITS,
    MILLISECONDS
};

// The model's field of each type.  A SYNC knob is kept as the signal-lock
// command's reply and the FORMAT_ knobs in the slot's format, so they have
// no field of their own.
#define TESTDEVICE_FIELD_FLAG(name, value) bool name = (value) != 0;
#define TESTDEVICE_FIELD_SYNC(name, value)
#define TESTDEVICE_FIELD_LAST_STATUS(name, value) LastStatus name = static_cast<LastStatus>(value);
#define TESTDEVICE_FIELD_STATUS(name, value)      DWORD name = value;
#define TESTDEVICE_FIELD_MASK(name, value)        DWORD name = value;
#define TESTDEVICE_FIELD_BYTES(name, value)       DWORD name = value;
#define TESTDEVICE_FIELD_TEXT(name, value)        std::string name = value;
#define TESTDEVICE_FIELD_FORMAT_WIDTH(name, value)
#define TESTDEVICE_FIELD_FORMAT_HEIGHT(name, value)
#define TESTDEVICE_FIELD_FORMAT_BITS(name, value)
#define TESTDEVICE_FIELD_MILLISECONDS(name, value)     DWORD name = value;
#define TESTDEVICE_KNOB_FIELD(type, name, value, what) TESTDEVICE_FIELD_##type(name, value)

// The default of the table's SYNC knob, for the reply that holds it.
#define TESTDEVICE_SYNC_DEFAULT_FLAG(value)
#define TESTDEVICE_SYNC_DEFAULT_SYNC(value) value
#define TESTDEVICE_SYNC_DEFAULT_LAST_STATUS(value)
#define TESTDEVICE_SYNC_DEFAULT_STATUS(value)
#define TESTDEVICE_SYNC_DEFAULT_MASK(value)
#define TESTDEVICE_SYNC_DEFAULT_BYTES(value)
#define TESTDEVICE_SYNC_DEFAULT_TEXT(value)
#define TESTDEVICE_SYNC_DEFAULT_FORMAT_WIDTH(value)
#define TESTDEVICE_SYNC_DEFAULT_FORMAT_HEIGHT(value)
#define TESTDEVICE_SYNC_DEFAULT_FORMAT_BITS(value)
#define TESTDEVICE_SYNC_DEFAULT_MILLISECONDS(value)
#define TESTDEVICE_SYNC_DEFAULT(type, name, value, what) TESTDEVICE_SYNC_DEFAULT_##type(value)

#define TESTDEVICE_KNOB_ENUMERATOR(type, name, value, what) name,
enum class BoardKnob { RTD_BOARD_SCRIPT_KNOBS(TESTDEVICE_KNOB_ENUMERATOR) Count };
enum class CaptureKnob { RTD_CAPTURE_SLOT_KNOBS(TESTDEVICE_KNOB_ENUMERATOR) Count };

// One line of a table.
struct KnobInfo {
    const char *name;
    KnobType type;
    const char *defaultText;  // as the table writes it
    const char *what;
};
const KnobInfo &InfoOf(BoardKnob knob);
const KnobInfo &InfoOf(CaptureKnob knob);

// A knob's value as its field in the kit's struct holds it (a flag as 0 or
// 1); a TEXT knob reads as 0 and is read and written as text.
DWORD KnobValue(const BoardModel &board, BoardKnob knob);
DWORD KnobValue(const CaptureDriverSlot &slot, CaptureKnob knob);
void SetKnob(BoardModel &board, BoardKnob knob, DWORD value);
void SetKnob(CaptureDriverSlot &slot, CaptureKnob knob, DWORD value);
const std::string &KnobText(const CaptureDriverSlot &slot, CaptureKnob knob);
void SetKnobText(CaptureDriverSlot &slot, CaptureKnob knob, const std::string &text);

// Whether a knob of that type can take the value (the kit refuses others).
bool KnobAccepts(KnobType type, DWORD value);

// The value as the dump and the fuzzer's report write it.
std::string KnobValueText(KnobType type, DWORD value);

#endif  // TESTDEVICES_DEVICE_KNOBS_H
