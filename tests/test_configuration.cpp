// test_configuration.cpp - the capture-format overrides, the capture driver description and the number conversion.
#include "tests/fixture.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Pieces_t = std::vector<std::string>;

// The library traces the key name as a piece of its own, so each "Looking for" or "Found" line
// takes two entries in an expected list.
const char kKeySuffix[] = " (...\\Vendalore\\Drivers)\n";
// The form used when the key could not be opened. It differs from the one above only by the mark
// before the line end.
const char kNoKeySuffix[] = " (...\\Vendalore\\Drivers) !\n";

// The first piece also serves OverridePieces as its starting mark, so the wording here must match
// the trace exactly.
const Pieces_t kLookCompression = {"Looking for biCompression Format Registry Key", kKeySuffix};
const Pieces_t kFoundCompression = {"Found biCompression Format Registry Key", kKeySuffix};
// Follows each reason for not using the value: a missing key, an unreadable entry, a wrong type or
// unusable text.
const Pieces_t kCompressionDefault = {"   -- using default (no Compression Format", " specified to capt driver)!\n"};
const char kNoCompressionEntry[] = "No biCompression Format Entry!\n";
const char kBadCompressionEntry[] = "Bad biCompression Format Entry -- must be String!\n";
// Traced after the echo of a readable string that is neither "BI_RGB" nor exactly four characters
// long.
const char kNonFourcc[] = " Non-FOURCC Compression entry, also not BI_RGB!\n";

const Pieces_t kLookBitCount = {"Looking for biBitCount Registry Key", kKeySuffix};
const Pieces_t kFoundBitCount = {"Found biBitCount Registry Key", kKeySuffix};
const Pieces_t kBitCountDefault = {"   -- using default (no Compression Bit Count", " specified to capt driver)!\n"};
const char kNoBitCountEntry[] = "No biBitCount Entry!\n";
const char kBadBitCountEntry[] = "Bad biBitCount Entry -- must be String!\n";

// The first piece marks where DescriptionPieces and AfterDescription begin.
const Pieces_t kLookDescription = {"Looking for Capture Driver Description Registry Key", kKeySuffix};
const Pieces_t kFoundDescription = {"Found Capture Driver Description Registry Key", kKeySuffix};
const char kNoCaptureDriver[] = "   -- will not load a capture driver!\n";

// What follows the override reads in a bring-up: the plug-in loader's first line.
const char kPluginLoaderStart[] = "Looking for TV Control DLL Registry Key\n";

// The standard driver's format is marked so that "no override" is visible:
// its own compression and bit count come back unchanged.
const DWORD kDriverCompression = mmioFOURCC('D', 'R', 'V', '0');
// Unlike 16, 24, 32 and the other overrides in the tables that are expected to apply, except that
// the table never asks for 12 without knowing it: the Fits29 row also gives 12 and is told apart
// by its trace.
const WORD kDriverBitCount = 12;
// Marks "no override" in the compression table. Zero cannot do so, because BI_RGB is 0 and is a
// valid override. For the bit count, zero itself means none.
const DWORD kNoCompressionOverride = 0xFFFFFFFFu;

// Joins the parts in order, so that an expected trace can be put together from the named pieces
// above.
Pieces_t Concat(std::initializer_list<Pieces_t> parts)
{
    Pieces_t all;
    for (const Pieces_t &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Makes the terminator part of the stored length. "YUY2" becomes 5 bytes, while the plain string
// stores 4, and the tables cover both ways of writing a registry string.
std::string Terminated(const std::string &text) { return text + std::string(1, '\0'); }

// The pieces from the first one equal to `first` up to, not including, the
// first later one for which `isEnd` holds (or the end).
template <class IsEnd>
Pieces_t Slice(const Pieces_t &pieces, const std::string &first, IsEnd isEnd)
{
    Pieces_t::const_iterator begin = std::find(pieces.begin(), pieces.end(), first);
    // Returning here also protects the search below, which starts at begin + 1 and would otherwise
    // run past the end.
    if (begin == pieces.end()) return Pieces_t{};
    // Begins one piece after the first, so the starting piece is never tested as an end.
    Pieces_t::const_iterator end = std::find_if(begin + 1, pieces.end(), isEnd);
    return Pieces_t(begin, end);
}

// With a start position of 0, rfind can only match at the beginning and does not scan the rest of
// the text.
bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Provides a standard driver with a recognizable format, raw registry values, and views that cut
// one section out of the trace. The tests compare both the format given to the driver and the
// trace section, since either could be right while the other is wrong.
class Configuration : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        CaptureDriverSlot &slot = TheCapture().slots[0];
        BITMAPINFOHEADER header;
        // The format is stored as plain bytes, so the header is copied out, changed and copied
        // back instead of being accessed through a cast pointer. The rest of the stored format
        // stays as it was.
        std::memcpy(&header, slot.format.data(), sizeof(header));
        header.biCompression = kDriverCompression;
        header.biBitCount = kDriverBitCount;
        std::memcpy(slot.format.data(), &header, sizeof(header));
    }

    // Writes type, bytes and length exactly as given. A text helper could not store a missing
    // terminator, an embedded one or a type that does not fit the content.
    void SetDrivers(const char *name, DWORD type, const std::string &bytes)
    {
        host::SetRegistryValue(HKEY_LOCAL_MACHINE, host::kDriversKey, name, type, bytes.data(),
                               static_cast<DWORD>(bytes.size()));
    }

    // A full bring-up that reaches the capture format; returns the format the
    // driver was given last.
    BITMAPINFOHEADER BringUpAndGetFormat()
    {
        BITMAPINFOHEADER none;
        std::memset(&none, 0, sizeof(none));
        LoadLibrary();
        // Comes after LoadLibrary, so that only the trace of the bring-up is kept.
        host::ClearTrace();
        EXPECT_RESULT(BringUp(), 0u);
        EXPECT_FALSE(TheCapture().formatsReceived.empty()) << "no capture format was set";
        // The expectation above records a failure but does not stop the test, so an empty list
        // needs this zeroed header. Calling back() on it would be undefined.
        return TheCapture().formatsReceived.empty() ? none : TheCapture().formatsReceived.back();
    }

    // Covers both override reads, from the compression line up to the plug-in loader's first line.
    // It is empty when the bring-up did not read the overrides, which the short-path check relies
    // on.
    Pieces_t OverridePieces() const
    {
        return Slice(Pieces(), kLookCompression[0], [](const std::string &p) { return p == kPluginLoaderStart; });
    }

    // The section ends where the connection takes over, either at the first slot of the search or
    // at the refusal of an empty description.
    Pieces_t DescriptionPieces() const
    {
        return Slice(Pieces(), kLookDescription[0], [](const std::string &p) {
            return StartsWith(p, "Rivudazu: device'") || StartsWith(p, "RIVUDAZU: No valid Driver Description");
        });
    }

    // The piece that follows the description pieces ("" when none does).
    std::string AfterDescription() const
    {
        const Pieces_t all = Pieces();
        Pieces_t::const_iterator begin = std::find(all.begin(), all.end(), kLookDescription[0]);
        if (begin == all.end()) return std::string();
        // Adds the length of the section to its starting position. A section of 5 pieces that
        // starts at 10 is followed by piece 15, and the check below covers a trace that ends with
        // the section.
        const size_t next = static_cast<size_t>(begin - all.begin()) + DescriptionPieces().size();
        return next < all.size() ? all[next] : std::string();
    }
};

// ------------------------------------------------------------- biCompression

struct CompressionCase {
    const char *label;
    // When false the value is not written, though the key itself exists through
    // ConfigureCaptureDriver, so the "Found" lines are still expected.
    bool present;
    DWORD type;
    std::string bytes;
    DWORD expected;   // compressionOverride
    Pieces_t middle;  // the pieces between the Found lines and the bit count lines
};
void PrintTo(const CompressionCase &c, std::ostream *out) { *out << c.label; }

// The text is traced as a piece of its own, so it can be compared byte for byte even when it holds
// unprintable characters.
Pieces_t EchoCompression(const std::string &text) { return Pieces_t{"Compression Format: ", text, "\n"}; }
Pieces_t NonFourcc(const std::string &text)
{
    return Concat({EchoCompression(text), Pieces_t{kNonFourcc}, kCompressionDefault});
}
// Built when the program starts, from constants defined above it. Objects in one source file are
// initialized in the order of their definitions, so this must stay below kCompressionDefault.
const Pieces_t kCompressionUnreadable = Concat({Pieces_t{kNoCompressionEntry}, kCompressionDefault});
const Pieces_t kCompressionNotString = Concat({Pieces_t{kBadCompressionEntry}, kCompressionDefault});

class ConfigurationCompression : public Configuration, public ::testing::WithParamInterface<CompressionCase> {};

// The bit count is left unset in each row, so its part of the trace is fixed and only the
// compression part varies. A row without an override must leave the driver's own compression in
// place.
TEST_P(ConfigurationCompression, GivesTheOverrideAndItsTrace)
{
    const CompressionCase &c = GetParam();
    // Supplies the description. Without one the bring-up fails with VERR_DRIVER_CONNECT and never
    // reaches the capture format.
    ConfigureCaptureDriver();
    if (c.present) SetDrivers("biCompression", c.type, c.bytes);
    BITMAPINFOHEADER format = BringUpAndGetFormat();

    const Pieces_t expected = Concat({kLookCompression, kFoundCompression, c.middle, kLookBitCount, kFoundBitCount,
                                      Pieces_t{kNoBitCountEntry}, kBitCountDefault});
    EXPECT_EQ(OverridePieces(), expected);
    // Turns the marker into what the driver must receive: its own 'DRV0' when there is no
    // override, otherwise the override, which may be 0.
    const DWORD applied = c.expected == kNoCompressionOverride ? kDriverCompression : c.expected;
    EXPECT_EQ(format.biCompression, applied) << "got 0x" << std::hex << format.biCompression;
    EXPECT_EQ(format.biBitCount, kDriverBitCount) << "no bit count override";
    EXPECT_EQ(host::CountLiveObjects().registryKeys, 0);
}

// These lie on either side of the limit: 29 characters and a terminator make 30 bytes and are
// read, while 30 characters are not, even when stored without a terminator.
const std::string k29(29, 'c');
const std::string k30(30, 'c');

// Four characters become a number with the first one in the lowest byte: "YUY2" is 59 55 59 32 in
// hex and gives 0x32595559. E4 01 7F FF gives 0xFF7F01E4, so the characters must not be
// sign-extended. "BI_RGB" is matched with its case. Length counts up to the first terminator, so
// the six bytes of EmbeddedTerminator read as "YU". Size is judged before type: 30 binary bytes
// are "not a string", 31 are unreadable.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigurationCompression,
    ::testing::Values(
        CompressionCase{"BiRgb", true, REG_SZ, Terminated("BI_RGB"), 0, EchoCompression("BI_RGB")},
        CompressionCase{"BiRgbLowerCase", true, REG_SZ, Terminated("bi_rgb"), kNoCompressionOverride,
                        NonFourcc("bi_rgb")},
        CompressionCase{"FourCharacters", true, REG_SZ, Terminated("YUY2"), 0x32595559u, EchoCompression("YUY2")},
        CompressionCase{"FourCharactersNoTerminator", true, REG_SZ, "YUY2", 0x32595559u, EchoCompression("YUY2")},
        CompressionCase{"HighCharacters", true, REG_SZ, Terminated("\xE4\x01\x7F\xFF"), 0xFF7F01E4u,
                        EchoCompression("\xE4\x01\x7F\xFF")},
        CompressionCase{"FiveCharacters", true, REG_SZ, Terminated("YUY22"), kNoCompressionOverride,
                        NonFourcc("YUY22")},
        CompressionCase{"ThreeCharacters", true, REG_SZ, Terminated("YUY"), kNoCompressionOverride, NonFourcc("YUY")},
        CompressionCase{"Empty", true, REG_SZ, Terminated(""), kNoCompressionOverride, NonFourcc("")},
        CompressionCase{"EmbeddedTerminator", true, REG_SZ, std::string("YU\0Y2\0", 6), kNoCompressionOverride,
                        NonFourcc("YU")},
        CompressionCase{"Fits29", true, REG_SZ, Terminated(k29), kNoCompressionOverride, NonFourcc(k29)},
        CompressionCase{"Fits29NoTerminator", true, REG_SZ, k29, kNoCompressionOverride, NonFourcc(k29)},
        CompressionCase{"TooLong30", true, REG_SZ, Terminated(k30), kNoCompressionOverride, kCompressionUnreadable},
        CompressionCase{"TooLong30NoTerminator", true, REG_SZ, k30, kNoCompressionOverride, kCompressionUnreadable},
        CompressionCase{"Absent", false, REG_SZ, "", kNoCompressionOverride, kCompressionUnreadable},
        CompressionCase{"Number", true, REG_DWORD, std::string("YUY2", 4), kNoCompressionOverride,
                        kCompressionNotString},
        CompressionCase{"ExpandableString", true, REG_EXPAND_SZ, Terminated("YUY2"), kNoCompressionOverride,
                        kCompressionNotString},
        CompressionCase{"MultiString", true, REG_MULTI_SZ, Terminated(Terminated("YUY2")), kNoCompressionOverride,
                        kCompressionNotString},
        CompressionCase{"Binary", true, REG_BINARY, Terminated("YUY2"), kNoCompressionOverride, kCompressionNotString},
        CompressionCase{"Binary30", true, REG_BINARY, k30, kNoCompressionOverride, kCompressionNotString},
        CompressionCase{"Binary31", true, REG_BINARY, k30 + "c", kNoCompressionOverride, kCompressionUnreadable}),
    [](const ::testing::TestParamInfo<CompressionCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- biBitCount

struct BitCountCase {
    const char *label;
    DWORD type;
    std::string bytes;
    // Zero means no override. Other values keep all 32 bits here, although the format field takes
    // only the lower 16.
    DWORD expected;   // bitCountOverride
    Pieces_t middle;  // the pieces after the Found lines
};
void PrintTo(const BitCountCase &c, std::ostream *out) { *out << c.label; }

// The library shows the number as signed, so an override of 0xFFFFFFFF appears as "-1".
Pieces_t BitCountLine(const char *shown) { return Pieces_t{std::string("Compression Bit Count: ") + shown + "\n"}; }
// A result of zero is echoed first and then treated as no override, so both lines appear. Text
// without digits gives the same trace as an explicit "0".
Pieces_t BitCountZero() { return Concat({BitCountLine("0"), kBitCountDefault}); }
const Pieces_t kBitCountUnreadable = Concat({Pieces_t{kNoBitCountEntry}, kBitCountDefault});
const Pieces_t kBitCountNotString = Concat({Pieces_t{kBadBitCountEntry}, kBitCountDefault});

class ConfigurationBitCount : public Configuration, public ::testing::WithParamInterface<BitCountCase> {};

// The mirror of the compression test: compression is left unset, and the driver's own must come
// back unchanged beside the bit count under test.
TEST_P(ConfigurationBitCount, GivesTheOverrideAndItsTrace)
{
    const BitCountCase &c = GetParam();
    ConfigureCaptureDriver();
    SetDrivers("biBitCount", c.type, c.bytes);
    BITMAPINFOHEADER format = BringUpAndGetFormat();

    const Pieces_t expected = Concat({kLookCompression, kFoundCompression, Pieces_t{kNoCompressionEntry},
                                      kCompressionDefault, kLookBitCount, kFoundBitCount, c.middle});
    EXPECT_EQ(OverridePieces(), expected);
    // Only the low 16 bits fit in the header. The "-8" row gives 0xFFFFFFF8, so the driver
    // receives 0xFFF8, which is 65528.
    const WORD applied = c.expected == 0 ? kDriverBitCount : static_cast<WORD>(c.expected & 0xFFFFu);
    EXPECT_EQ(format.biBitCount, applied);
    EXPECT_EQ(format.biCompression, kDriverCompression) << "no compression override";
}

// The number is read like strtoul with base 10 and 32 bits: leading white space, at most one sign,
// then digits up to the first other character. Too large a value becomes 0xFFFFFFFF. A minus sign
// negates within 32 bits, so -4294967295 gives 1, but -4294967296 is already too large and stays
// 0xFFFFFFFF. Fits29 has 27 zeros and "12", which is 29 characters. One more zero makes it
// unreadable, not merely longer.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigurationBitCount,
    ::testing::Values(
        BitCountCase{"Sixteen", REG_SZ, Terminated("16"), 16, BitCountLine("16")},
        BitCountCase{"Zero", REG_SZ, Terminated("0"), 0, BitCountZero()},
        BitCountCase{"NoDigits", REG_SZ, Terminated("abc"), 0, BitCountZero()},
        BitCountCase{"Empty", REG_SZ, Terminated(""), 0, BitCountZero()},
        BitCountCase{"LeadingSpaceAndTrailingText", REG_SZ, Terminated(" 24bit"), 24, BitCountLine("24")},
        BitCountCase{"AllWhiteSpaceAndPlus", REG_SZ, Terminated(" \t\n\v\f\r+8"), 8, BitCountLine("8")},
        BitCountCase{"LeadingZeros", REG_SZ, Terminated("0032"), 32, BitCountLine("32")},
        BitCountCase{"HexPrefixIsNotDecimal", REG_SZ, Terminated("0x10"), 0, BitCountZero()},
        BitCountCase{"SignWithoutDigits", REG_SZ, Terminated("- 5"), 0, BitCountZero()},
        BitCountCase{"TwoSigns", REG_SZ, Terminated("+-5"), 0, BitCountZero()},
        BitCountCase{"Negative", REG_SZ, Terminated("-8"), 0xFFFFFFF8u, BitCountLine("-8")},
        BitCountCase{"MinusZero", REG_SZ, Terminated("-0"), 0, BitCountZero()},
        BitCountCase{"Largest", REG_SZ, Terminated("4294967295"), 0xFFFFFFFFu, BitCountLine("-1")},
        BitCountCase{"JustAboveLargest", REG_SZ, Terminated("4294967296"), 0xFFFFFFFFu, BitCountLine("-1")},
        BitCountCase{"FarAboveLargest", REG_SZ, Terminated("99999999999999999999"), 0xFFFFFFFFu, BitCountLine("-1")},
        BitCountCase{"NegativeLargest", REG_SZ, Terminated("-4294967295"), 1, BitCountLine("1")},
        BitCountCase{"NegativeOverflowSaturates", REG_SZ, Terminated("-4294967296"), 0xFFFFFFFFu, BitCountLine("-1")},
        BitCountCase{"NoTerminator", REG_SZ, "24", 24, BitCountLine("24")},
        BitCountCase{"Fits29", REG_SZ, Terminated(std::string(27, '0') + "12"), 12, BitCountLine("12")},
        BitCountCase{"TooLong30", REG_SZ, Terminated(std::string(28, '0') + "12"), 0, kBitCountUnreadable},
        BitCountCase{"Number", REG_DWORD, std::string("\x10\x00\x00\x00", 4), 0, kBitCountNotString},
        BitCountCase{"ExpandableString", REG_EXPAND_SZ, Terminated("16"), 0, kBitCountNotString}),
    [](const ::testing::TestParamInfo<BitCountCase> &info) { return std::string(info.param.label); });

// ------------------------------------------------------ both overrides, keys

TEST_F(Configuration, DriversKeyAbsent)
{
    LoadLibrary();
    host::ClearTrace();
    EXPECT_RESULT(BringUp(), VERR_DRIVER_CONNECT) << "no description configured";
    EXPECT_EQ(
        OverridePieces(),
        Concat({kLookCompression, Pieces_t{"No biCompression Format Registry Key", kNoKeySuffix}, kCompressionDefault,
                kLookBitCount, Pieces_t{"No biBitCount Registry Key", kNoKeySuffix}, kBitCountDefault}));
    EXPECT_EQ(DescriptionPieces(), Concat({kLookDescription, Pieces_t{"No Capture Driver Description Registry Key",
                                                                      kNoKeySuffix, kNoCaptureDriver}}));
    if (SimOnlyPart(kNoMisuses)) {
        EXPECT_EQ(host::Misuses(), std::vector<std::string>{}) << "a key that was never opened was closed";
    }
}

// Checks that one override does not disturb the other. Both default lines must be absent, and
// compression 0 must be applied as a real value although zero means "none" for the bit count.
TEST_F(Configuration, BothOverridesTogether)
{
    ConfigureCaptureDriver();
    SetDrivers("biCompression", REG_SZ, Terminated("BI_RGB"));
    SetDrivers("biBitCount", REG_SZ, Terminated("24"));
    BITMAPINFOHEADER format = BringUpAndGetFormat();
    EXPECT_EQ(OverridePieces(), Concat({kLookCompression, kFoundCompression, EchoCompression("BI_RGB"), kLookBitCount,
                                        kFoundBitCount, BitCountLine("24")}));
    EXPECT_EQ(format.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(format.biBitCount, 24);
}

TEST_F(Configuration, ValuesOfOtherKeysAreNotRead)
{
    // Plants usable values of the same names under the two other keys the library reads. If it
    // looked there, the description would let the bring-up succeed and the overrides would show in
    // the trace.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
        const char *path = root == HKEY_LOCAL_MACHINE ? host::kTvControlKey : host::kDisplayKey;
        host::SetRegistryString(root, path, "biCompression", "YUY2");
        host::SetRegistryString(root, path, "biBitCount", "8");
        host::SetRegistryString(root, path, "CaptureDescription", kTestDriverName);
    }
    // Creates the key without values, so that the trace reaches the "Entry" lines. With no key at
    // all the reads would already stop at the open.
    host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
    LoadLibrary();
    host::ClearTrace();
    EXPECT_RESULT(BringUp(), VERR_DRIVER_CONNECT);
    EXPECT_EQ(OverridePieces(), Concat({kLookCompression, kFoundCompression, kCompressionUnreadable, kLookBitCount,
                                        kFoundBitCount, kBitCountUnreadable}));
    EXPECT_EQ(DescriptionPieces(), Concat({kLookDescription, kFoundDescription,
                                           Pieces_t{"No Capture Driver Description Entry!\n", kNoCaptureDriver}}));
}

// The registry changes while the video is up. The old override must hold until DeInitKeloVideo,
// and only the next full bring-up may take the new one.
TEST_F(Configuration, OverridesAreReadAgainAtEveryFullBringUpOnly)
{
    ConfigureCaptureDriver();
    SetDrivers("biCompression", REG_SZ, Terminated("YUY2"));
    BITMAPINFOHEADER format = BringUpAndGetFormat();
    EXPECT_EQ(format.biCompression, 0x32595559u);

    // A second bring-up with the capture window present reads nothing.
    SetDrivers("biCompression", REG_SZ, Terminated("BI_RGB"));
    host::ClearTrace();
    EXPECT_RESULT(BringUp(), 0u);
    // An empty slice means the starting line was never traced, so the registry was not even looked
    // at.
    EXPECT_EQ(OverridePieces(), Pieces_t{}) << "read on the short path";
    EXPECT_RESULT(lib.SetKeloWindowSize(320, 240), 0u);
    // The registry already says "BI_RGB" at this point, so YUY2 here shows that the override read
    // first is still in force after a size change.
    EXPECT_EQ(TheCapture().formatsReceived.back().biCompression, 0x32595559u);

    // After teardown the next full bring-up takes the new value.
    lib.DeInitKeloVideo();
    host::ClearTrace();
    EXPECT_RESULT(BringUp(), 0u);
    EXPECT_EQ(TheCapture().formatsReceived.back().biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(OverridePieces(), Concat({kLookCompression, kFoundCompression, EchoCompression("BI_RGB"), kLookBitCount,
                                        kFoundBitCount, kBitCountUnreadable}));
}

TEST_F(Configuration, FailedReadsCountAsAbsentAndCloseTheKey)
{
    ConfigureCaptureDriver();
    SetDrivers("biCompression", REG_SZ, Terminated("YUY2"));
    SetDrivers("biBitCount", REG_SZ, Terminated("24"));
    struct Row {
        const char *call;
        int skip;
        Pieces_t expected;
    } rows[] = {
        {"RegOpenKeyExA", 0,
         Concat({kLookCompression, Pieces_t{"No biCompression Format Registry Key", kNoKeySuffix}, kCompressionDefault,
                 kLookBitCount, kFoundBitCount, BitCountLine("24")})},
        {"RegOpenKeyExA", 1,
         Concat({kLookCompression, kFoundCompression, EchoCompression("YUY2"), kLookBitCount,
                 Pieces_t{"No biBitCount Registry Key", kNoKeySuffix}, kBitCountDefault})},
        {"RegQueryValueExA", 0,
         Concat({kLookCompression, kFoundCompression, kCompressionUnreadable, kLookBitCount, kFoundBitCount,
                 BitCountLine("24")})},
        {"RegQueryValueExA", 1,
         Concat({kLookCompression, kFoundCompression, EchoCompression("YUY2"), kLookBitCount, kFoundBitCount,
                 kBitCountUnreadable})},
    };
    LoadLibrary();
    for (const Row &row : rows) {
        host::ClearTrace();
        host::FailCall(row.call, row.skip);
        EXPECT_RESULT(BringUp(), 0u) << row.call << " skip " << row.skip;
        host::ClearFaults();
        EXPECT_EQ(OverridePieces(), row.expected) << row.call << " skip " << row.skip;
        EXPECT_EQ(host::CountLiveObjects().registryKeys, 0) << row.call << " skip " << row.skip;
        lib.DeInitKeloVideo();
    }
}

// Every value the library reads is in place, and a whole session of load,
// bring-up, the per-call readers and teardown writes none of it back.
TEST_F(Configuration, IsReadNeverWritten)
{
    ConfigureCaptureDriver();
    SetDrivers("biCompression", REG_SZ, Terminated("YUY2"));
    SetDrivers("biBitCount", REG_SZ, Terminated("24"));
    host::SetRegistryDword(HKEY_LOCAL_MACHINE, host::kDriversKey, "MaximumChannel", 80);
    host::SetRegistryDword(HKEY_LOCAL_MACHINE, host::kDriversKey, "MinimumChannel", 2);
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", "no_such_tv.dll");
    host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, "DisplayBitMask", "1f");
    const char *const writes[] = {"RegCreateKeyExA", "RegSetValueExA", "RegDeleteValueA",
                                  "RegDeleteKeyA",   "RegDeleteTreeA", "WritePrivateProfileStringA"};
    std::vector<int> before;
    for (const char *call : writes) before.push_back(host::CallCount(call));

    LoadLibrary();
    EXPECT_RESULT(BringUp(), 0u);
    EXPECT_EQ(lib.GetKeloMaxChannel(), 80u);
    EXPECT_EQ(lib.GetKeloMinChannel(), 2u);
    DWORD sizes = 0;
    EXPECT_RESULT(lib.GetKeloVideoSizesBitmap(&sizes), 0u);
    EXPECT_EQ(sizes, 0x1Fu);
    lib.DeInitKeloVideo();

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(host::CallCount(writes[i]), before[i]) << writes[i] << " called by the library";
    EXPECT_EQ(host::CountLiveObjects().registryKeys, 0);
}

// ------------------------------------------------------- CaptureDescription

struct DescriptionCase {
    const char *label;
    bool present;
    DWORD type;
    std::string bytes;
    // The result of the whole bring-up. It can be VERR_DRIVER_CONNECT for a description that was
    // read correctly but matches no driver.
    RIVUDAZU_RESULT result;  // of the bring-up
    Pieces_t middle;         // the pieces after the Found lines
    bool searched;           // a description came back: the driver search ran
};
void PrintTo(const DescriptionCase &c, std::ostream *out) { *out << c.label; }

// What the connection traces next: the search's first slot, or the refusal of
// an empty description (what an unreadable value must leave behind).
const char kSearchStart[] = "Rivudazu: device'";
// Only the first of the two pieces of this message, because AfterDescription returns a single
// piece.
const char kNoValidDescription[] = "RIVUDAZU: No valid Driver Description found in Registry -- ";

// Traced for any string that was read, even an empty one. The refusal of an empty description
// comes later, from the connection.
Pieces_t EchoDescription(const std::string &text) { return Pieces_t{"Capture Driver Description = ", text, "\n"}; }
const Pieces_t kDescriptionUnreadable = {"No Capture Driver Description Entry!\n", kNoCaptureDriver};
const Pieces_t kDescriptionNotString = {"Bad Capture Driver Description Entry Format -- ", "must be String!\n",
                                        kNoCaptureDriver};

class ConfigurationDescription : public Configuration, public ::testing::WithParamInterface<DescriptionCase> {};

// Follows the description from the registry to its use. The piece after the section tells whether
// the search began, which the result alone cannot show, since a failed search and a missing
// description give the same code.
TEST_P(ConfigurationDescription, IsReadForTheConnection)
{
    const DescriptionCase &c = GetParam();
    if (c.present)
        SetDrivers("CaptureDescription", c.type, c.bytes);
    else
        host::CreateRegistryKey(HKEY_LOCAL_MACHINE, host::kDriversKey);
    LoadLibrary();
    host::ClearTrace();
    const RIVUDAZU_RESULT result = BringUp();
    EXPECT_RESULT(result, c.result) << "got 0x" << std::hex << result;
    EXPECT_EQ(DescriptionPieces(), Concat({kLookDescription, kFoundDescription, c.middle}));
    // Taken after the section was compared, because its position is worked out from the length of
    // that section.
    const std::string next = AfterDescription();
    if (c.searched)
        EXPECT_TRUE(StartsWith(next, kSearchStart)) << "next piece: " << next;
    else
        EXPECT_EQ(next, kNoValidDescription) << "the description buffer was not left empty";
    EXPECT_EQ(host::CountLiveObjects().registryKeys, 0);
}

// The limit for the description is 255 characters and a terminator. A value of 256 characters is
// unreadable, with or without one.
const std::string k255(255, 'n');
const std::string k256(256, 'n');

// Fits255 is read and searched for but names no driver, so it shares its result with the
// unreadable rows and differs only in searched. The type rows store the name of the real driver,
// so they would connect if the type were ignored.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigurationDescription,
    ::testing::Values(
        DescriptionCase{"TheDriversName", true, REG_SZ, Terminated(CaptureModel::kStandardDriverName), 0,
                        EchoDescription(CaptureModel::kStandardDriverName), true},
        DescriptionCase{"NoTerminator", true, REG_SZ, CaptureModel::kStandardDriverName, 0,
                        EchoDescription(CaptureModel::kStandardDriverName), true},
        DescriptionCase{"Empty", true, REG_SZ, Terminated(""), VERR_DRIVER_CONNECT, EchoDescription(""), false},
        DescriptionCase{"Fits255", true, REG_SZ, Terminated(k255), VERR_DRIVER_CONNECT, EchoDescription(k255), true},
        DescriptionCase{"TooLong256", true, REG_SZ, Terminated(k256), VERR_DRIVER_CONNECT, kDescriptionUnreadable,
                        false},
        DescriptionCase{"TooLong256NoTerminator", true, REG_SZ, k256, VERR_DRIVER_CONNECT, kDescriptionUnreadable,
                        false},
        DescriptionCase{"Absent", false, REG_SZ, "", VERR_DRIVER_CONNECT, kDescriptionUnreadable, false},
        DescriptionCase{"Number", true, REG_DWORD, std::string("NAME", 4), VERR_DRIVER_CONNECT, kDescriptionNotString,
                        false},
        DescriptionCase{"ExpandableString", true, REG_EXPAND_SZ, Terminated(CaptureModel::kStandardDriverName),
                        VERR_DRIVER_CONNECT, kDescriptionNotString, false},
        DescriptionCase{"Binary", true, REG_BINARY, Terminated(CaptureModel::kStandardDriverName), VERR_DRIVER_CONNECT,
                        kDescriptionNotString, false}),
    [](const ::testing::TestParamInfo<DescriptionCase> &info) { return std::string(info.param.label); });

// ------------------------------------------------------ hexadecimal numbers

struct HexCase {
    const char *text;
    DWORD expected;
};

// Derives from HostTest directly, since the value is read through a library call and needs neither
// a bring-up nor the marked driver format.
class ConfigurationHex : public HostTest, public ::testing::WithParamInterface<HexCase> {};

// "DisplayBitMask" (at most 3 characters) is the hexadecimal reader, answered
// while a plug-in is named at load.
TEST_P(ConfigurationHex, DisplayBitMaskIsHexadecimal)
{
    // Both values must be in place before LoadLibrary. The plug-in itself need not exist, as its
    // name alone is enough for the bitmap to be answered.
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", "no_such_tv.dll");
    host::SetRegistryString(HKEY_CLASSES_ROOT, host::kDisplayKey, "DisplayBitMask", GetParam().text);
    LoadLibrary();
    // Starts from a value that no row expects. Several rows expect 0, and a call that wrote
    // nothing would pass them if this began at 0.
    DWORD sizes = 0xDEADBEEFu;
    EXPECT_RESULT(lib.GetKeloVideoSizesBitmap(&sizes), 0u);
    EXPECT_EQ(sizes, GetParam().expected) << "\"" << GetParam().text << "\" gave 0x" << std::hex << sizes;
}

// Either case of letter works, and a "0x" or "0X" prefix is optional. Leading white space and one
// sign are accepted, with "-1" wrapping to 0xFFFFFFFF. Text without a usable digit gives 0 and
// still reports success, so "zz", "0x", "0xg" and the empty string cannot be told from "0".
INSTANTIATE_TEST_SUITE_P(Values, ConfigurationHex,
                         ::testing::Values(HexCase{"1f", 0x1Fu}, HexCase{"1F", 0x1Fu}, HexCase{"0x7", 7u},
                                           HexCase{"0X7", 7u}, HexCase{"fff", 0xFFFu}, HexCase{"0", 0u},
                                           HexCase{"zz", 0u}, HexCase{"0x", 0u}, HexCase{"0xg", 0u},
                                           HexCase{" a", 0xAu}, HexCase{"-1", 0xFFFFFFFFu}, HexCase{"+c", 0xCu},
                                           HexCase{"", 0u}));

}  // namespace
