// fuzz_capture_format.cpp - the capture format block the capture driver hands
// back: any reported size, any content, a read or a write refused, with and
// without the registry's format overrides, through the bring-up and then
// SetKeloWindowSize and SetKeloWindowPos at any size.
#include "tests/fuzz/fuzz_session.h"

#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

const size_t kHeaderSize = sizeof(BITMAPINFOHEADER);
const size_t kLongestContent = 2048;
const size_t kLongestOverrideText = 40;
// The registry buffer of a format override holds this many characters.
const size_t kOverrideTextLimit = 29;
const int kMostCalls = 8;
// Sizes the driver reports that the platform gives a block for: far more
// than any format needs (larger ones only slow the run down); and from this
// one up, more than a 32-bit process has, so the platform refuses the block.
const DWORD kLargestGivenBlock = 1u << 16;
const DWORD kFirstRefusedBlock = 0x80000000u;
const LONG kPluginMaxWidth = 640;
const LONG kPluginMaxHeight = 480;

enum Flags : uint8_t {
    PLUGIN_LOADED = 1,
    READ_REFUSED = 2,
    WRITE_REFUSED = 4,
    ALLOC_FAILS = 8,
    LOCK_FAILS = 16,
    COMPRESSION_SET = 32,
    BIT_COUNT_SET = 64,
};

// The override a "biCompression" text asks for, or none.
bool CompressionOverride(const std::string &text, DWORD *value)
{
    if (text.size() > kOverrideTextLimit) return false;
    if (text == "BI_RGB") {
        *value = BI_RGB;
        return true;
    }
    if (text.size() != 4) return false;
    *value = 0;
    for (int i = 3; i >= 0; --i) *value = (*value << 8) | static_cast<uint8_t>(text[i]);
    // The code 0xFFFFFFFF is also the value that stands for no override: a
    // text that packs to it (four 0xFF bytes) overrides nothing.
    return *value != 0xFFFFFFFFu;
}

// "biBitCount" read as strtoul reads an unsigned decimal, in 32 bits: past
// 4294967295 it is 4294967295, a minus sign negates modulo 2^32; 0 is none.
DWORD BitCountOverride(const std::string &text)
{
    if (text.size() > kOverrideTextLimit) return 0;
    const char *p = text.c_str();
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!isdigit(static_cast<unsigned char>(*p))) return 0;
    errno = 0;
    const unsigned long long magnitude = strtoull(p, nullptr, 10);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    const DWORD value = static_cast<DWORD>(magnitude);
    return negative ? 0u - value : value;
}

// height x width x bits / 8 truncated toward zero, in 32 bits.
DWORD ImageSize(LONG width, LONG height, WORD bits)
{
    const __int128 bytes = static_cast<__int128>(width) * height * bits / 8;
    return static_cast<DWORD>(static_cast<unsigned __int128>(bytes));
}

template <class Field>
void Put(std::vector<uint8_t> &block, size_t offset, Field value)
{
    memcpy(block.data() + offset, &value, sizeof value);
}

struct Overrides {
    bool compression = false;
    DWORD compressionValue = 0;
    DWORD bitCount = 0;  // 0: none
};

// What the driver holds before one format step, and what the step must do.
class FormatStep {
public:
    FormatStep(const Overrides &overrides, bool plugin) : overrides_(overrides), plugin_(plugin)
    {
        const int index = TheCapture().ConnectedIndex();
        slot_ = TheCapture().slots[index < 0 ? 0 : index];
        setsBefore_ = TheCapture().formatBlocksReceived.size();
    }

    void Check(const char *call, DWORD result, LONG width, LONG height, bool platformRefused) const
    {
        fuzz::ExpectResult(call, result, {0, VERR_GET_FORMAT, VERR_SET_FORMAT});
        const DWORD reported = slot_.formatSizeZero       ? 0
                               : slot_.formatSizeOverride ? slot_.formatSizeOverride
                                                          : slot_.format.size();
        // The driver answers a read with the number of bytes it copied: none
        // (an empty format) is a refusal too.
        const bool readable =
            reported >= kHeaderSize && !slot_.getFormatFails && !slot_.format.empty() && !platformRefused;
        const auto &sets = TheCapture().formatBlocksReceived;
        if (!readable) {
            if (result != VERR_GET_FORMAT || sets.size() != setsBefore_)
                fuzz::Fail("%s: a %u-byte format%s gave 0x%08X and %zu write(s)", call, reported,
                           slot_.getFormatFails ? " that cannot be read" : "", result, sets.size() - setsBefore_);
            return;
        }
        if (sets.size() != setsBefore_ + 1) fuzz::Fail("%s: %zu format write(s)", call, sets.size() - setsBefore_);
        const DWORD expectedResult = slot_.setFormatRefused ? VERR_SET_FORMAT : 0;
        if (result != expectedResult) fuzz::Fail("%s returned 0x%08X, expected 0x%08X", call, result, expectedResult);

        // The driver's block comes back as it was read, with only the size,
        // compression, bit count and image size fields changed.
        std::vector<uint8_t> expected(slot_.format.begin(), slot_.format.end());
        expected.resize(reported, 0);
        BITMAPINFOHEADER old;
        memcpy(&old, expected.data(), kHeaderSize);
        const LONG formatWidth = plugin_ && width > kPluginMaxWidth ? kPluginMaxWidth : width;
        const LONG formatHeight = plugin_ && height > kPluginMaxHeight ? kPluginMaxHeight : height;
        const DWORD compression = overrides_.compression ? overrides_.compressionValue : old.biCompression;
        const WORD bits = overrides_.bitCount ? static_cast<WORD>(overrides_.bitCount & 0xFFFF) : old.biBitCount;
        Put(expected, offsetof(BITMAPINFOHEADER, biWidth), formatWidth);
        Put(expected, offsetof(BITMAPINFOHEADER, biHeight), formatHeight);
        Put(expected, offsetof(BITMAPINFOHEADER, biBitCount), bits);
        Put(expected, offsetof(BITMAPINFOHEADER, biCompression), compression);
        Put(expected, offsetof(BITMAPINFOHEADER, biSizeImage), ImageSize(formatWidth, formatHeight, bits));
        const std::vector<BYTE> &got = sets.back();
        if (got.size() != expected.size() || memcmp(got.data(), expected.data(), got.size()) != 0) {
            size_t at = 0;
            while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
            fuzz::Fail("%s(%d, %d): the driver got a %zu-byte format differing at byte %zu from the expected %zu bytes",
                       call, width, height, got.size(), at, expected.size());
        }
    }

private:
    Overrides overrides_;
    bool plugin_;
    CaptureDriverSlot slot_;
    size_t setsBefore_ = 0;
};

// The reported size: the content's own, or any other.
void ScriptSize(fuzz::Input &input, CaptureDriverSlot &slot, bool *platformRefuses)
{
    const uint8_t mode = input.Byte();
    DWORD size = static_cast<DWORD>(slot.format.size());
    switch (mode % 5) {
    case 1:
        size = input.Byte();
        break;
    case 2:
        size = input.Word();
        break;
    case 3:
        size = input.Dword() % (kLargestGivenBlock + 1);
        break;
    case 4:
        size = input.Dword() | kFirstRefusedBlock;
        break;
    default:
        break;
    }
    slot.formatSizeZero = size == 0;
    slot.formatSizeOverride = size;
    *platformRefuses = size >= kFirstRefusedBlock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    fuzz::Session session;

    const uint8_t flags = input.Byte();
    const int faultStep = input.Byte() % 4;
    CaptureDriverSlot &slot = TheCapture().slots[0];
    slot.format = input.Bytes(input.Word() % (kLongestContent + 1));
    bool platformRefuses = false;
    ScriptSize(input, slot, &platformRefuses);
    slot.getFormatFails = (flags & READ_REFUSED) != 0;
    slot.setFormatRefused = (flags & WRITE_REFUSED) != 0;
    const LONG width = static_cast<LONG>(input.Dword());
    const LONG height = static_cast<LONG>(input.Dword());

    Overrides overrides;
    if (flags & COMPRESSION_SET) {
        const std::string text = input.Text(kLongestOverrideText);
        host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "biCompression", text);
        overrides.compression = CompressionOverride(text, &overrides.compressionValue);
    }
    if (flags & BIT_COUNT_SET) {
        const std::string text = input.Text(kLongestOverrideText);
        host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "biBitCount", text);
        overrides.bitCount = BitCountOverride(text);
    }
    const bool plugin = (flags & PLUGIN_LOADED) != 0;
    if (plugin) {
        const std::string name = ThePlugin().Install(PluginModel::Variant::Full);
        host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", name);
    }
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription",
                            CaptureModel::kStandardDriverName);

    session.LoadLibrary();
    session.OpenHostWindow();
    // A block too large for the machine is refused at every step; an
    // allocation or lock failure hits one step, the bring-up's (0) or a later one.
    if (platformRefuses) host::FailCall("GlobalAlloc", 0, -1);
    const auto injectAt = [&](int step) {
        if (step != faultStep) return false;
        if (flags & ALLOC_FAILS) host::FailCall("GlobalAlloc", 0, 1);
        if (flags & LOCK_FAILS) host::FailCall("GlobalLock", 0, 1);
        return (flags & (ALLOC_FAILS | LOCK_FAILS)) != 0;
    };
    {
        const bool refused = injectAt(0) || platformRefuses;
        FormatStep step(overrides, plugin);
        const DWORD init = session.lib.InitKeloVideo(session.hostWindow, 0, 0, width, height, VS_TUNER_CABLE, 0, 0, 0);
        session.CheckNothingHeld("InitKeloVideo");
        if (!session.lib.GetKeloCaptureWindow()) fuzz::Fail("no capture window after InitKeloVideo");
        step.Check("InitKeloVideo", init, width, height, refused);
        host::ClearFaults();
        if (platformRefuses) host::FailCall("GlobalAlloc", 0, -1);
    }

    for (int call = 1; call <= kMostCalls && !input.Empty(); ++call) {
        const uint8_t op = input.Byte();
        if (op & 2) slot.setFormatRefused = !slot.setFormatRefused;
        if (op & 4) slot.getFormatFails = !slot.getFormatFails;
        const LONG w = static_cast<LONG>(input.Dword());
        const LONG h = static_cast<LONG>(input.Dword());
        const bool refused = injectAt(call) || platformRefuses;
        FormatStep step(overrides, plugin);
        DWORD result;
        const char *name;
        if (op & 1) {
            name = "SetKeloWindowPos";
            result =
                session.lib.SetKeloWindowPos(static_cast<LONG>(input.Dword()), static_cast<LONG>(input.Dword()), w, h);
        } else {
            name = "SetKeloWindowSize";
            result = session.lib.SetKeloWindowSize(w, h);
        }
        session.CheckNothingHeld(name);
        step.Check(name, result, w, h, refused);
        host::ClearFaults();
        if (platformRefuses) host::FailCall("GlobalAlloc", 0, -1);
    }
    session.End();
    return 0;
}
