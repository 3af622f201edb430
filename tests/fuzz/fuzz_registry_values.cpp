// fuzz_registry_values.cpp - every registry value the library reads, of any
// type, size and content, terminated or not, with its key or the value
// missing and with a key open or a read failing on the way: through the
// load, a bring-up, the channel range, the size mask and a driver switch.
#include "tests/fuzz/fuzz_session.h"

#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"

#include <stdlib.h>

namespace {

// Builds a registry from the input, optionally arms one failing registry call, and then loads the
// library and queries it. The input supplies a key mask, a script byte, a fault position and one
// record for each table row. If the fault was reached, results are held only to sets of allowed
// codes and to range limits. Otherwise the driver connection, channel range and size mask are
// compared with predictions computed here from the same registry bytes.
struct ConfigValue {
    HKEY root;
    const char *path;
    const char *name;
};

// These indexes address both kValues and the values read from the input, so the order must match
// the table rows. The compression and bit count values are written to the registry, but no exact
// outcome is predicted from them.
enum ValueIndex {
    TV_CONTROL_DLL,
    CAPTURE_DESCRIPTION,
    COMPRESSION,
    BIT_COUNT,
    MAXIMUM_CHANNEL,
    MINIMUM_CHANNEL,
    DISPLAY_BIT_MASK,
    VALUE_COUNT
};
const ConfigValue kValues[VALUE_COUNT] = {
    {HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL"},
    {HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription"},
    {HKEY_LOCAL_MACHINE, host::kDriversKey, "biCompression"},
    {HKEY_LOCAL_MACHINE, host::kDriversKey, "biBitCount"},
    {HKEY_LOCAL_MACHINE, host::kDriversKey, "MaximumChannel"},
    {HKEY_LOCAL_MACHINE, host::kDriversKey, "MinimumChannel"},
    {HKEY_CLASSES_ROOT, host::kDisplayKey, "DisplayBitMask"},
};
// Bit i of the first input byte creates row i, so a key can exist without holding a value. The
// name is null because only root and path are used.
const ConfigValue kKeys[] = {
    {HKEY_LOCAL_MACHINE, host::kDriversKey, nullptr},
    {HKEY_LOCAL_MACHINE, host::kTvControlKey, nullptr},
    {HKEY_CLASSES_ROOT, host::kDisplayKey, nullptr},
};

// The buffers the values are read into, terminator included, as the
// configuration reference gives their size limits.
const size_t kTvControlDllBuffer = 100;
const size_t kDescriptionBuffer = 256;
const size_t kDisplayMaskBuffer = 4;
const size_t kChannelDataLimit = 4;
// capGetDriverDescriptionA is given this much room for a driver's name.
const size_t kDriverNameBuffer = 80;
// Larger than each buffer above, so oversized data is reachable for every value.
const size_t kLongestValue = 1024;

const DWORD kMaximumWithBoard = 99;
const DWORD kMaximumWithPlugin = 125;
const DWORD kMinimumDefault = 1;
const DWORD kDefaultDisplayMask = 7;
const DWORD kDefaultValidSize = 15;

const char *const kFaultCalls[] = {"RegOpenKeyExA", "RegQueryValueExA"};

struct Value {
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

// The text of a string value: its data up to the first zero byte.
std::string TextOf(const Value &value)
{
    std::string text;
    for (uint8_t byte : value.data) {
        // Data without a zero byte is taken whole, while bytes after the first zero are ignored:
        // 41 00 42 reads as "A".
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    return text;
}

// A REG_SZ value whose data and text fit a buffer of that size with the terminator.
bool ReadableString(const Value &value, size_t buffer)
{
    // Both size tests matter. With a buffer of 4, "7FF" without a terminator is 3 bytes and
    // readable, and so is "7FF" with one. Four digits without a terminator fit as data but leave
    // no room for the zero, so they are not.
    return value.present && value.type == REG_SZ && value.data.size() <= buffer && TextOf(value).size() < buffer;
}

bool EqualIgnoringAsciiCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, so the comparison does not depend on the locale and bytes above
        // 0x7F must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

DWORD ExpectedChannelLimit(const Value &value, DWORD fallback)
{
    // The type is deliberately not looked at: any value of up to 4 bytes counts as a number. A
    // present but empty value gives 0, not the fallback.
    if (!value.present || value.data.size() > kChannelDataLimit) return fallback;
    DWORD limit = 0;
    // Only the two low bytes count, lowest first. Data 2C 01 00 00 gives 0x012C = 300, and 70 11
    // 01 00 gives 0x1170 because the third byte is dropped.
    for (size_t i = 0; i < value.data.size() && i < 2; ++i) limit |= static_cast<DWORD>(value.data[i]) << (8 * i);
    return limit;
}

Value ReadValue(fuzz::Input &input)
{
    Value value;
    const uint8_t mode = input.Byte();
    value.present = (mode & 1) != 0;
    // An absent value uses up only its mode byte, so the next record starts right after it.
    if (!value.present) return value;
    // Bit 1 takes precedence over bit 2; with neither set, the type is any 32-bit number from the
    // input.
    value.type = (mode & 2) ? REG_SZ : (mode & 4) ? REG_DWORD : input.Dword();
    size_t size = (mode & 8) ? input.Word() % (kLongestValue + 1) : input.Byte();
    // The size is only a request. Near the end of the input fewer bytes come back, and the length
    // of the data is what later counts.
    value.data = input.Bytes(size);
    return value;
}

const std::initializer_list<DWORD> kInitResults = {0,
                                                   VERR_PREVIEW_AT_INIT,
                                                   VERR_NO_DRIVER_RESPONSE,
                                                   VERR_CAPTURE_WINDOW,
                                                   VERR_DRIVER_CONNECT,
                                                   VERR_GET_FORMAT,
                                                   VERR_SET_FORMAT,
                                                   VERR_BAD_SOURCE,
                                                   VERR_BOARD_NOT_OPEN,
                                                   VERR_BOARD_CALL,
                                                   VERR_PARENT_WINDOW,
                                                   TVERR_SOURCE};
// Unlike bring-up, a switch takes neither a source nor a parent window, so those two errors are
// not allowed, while VERR_NOT_TUNER_SOURCE is.
const std::initializer_list<DWORD> kDriverSwitchResults = {0,
                                                           VERR_PREVIEW_AT_INIT,
                                                           VERR_NO_DRIVER_RESPONSE,
                                                           VERR_CAPTURE_WINDOW,
                                                           VERR_DRIVER_CONNECT,
                                                           VERR_GET_FORMAT,
                                                           VERR_SET_FORMAT,
                                                           VERR_BOARD_NOT_OPEN,
                                                           VERR_BOARD_CALL,
                                                           TVERR_SOURCE,
                                                           VERR_NOT_TUNER_SOURCE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    fuzz::Session session;

    const uint8_t keys = input.Byte();
    const uint8_t script = input.Byte();
    const uint8_t faultSkip = input.Byte();
    const bool pluginNamed = (script & 1) != 0;
    const bool driverNamedAsConfigured = (script & 2) != 0;
    // The two script bits give 0 to 3, and 3 wraps to 0, so half of the patterns run without a
    // fault. Script 0x08 gives 2, which selects RegQueryValueExA.
    const int faultKind = ((script >> 2) & 3) % 3;  // 0: none, else kFaultCalls[faultKind - 1]
    Value values[VALUE_COUNT];
    for (Value &value : values) value = ReadValue(input);

    // The records are read before this replacement, so naming the plug-in does not shift the
    // meaning of later input bytes.
    if (pluginNamed) {
        const std::string name = ThePlugin().Install(PluginModel::Variant::Full);
        Value &dll = values[TV_CONTROL_DLL];
        dll.present = true;
        dll.type = REG_SZ;
        dll.data.assign(name.begin(), name.end());
        dll.data.push_back(0);
    }
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        if (keys & (1u << i)) host::CreateRegistryKey(kKeys[i].root, kKeys[i].path);
    for (int i = 0; i < VALUE_COUNT; ++i)
        if (values[i].present)
            host::SetRegistryValue(kValues[i].root, kValues[i].path, kValues[i].name, values[i].type,
                                   values[i].data.data(), static_cast<DWORD>(values[i].data.size()));
    const std::string description = TextOf(values[CAPTURE_DESCRIPTION]);
    // The slot takes the text even if the value is absent or has another type, so a matching name
    // alone does not predict a connection.
    if (driverNamedAsConfigured) TheCapture().slots[0].name = description;

    // Armed before the load so that the load's own registry reads can fail too. A fault byte of 18
    // gives a skip of 2, which lets two calls through and fails the third.
    if (faultKind != 0) host::FailCall(kFaultCalls[faultKind - 1], faultSkip % 16, 1);
    session.LoadLibrary();
    session.CheckNothingHeld("the load");
    session.OpenHostWindow();
    const DWORD init = session.lib.InitKeloVideo(session.hostWindow, 0, 0, 320, 240, VS_TUNER_CABLE, 0, 0, 5);
    fuzz::ExpectResult("InitKeloVideo", init, kInitResults);
    session.CheckNothingHeld("InitKeloVideo");
    // A fault that was armed but not reached leaves the exact predictions in force.
    const bool faulted = faultKind != 0 && host::CallCount(kFaultCalls[faultKind - 1]) > faultSkip % 16;
    host::ClearFaults();

    // This asks only whether a usable name is configured, not whether such a plug-in exists, so
    // arbitrary text also selects the plug-in defaults below.
    const bool configured = !faulted && ReadableString(values[TV_CONTROL_DLL], kTvControlDllBuffer) &&
                            !TextOf(values[TV_CONTROL_DLL]).empty();
    if (!faulted) {
        // The description connects the driver exactly when it is a readable,
        // non-empty string naming slot 0's driver (whose name the capture
        // library hands out cut to its buffer).
        const std::string slotName = TheCapture().slots[0].name;
        // A name of 79 characters still fits with its terminator; a longer one is cut and can no
        // longer equal the description.
        const bool nameFits = slotName.size() < kDriverNameBuffer;
        const bool connects = ReadableString(values[CAPTURE_DESCRIPTION], kDescriptionBuffer) && !description.empty() &&
                              nameFits && EqualIgnoringAsciiCase(description, slotName);
        // The test works both ways: an unexpected success is a finding just as an unexpected error
        // is.
        if (connects != (init == 0))
            fuzz::Fail("InitKeloVideo returned 0x%08X with description \"%.80s\" and driver \"%.80s\"",
                       static_cast<unsigned>(init), description.c_str(), slotName.c_str());
    }

    const DWORD maximum = session.lib.GetKeloMaxChannel();
    const DWORD minimum = session.lib.GetKeloMinChannel();
    session.CheckNothingHeld("the channel range");
    // This bound holds even after a fault, because a limit is either a small default or built from
    // two bytes.
    if (maximum > 0xFFFF || minimum > 0xFFFF) fuzz::Fail("channel range %u..%u", minimum, maximum);
    if (!faulted) {
        const DWORD expectedMaximum =
            ExpectedChannelLimit(values[MAXIMUM_CHANNEL], configured ? kMaximumWithPlugin : kMaximumWithBoard);
        const DWORD expectedMinimum = ExpectedChannelLimit(values[MINIMUM_CHANNEL], kMinimumDefault);
        if (maximum != expectedMaximum || minimum != expectedMinimum)
            fuzz::Fail("channel range %u..%u, expected %u..%u", minimum, maximum, expectedMinimum, expectedMaximum);
    }

    // The marker shows whether a failing query left the caller's mask alone.
    const DWORD untouched = 0xDEADBEEFu;
    DWORD mask = untouched;
    const DWORD sizes = session.lib.GetKeloVideoSizesBitmap(&mask);
    session.CheckNothingHeld("GetKeloVideoSizesBitmap");
    if (!faulted) {
        // A configured plug-in name decides the source of the mask before the board is considered.
        if (configured) {
            // Read as strtoul reads a hexadecimal text, modulo 2^32.
            const Value &text = values[DISPLAY_BIT_MASK];
            // A readable text without hexadecimal digits gives 0, not the default, and "-1" gives
            // 0xFFFFFFFF.
            const DWORD expected = ReadableString(text, kDisplayMaskBuffer)
                                       ? static_cast<DWORD>(strtoul(TextOf(text).c_str(), nullptr, 16))
                                       : kDefaultDisplayMask;
            if (sizes != 0 || mask != expected)
                fuzz::Fail("GetKeloVideoSizesBitmap: 0x%08X, mask 0x%X, expected 0x%X", sizes, mask, expected);
        } else if (TheBoard().IsOpen()) {
            if (sizes != 0 || mask != (TheBoard().videoSizes & kDefaultValidSize))
                fuzz::Fail("GetKeloVideoSizesBitmap from the board: 0x%08X, mask 0x%X", sizes, mask);
        } else if (sizes != VERR_BOARD_NOT_OPEN || mask != untouched) {
            fuzz::Fail("GetKeloVideoSizesBitmap with no board: 0x%08X, mask 0x%X", sizes, mask);
        }
    }

    // The switch is tried even if bring-up failed, so only membership in the result set is
    // required.
    fuzz::ExpectResult("SetKeloVideoDriver", session.lib.SetKeloVideoDriver(0), kDriverSwitchResults);
    session.CheckNothingHeld("SetKeloVideoDriver");
    session.End();
    return 0;
}
