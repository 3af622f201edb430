// test_sim_system.cpp - the simulated Windows' system calls: registry, profile files, debug
// output, formatted text, memory blocks, modules, device files, capture library, faults.
#include "sim/tests/text_lines.h"
#include "common/proc_cast.h"
#include <sim_control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SimSystem : public ::testing::Test {
protected:
    void SetUp() override { sim::Reset(); }
    void TearDown() override
    {
        if (!misusesExpected) {
            EXPECT_TRUE(sim::Misuses().empty()) << Joined(sim::Misuses());
        }
        sim::Reset();
    }

    // Expects exactly one misuse, containing part; clears nothing.
    void ExpectOneMisuse(const std::string &part)
    {
        misusesExpected = true;
        std::vector<std::string> misuses = sim::Misuses();
        EXPECT_EQ(misuses.size(), 1u) << Joined(misuses);
        EXPECT_TRUE(AnyContains(misuses, part)) << "wanted \"" << part << "\" in " << Joined(misuses);
    }

    bool misusesExpected = false;
};

// ------------------------------------------------------------------ registry

void SetValue(HKEY root, const char *path, const char *name, DWORD type, const void *data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

const char *const kDrivers = "SOFTWARE\\Orvak\\Vendalore\\Drivers";

struct QueryCase {
    const char *what;
    DWORD type;
    std::vector<BYTE> stored;
    DWORD bufferSize;  // 0xFFFFFFFF: data pointer null (size only)
    LSTATUS status;
    DWORD sizeAfter;
    bool contentsMatch;  // buffer holds the stored bytes (success only)
};

TEST_F(SimSystem, RegQueryValueReportsTypeAndSizeAndKeepsDataExact)
{
    const std::vector<BYTE> abcz = {'a', 'b', 'c', 0};
    const std::vector<BYTE> abc = {'a', 'b', 'c'};
    const std::vector<BYTE> dword = {0x78, 0x56, 0x34, 0x12};
    const std::vector<BYTE> multi = {'a', 0, 'b', 0, 0};
    const QueryCase cases[] = {
        {"string that fits exactly", REG_SZ, abcz, 4, ERROR_SUCCESS, 4, true},
        {"string in a larger buffer", REG_SZ, abcz, 30, ERROR_SUCCESS, 4, true},
        {"string one byte short", REG_SZ, abcz, 3, ERROR_MORE_DATA, 4, false},
        {"string, size only", REG_SZ, abcz, 0xFFFFFFFF, ERROR_SUCCESS, 4, false},
        {"string stored without terminator", REG_SZ, abc, 30, ERROR_SUCCESS, 3, true},
        {"expandable string", REG_EXPAND_SZ, abcz, 30, ERROR_SUCCESS, 4, true},
        {"multi string", REG_MULTI_SZ, multi, 30, ERROR_SUCCESS, 5, true},
        {"dword", REG_DWORD, dword, 4, ERROR_SUCCESS, 4, true},
        {"dword into 2 bytes", REG_DWORD, dword, 2, ERROR_MORE_DATA, 4, false},
        {"binary of 3 bytes", REG_BINARY, abc, 4, ERROR_SUCCESS, 3, true},
        {"empty binary", REG_BINARY, {}, 4, ERROR_SUCCESS, 0, true},
        {"zero-size buffer", REG_SZ, abcz, 0, ERROR_MORE_DATA, 4, false},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        SetValue(HKEY_LOCAL_MACHINE, kDrivers, "Value", c.type, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        std::vector<BYTE> buffer(64, 0xEE);
        DWORD type = 0xDEAD;
        DWORD size = c.bufferSize == 0xFFFFFFFF ? 0 : c.bufferSize;
        LSTATUS status =
            RegQueryValueExA(key, "Value", nullptr, &type, c.bufferSize == 0xFFFFFFFF ? nullptr : buffer.data(), &size);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(type, c.type) << "the type is reported also when the data does not fit";
        EXPECT_EQ(size, c.sizeAfter);
        if (c.contentsMatch) {
            EXPECT_TRUE(std::equal(c.stored.begin(), c.stored.end(), buffer.begin()));
            EXPECT_EQ(buffer[c.stored.size()], 0xEE) << "nothing written past the stored data";
        }
        if (c.status == ERROR_MORE_DATA) {
            EXPECT_EQ(buffer[c.bufferSize], 0xEE) << "nothing written past the buffer";
        }
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
}

TEST_F(SimSystem, RegQueryOfAbsentValueLeavesTypeSizeAndBufferAlone)
{
    SetValue(HKEY_LOCAL_MACHINE, kDrivers, "Other", REG_SZ, "x", 2);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    char buffer[8] = "keepme";
    DWORD type = 0xDEAD, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "CaptureDescription", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(type, 0xDEADu);
    EXPECT_EQ(size, sizeof buffer);
    EXPECT_STREQ(buffer, "keepme");
    RegCloseKey(key);
}

TEST_F(SimSystem, RegistryPathsAndNamesIgnoreCaseAndRootsAreSeparate)
{
    SetValue(HKEY_LOCAL_MACHINE, kDrivers, "MaximumChannel", REG_DWORD, "\x7d\0\0\0", 4);
    SetValue(HKEY_CLASSES_ROOT, "Vendalore.Display", "DisplayBitMask", REG_SZ, "1f", 3);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\ORVAK\\vendalore\\DRIVERS", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "maximumchannel", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 125u);
    RegCloseKey(key);

    struct {
        HKEY root;
        const char *path;
        LSTATUS expected;
    } opens[] = {
        {HKEY_CLASSES_ROOT, "VENDALORE.DISPLAY", ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "Vendalore.Display", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, kDrivers, ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TVControl", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Orvak", ERROR_FILE_NOT_FOUND},
    };
    for (const auto &open : opens) {
        SCOPED_TRACE(open.path);
        HKEY opened = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExA(open.root, open.path, 0, KEY_QUERY_VALUE, &opened), open.expected);
        if (open.expected == ERROR_SUCCESS) {
            RegCloseKey(opened);
        } else {
            EXPECT_EQ(opened, nullptr);
        }
    }
    EXPECT_EQ(sim::Live().registryKeys, 0);
}

TEST_F(SimSystem, RegistryHonoursTheAccessAKeyWasOpenedWith)
{
    SetValue(HKEY_LOCAL_MACHINE, kDrivers, "biBitCount", REG_SZ, "16", 3);
    HKEY reader = nullptr, writer = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    char text[8];
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(reader, "biBitCount", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(reader, "biBitCount", 0, REG_SZ, reinterpret_cast<const BYTE *>("8"), 2),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "biBitCount"), ERROR_ACCESS_DENIED);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(writer, "biBitCount", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExA(writer, "biBitCount", 0, REG_SZ, reinterpret_cast<const BYTE *>("8"), 2), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(writer, "biBitCount"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(writer, "biBitCount"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sim::Live().registryKeys, 2);
    RegCloseKey(reader);
    RegCloseKey(writer);
    EXPECT_EQ(sim::Live().registryKeys, 0);
}

TEST_F(SimSystem, RegistryKeyClosedTwiceOrUsedAfterCloseIsAMisuse)
{
    SetValue(HKEY_LOCAL_MACHINE, kDrivers, "v", REG_SZ, "x", 2);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(sim::Live().registryKeys, 1);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    ExpectOneMisuse("closed twice");
    sim::Reset();
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    ExpectOneMisuse("used after RegCloseKey");
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "closing a predefined root does nothing";
}

TEST_F(SimSystem, RegistryDeletesKeysAndTrees)
{
    SetValue(HKEY_LOCAL_MACHINE, kDrivers, "v", REG_SZ, "x", 2);
    SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TVControl", "TVControlDLL", REG_SZ, "p.dll", 6);
    HKEY open = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &open), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak"), ERROR_ACCESS_DENIED) << "has subkeys";
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\orvak\\vendalore\\tvcontrol"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\Vendalore\\TVControl"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak"), ERROR_SUCCESS);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &again), ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(open, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_QUERY_VALUE, &again), ERROR_SUCCESS);
    RegCloseKey(again);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(again);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);
    sim::Reset();
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &again), ERROR_FILE_NOT_FOUND)
        << "Reset empties the registry";
}

// ------------------------------------------------------------ profile files

TEST_F(SimSystem, ProfileIntReadsTheLeadingDecimalNumber)
{
    struct {
        const char *value;
        INT fallback;
        UINT expected;
    } cases[] = {
        {nullptr, 7, 7},  // key absent: the default
        {"", 7, 7},       // empty value: the default
        {"1", 0, 1},
        {"255", 0, 255},
        {"  42", 0, 42},
        {"\t9", 0, 9},
        {"12abc", 0, 12},
        {"+3", 0, 3},
        {"abc", 7, 0},   // not a number: 0, not the default
        {"-5", 7, 0},    // negative: 0
        {"0x10", 7, 0},  // decimal only: the leading 0
        {"4294967295", 0, 4294967295u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        sim::Reset();
        WritePrivateProfileStringA("Other", "dddebug", "99", "SYSTEM.INI");
        if (c.value) WritePrivateProfileStringA("ReruZuv", "dddebug", c.value, "SYSTEM.INI");
        EXPECT_EQ(GetPrivateProfileIntA("ReruZuv", "dddebug", c.fallback, "SYSTEM.INI"), c.expected);
    }
}

TEST_F(SimSystem, ProfileNamesIgnoreCaseAndAMissingFileIsEmpty)
{
    EXPECT_EQ(GetPrivateProfileIntA("ReruZuv", "dddebug", 0, "SYSTEM.INI"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Reruzuv", "ValidSize", 15, "SYSTEM.INI"), 15u) << "missing file: the default";
    ASSERT_TRUE(WritePrivateProfileStringA("ReruZuv", "ValidSize", "3", "SYSTEM.INI"));
    EXPECT_EQ(GetPrivateProfileIntA("Reruzuv", "VALIDSIZE", 15, "system.ini"), 3u);
    EXPECT_EQ(GetPrivateProfileIntA("RERUZUV", "validsize", 15, "C:\\WINDOWS\\SYSTEM.INI"), 3u);
    EXPECT_EQ(GetPrivateProfileIntA("Reruzuv", "ValidSize", 15, "WIN.INI"), 15u) << "another file";
    ASSERT_TRUE(WritePrivateProfileStringA("reruzuv", "validsize", nullptr, "SYSTEM.INI"));
    EXPECT_EQ(GetPrivateProfileIntA("Reruzuv", "ValidSize", 15, "SYSTEM.INI"), 15u) << "null value removes the key";
    WritePrivateProfileStringA("ReruZuv", "ValidSize", "3", "SYSTEM.INI");
    sim::Reset();
    EXPECT_EQ(GetPrivateProfileIntA("Reruzuv", "ValidSize", 15, "SYSTEM.INI"), 15u) << "Reset empties the file";
}

TEST_F(SimSystem, ProfileStringCutsToTheBufferAndTrimsTheDefault)
{
    WritePrivateProfileStringA("Sec", "Name", "abcdef", "SYSTEM.INI");
    WritePrivateProfileStringA("Sec", "Quoted", "\"in quotes\"", "SYSTEM.INI");
    struct {
        const char *key;
        const char *fallback;
        DWORD size;
        const char *expected;
        DWORD count;
    } cases[] = {
        {"Name", "dflt", 16, "abcdef", 6},    {"name", "dflt", 4, "abc", 3},   {"Quoted", "", 32, "in quotes", 9},
        {"Missing", "dflt  ", 16, "dflt", 4}, {"Missing", nullptr, 16, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        char out[32];
        std::memset(out, 'X', sizeof out);
        EXPECT_EQ(GetPrivateProfileStringA("SEC", c.key, c.fallback, out, c.size, "SYSTEM.INI"), c.count);
        EXPECT_STREQ(out, c.expected);
    }
}

// ------------------------------------------------------------- debug output

TEST_F(SimSystem, DebugOutputKeepsEveryPieceInOrder)
{
    OutputDebugStringA("RIVUDAZU: No valid Driver Description found in Registry -- ");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("will not load capture driver!\n");
    OutputDebugStringA("");
    std::vector<std::string> expected = {"RIVUDAZU: No valid Driver Description found in Registry -- ",
                                         "will not load capture driver!\n", ""};
    EXPECT_EQ(sim::DebugPieces(), expected);
    sim::ClearDebugOutput();
    EXPECT_TRUE(sim::DebugPieces().empty());
    OutputDebugStringA("x");
    sim::Reset();
    EXPECT_TRUE(sim::DebugPieces().empty());
}

// ------------------------------------------------------------ formatted text

struct FormatCase {
    const char *format;
    bool isText;
    int number;
    const char *text;
    const char *expected;
};

TEST_F(SimSystem, WsprintfFollowsThe32BitRules)
{
    const FormatCase cases[] = {
        {"%d", false, -5, nullptr, "-5"},
        {"%ld", false, INT_MIN, nullptr, "-2147483648"},
        {"%i", false, 7, nullptr, "7"},
        {"%u", false, -1, nullptr, "4294967295"},
        {"%lu", false, -8, nullptr, "4294967288"},
        {"%08lX", false, 0xABC, nullptr, "00000ABC"},
        {"%lx", false, static_cast<int>(0xDEADBEEF), nullptr, "deadbeef"},
        {"%X", false, 255, nullptr, "FF"},
        {"%#x", false, 255, nullptr, "0xff"},
        {"%#06X", false, 255, nullptr, "0X00FF"},
        {"%hd", false, 65535, nullptr, "-1"},
        {"%hu", false, 0x12345, nullptr, "9029"},
        {"%.3d", false, 5, nullptr, "005"},
        {"%05d", false, -42, nullptr, "-0042"},
        {"%-6d|", false, -42, nullptr, "-42   |"},
        {"%6d|", false, -42, nullptr, "   -42|"},
        {"%c", false, 'A', nullptr, "A"},
        {"%3c|", false, 'x', nullptr, "  x|"},
        {"%-5s|", true, 0, "ab", "ab   |"},
        {"%5s|", true, 0, "ab", "   ab|"},
        {"%.2s", true, 0, "abcdef", "ab"},
        {"%s", true, 0, nullptr, "(null)"},
        {"Compression Bit Count: %ld\n", false, -8, nullptr, "Compression Bit Count: -8\n"},
        {"Display Size Bitmask: %lx\n", false, 0x1F, nullptr, "Display Size Bitmask: 1f\n"},
        {"RIVUDAZU: Driver '%s' not found\n", true, 0, "Test Driver", "RIVUDAZU: Driver 'Test Driver' not found\n"},
        {"100%% %y", false, 0, nullptr, "100% y"},
        {"trailing %", false, 0, nullptr, "trailing "},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.format);
        char out[1024];
        std::memset(out, 'Z', sizeof out);
        int count = c.isText ? wsprintfA(out, c.format, c.text) : wsprintfA(out, c.format, c.number, 0);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(count, static_cast<int>(std::strlen(out)));
    }
}

int CallWvsprintf(char *out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int count = wvsprintfA(out, format, args);
    va_end(args);
    return count;
}

TEST_F(SimSystem, WsprintfNeverWritesPast1024Bytes)
{
    std::string longText(2000, 'a');
    // An exact 1024-byte heap block: the address sanitizer sees any byte past it.
    char *out = static_cast<char *>(std::malloc(1024));
    struct {
        const char *what;
        int count;
    } runs[] = {
        {"long %s", wsprintfA(out, "%s", longText.c_str())},
        {"long literal", wsprintfA(out, longText.c_str())},
        {"wide field", wsprintfA(out, "%2000d", 5)},
        {"wvsprintfA", CallWvsprintf(out, "%s%s", longText.c_str(), "tail")},
    };
    for (const auto &run : runs) EXPECT_EQ(run.count, 1023) << run.what;
    EXPECT_EQ(out[1023], '\0');
    EXPECT_EQ(std::strlen(out), 1023u);
    EXPECT_EQ(wsprintfA(out, "%s", std::string(1023, 'b').c_str()), 1023);
    EXPECT_EQ(CallWvsprintf(out, "%d-%s", 12, "x"), 4);
    EXPECT_STREQ(out, "12-x");
    std::free(out);
}

TEST_F(SimSystem, TextCallsCompareCopyAndMeasure)
{
    EXPECT_EQ(lstrcmpiA("Test Driver", "TEST driver"), 0);
    EXPECT_LT(lstrcmpiA("abc", "abd"), 0);
    EXPECT_GT(lstrcmpiA("abcd", "ABC"), 0);
    EXPECT_EQ(lstrlenA("abc"), 3);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    char out[4];
    EXPECT_EQ(lstrcpynA(out, "abcdef", sizeof out), out);
    EXPECT_STREQ(out, "abc");
}

// ------------------------------------------------------------------- memory

TEST_F(SimSystem, FixedLocalBlockIsItsOwnAddressAndCounted)
{
    HLOCAL block = LocalAlloc(LPTR, 12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LocalLock(block), block) << "a fixed block's handle is its address";
    EXPECT_EQ(LocalSize(block), 12u);
    const BYTE *bytes = static_cast<const BYTE *>(block);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], 0) << "LPTR zero-fills, byte " << i;
    EXPECT_EQ(sim::Live().localBlocks, 1);
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(sim::Live().localBlocks, 0);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

// Blocks no 32-bit heap would give are refused as out of memory.
TEST_F(SimSystem, HugeBlocksAreRefused)
{
    const size_t huge = size_t(64) << 20;
    EXPECT_EQ(GlobalAlloc(GHND, huge), nullptr);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, size_t(0xFFFFFFFFu)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL largest = GlobalAlloc(GMEM_MOVEABLE, huge - 1);
    EXPECT_NE(largest, nullptr);
    GlobalFree(largest);
    EXPECT_EQ(sim::Live().globalBlocks + sim::Live().localBlocks, 0);
}

TEST_F(SimSystem, MoveableGlobalBlockCountsItsLocks)
{
    HGLOBAL block = GlobalAlloc(GHND, 40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sim::Live().globalBlocks, 1);
    BYTE *first = static_cast<BYTE *>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(static_cast<void *>(first), block) << "a moveable block has a handle of its own";
    for (int i = 0; i < 40; ++i) EXPECT_EQ(first[i], 0) << "GMEM_ZEROINIT, byte " << i;
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_EQ(sim::Live().globalLocks, 2);
    EXPECT_EQ(GlobalSize(block), 40u);
    EXPECT_NE(GlobalUnlock(block), FALSE) << "still locked once";
    SetLastError(1234);
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "unlocked: FALSE without an error";
    EXPECT_EQ(sim::Live().globalLocks, 0);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(sim::Live().globalBlocks, 0);
}

TEST_F(SimSystem, MemoryMisusesAreNoted)
{
    struct Case {
        const char *what;
        void (*misuse)();
        const char *noted;
    } cases[] = {
        {"local double free",
         [] {
             HLOCAL b = LocalAlloc(LMEM_FIXED, 4);
             LocalFree(b);
             EXPECT_EQ(LocalFree(b), b);
         },
         "freed twice"},
        {"global double free",
         [] {
             HGLOBAL b = GlobalAlloc(GHND, 4);
             GlobalFree(b);
             EXPECT_EQ(GlobalFree(b), b);
         },
         "freed twice"},
        {"free while locked",
         [] {
             HGLOBAL b = GlobalAlloc(GHND, 4);
             GlobalLock(b);
             EXPECT_EQ(GlobalFree(b), nullptr);
         },
         "freed while locked"},
        {"unlock while unlocked",
         [] {
             HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 4);
             EXPECT_EQ(GlobalUnlock(b), FALSE);
             EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
             GlobalFree(b);
         },
         "unlocked while not locked"},
        {"lock after free",
         [] {
             HGLOBAL b = GlobalAlloc(GHND, 4);
             GlobalFree(b);
             EXPECT_EQ(GlobalLock(b), nullptr);
         },
         "used after it was freed"},
        {"global call on a local block",
         [] {
             HLOCAL b = LocalAlloc(LMEM_FIXED, 4);
             EXPECT_EQ(GlobalFree(b), b);
             LocalFree(b);
         },
         "is a local block"},
        {"moveable local unlocked twice",
         [] {
             HLOCAL b = LocalAlloc(LMEM_MOVEABLE, 4);
             LocalLock(b);
             LocalUnlock(b);
             LocalUnlock(b);
             LocalFree(b);
         },
         "unlocked while not locked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        c.misuse();
        ExpectOneMisuse(c.noted);
        sim::Accounts live = sim::Live();
        EXPECT_EQ(live.localBlocks + live.globalBlocks + live.globalLocks, 0);
    }
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(SimSystem, BlocksHaveExactlyTheAskedSize)
{
    EXPECT_DEATH(
        {
            volatile char *p = static_cast<volatile char *>(LocalAlloc(LMEM_FIXED, 12));
            p[12] = 1;
        },
        "heap-buffer-overflow");
    EXPECT_DEATH(
        {
            HGLOBAL block = GlobalAlloc(GHND, 40);
            volatile char *p = static_cast<volatile char *>(GlobalLock(block));
            p[40] = 1;
        },
        "heap-buffer-overflow");
}
#endif

// A name the sim has no call for (here one letter off) injects nothing and
// is a misuse, so a test that misspells its fault cannot pass unnoticed.
TEST_F(SimSystem, AFaultInACallTheSimDoesNotHaveIsRefused)
{
    EXPECT_TRUE(sim::CanFail("LocalAlloc"));
    EXPECT_FALSE(sim::CanFail("LocalAloc"));
    EXPECT_FALSE(sim::FailCall("LocalAloc"));
    HLOCAL local = LocalAlloc(LMEM_FIXED, 12);
    EXPECT_NE(local, nullptr) << "nothing was injected";
    LocalFree(local);
    ExpectOneMisuse("LocalAloc");
}

TEST_F(SimSystem, MemoryCallsFailOnDemand)
{
    sim::FailCall("LocalAlloc");
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 12), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    HLOCAL local = LocalAlloc(LMEM_FIXED, 12);
    EXPECT_NE(local, nullptr) << "times = 1: only the first call fails";
    LocalFree(local);

    HGLOBAL block = GlobalAlloc(GHND, 8);
    sim::FailCall("GlobalLock", 1, 1);
    void *first = GlobalLock(block);
    EXPECT_NE(first, nullptr) << "skip = 1";
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(sim::Live().globalLocks, 1) << "a failed lock is not counted";
    GlobalUnlock(block);
    GlobalFree(block);
    sim::FailCall("GlobalAlloc", 0, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr) << "times < 0: every call fails";
    EXPECT_EQ(sim::CallCount("GlobalAlloc"), 4);
    sim::ClearFaults();
    block = GlobalAlloc(GHND, 8);
    EXPECT_NE(block, nullptr);
    GlobalFree(block);
}

// ------------------------------------------------------------------ modules

class SimModules : public SimSystem {
protected:
    void SetUp() override
    {
        SimSystem::SetUp();
        sim::RegisterLibraryFile("SimTestModule.dll", SIM_TEST_MODULE_PATH);
    }
    template <class Proc>
    Proc Export(HMODULE module, const char *name)
    {
        return ProcCast<Proc>(GetProcAddress(module, name));
    }
};

typedef LONG(WINAPI *BumpProc)(void);
typedef LONG(WINAPI *AddProc)(LONG, LONG);
typedef HINSTANCE(WINAPI *InstanceProc)(void);

TEST_F(SimModules, LibraryFileAttachesExportsAndDetaches)
{
    HMODULE module = LoadLibraryA("C:\\Program Files\\Host\\SIMTESTMODULE.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(sim::DebugPieces(), std::vector<std::string>{"DllMain 1 0\n"});
    EXPECT_EQ(sim::CallCount("DisableThreadLibraryCalls"), 1);
    EXPECT_EQ(sim::Live().modules, 1);
    EXPECT_TRUE(sim::ModuleLoaded("simtestmodule"));
    EXPECT_EQ(GetModuleHandleA("SimTestModule.dll"), module);

    auto instance = Export<InstanceProc>(module, "_Instance@0");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), module) << "DllMain got the module handle";
    auto bump = Export<BumpProc>(module, "_Bump@0");
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(Export<BumpProc>(module, MAKEINTRESOURCEA(2)), bump) << "by ordinal";
    EXPECT_EQ(bump(), 1);
    EXPECT_EQ(bump(), 2);
    auto add = Export<AddProc>(module, MAKEINTRESOURCEA(1));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    struct {
        const char *name;
    } missing[] = {{"Bump"}, {"_bump@0"}, {"_Bump@4"}, {MAKEINTRESOURCEA(4)}};
    for (const auto &m : missing) EXPECT_EQ(GetProcAddress(module, m.name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    EXPECT_EQ(FreeLibrary(module), TRUE);
    EXPECT_EQ(sim::DebugPieces(), (std::vector<std::string>{"DllMain 1 0\n", "DllMain 0 2\n"}));
    EXPECT_EQ(sim::Live().modules, 0);
    EXPECT_FALSE(sim::ModuleLoaded("SimTestModule.dll"));
    EXPECT_EQ(GetModuleHandleA("SimTestModule.dll"), nullptr);

    HMODULE again = LoadLibraryA("simtestmodule");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, module) << "a new load, a new handle";
    EXPECT_EQ(Export<BumpProc>(again, "_Bump@0")(), 1) << "statics start afresh in every load";
    FreeLibrary(again);
}

TEST_F(SimModules, KeptMappedFileStartsAfreshAtTheSameAddress)
{
    sim::RegisterLibraryFile("SimTestModuleKept.dll", SIM_TEST_MODULE_PATH);
    sim::KeepLibraryFileMapped("SimTestModuleKept.dll");
    HMODULE module = LoadLibraryA("SimTestModuleKept");
    ASSERT_NE(module, nullptr);
    auto bump = Export<BumpProc>(module, "_Bump@0");
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump(), 1);
    EXPECT_EQ(bump(), 2);
    EXPECT_EQ(FreeLibrary(module), TRUE);
    EXPECT_EQ(sim::DebugPieces(), (std::vector<std::string>{"DllMain 1 0\n", "DllMain 0 2\n"}));
    EXPECT_EQ(sim::Live().modules, 0);

    HMODULE again = LoadLibraryA("SimTestModuleKept");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, module) << "a new load, a new handle";
    EXPECT_EQ(Export<BumpProc>(again, "_Bump@0"), bump) << "the same mapping";
    EXPECT_EQ(Export<InstanceProc>(again, "_Instance@0")(), again) << "the attach ran again";
    EXPECT_EQ(bump(), 1) << "statics start afresh in every load";
    FreeLibrary(again);
}

TEST_F(SimModules, LoadsAreCountedAndTheLastFreeUnloads)
{
    HMODULE first = LoadLibraryA("SimTestModule");
    HMODULE second = LoadLibraryA("simtestmodule.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Export<BumpProc>(first, "_Bump@0")(), 1);
    EXPECT_EQ(Export<BumpProc>(second, "_Bump@0")(), 2) << "one instance";
    EXPECT_EQ(sim::Live().modules, 1);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(sim::ModuleLoaded("SimTestModule"));
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(sim::ModuleLoaded("SimTestModule"));
    EXPECT_EQ(sim::DebugPieces(), (std::vector<std::string>{"DllMain 1 0\n", "DllMain 0 2\n"}));
}

TEST_F(SimModules, RefusedAttachFailsTheLoad)
{
    WritePrivateProfileStringA("TestModule", "RefuseAttach", "1", "SYSTEM.INI");
    EXPECT_EQ(LoadLibraryA("SimTestModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // As documented, the refused attach is followed at once by the detach.
    EXPECT_EQ(sim::DebugPieces(), (std::vector<std::string>{"DllMain 1 0\n", "DllMain 0 0\n"}));
    EXPECT_EQ(sim::Live().modules, 0);
    EXPECT_FALSE(sim::ModuleLoaded("SimTestModule.dll"));
}

TEST_F(SimModules, UseOfAnUnloadedModuleIsAMisuse)
{
    HMODULE module = LoadLibraryA("SimTestModule.dll");
    ASSERT_NE(module, nullptr);
    FreeLibrary(module);
    EXPECT_EQ(FreeLibrary(module), FALSE);
    ExpectOneMisuse("freed after it was unloaded");
    sim::Reset();
    module = LoadLibraryA("SimTestModule.dll");
    FreeLibrary(module);
    EXPECT_EQ(GetProcAddress(module, "_Bump@0"), nullptr);
    ExpectOneMisuse("used after its last FreeLibrary");
    EXPECT_EQ(LoadLibraryA("NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
}

TEST_F(SimModules, ResetUnloadsWhatIsStillLoaded)
{
    HMODULE module = LoadLibraryA("SimTestModule.dll");
    ASSERT_NE(module, nullptr);
    sim::Reset();
    EXPECT_EQ(sim::Live().modules, 0);
    EXPECT_FALSE(sim::ModuleLoaded("SimTestModule.dll"));
    EXPECT_TRUE(sim::DebugPieces().empty())
        << "nothing of the old machine, the detach line included: " << Joined(sim::DebugPieces());
    HMODULE again = LoadLibraryA("SimTestModule.dll");
    ASSERT_NE(again, nullptr) << "library files stay registered";
    EXPECT_EQ(Export<BumpProc>(again, "_Bump@0")(), 1);
    FreeLibrary(again);
}

LONG PluginSetTVParam(LONG id, LONG value) { return id * 1000 + value; }

TEST_F(SimModules, FakeModulesExportByPlainName)
{
    sim::FakeModule plugin;
    plugin.exports["SetTVParam"] = ProcCast<FARPROC>(&PluginSetTVParam);
    sim::RegisterFakeModule("TvPlugin.dll", plugin);
    HMODULE module = LoadLibraryA("D:\\plugins\\tvplugin.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(sim::Live().modules, 1);
    auto set = Export<LONG (*)(LONG, LONG)>(module, "SetTVParam");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set(2, 7), 2007);
    EXPECT_EQ(GetProcAddress(module, "GetTVParam"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "settvparam"), nullptr) << "export names are case-sensitive";
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(FreeLibrary(module), TRUE);
    EXPECT_EQ(sim::Live().modules, 0);

    plugin.freeFails = true;
    sim::RegisterFakeModule("TvPlugin.dll", plugin);
    module = LoadLibraryA("TvPlugin.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(FreeLibrary(module), FALSE) << "freeFails";
    EXPECT_FALSE(sim::ModuleLoaded("TvPlugin.dll")) << "unloaded all the same";
    EXPECT_EQ(sim::Live().modules, 0);

    sim::UnregisterFakeModule("TvPlugin.dll");
    EXPECT_EQ(LoadLibraryA("TvPlugin.dll"), nullptr);
    sim::RegisterFakeModule("TvPlugin.dll", plugin);
    sim::Reset();
    EXPECT_EQ(LoadLibraryA("TvPlugin.dll"), nullptr) << "Reset drops fake modules";
}

TEST_F(SimModules, ModuleCallsFailOnDemand)
{
    sim::FailCall("LoadLibraryA", 1, 1);
    HMODULE module = LoadLibraryA("SimTestModule.dll");
    ASSERT_NE(module, nullptr) << "skip = 1";
    EXPECT_EQ(LoadLibraryA("SimTestModule.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA("SimTestModule.dll"), module) << "only one call fails";
    FreeLibrary(module);
    sim::FailCall("GetProcAddress");
    EXPECT_EQ(GetProcAddress(module, "_Bump@0"), nullptr);
    EXPECT_NE(GetProcAddress(module, "_Bump@0"), nullptr);
    sim::FailCall("FreeLibrary");
    EXPECT_EQ(FreeLibrary(module), FALSE);
    EXPECT_TRUE(sim::ModuleLoaded("SimTestModule.dll")) << "a failed free leaves the module loaded";
    EXPECT_EQ(FreeLibrary(module), TRUE);
    EXPECT_EQ(sim::Live().modules, 0);
    EXPECT_EQ(sim::CallCount("LoadLibraryA"), 3);
}

// ------------------------------------------------------------------ devices

class TestDevice : public sim::Device {
public:
    bool refuse = false;
    std::vector<DWORD> codes;
    int opens = 0, closes = 0;
    DWORD openAccess = 0;

    bool Open(DWORD access, DWORD, DWORD, DWORD) override
    {
        ++opens;
        openAccess = access;
        return !refuse;
    }
    BOOL Control(DWORD code, LPVOID, DWORD, LPVOID out, DWORD outSize, LPDWORD returned) override
    {
        codes.push_back(code);
        if (out && outSize >= 4) *static_cast<DWORD *>(out) = code + 1;
        if (returned) *returned = 4;
        return code != 0xBAD;
    }
    void Close() override { ++closes; }
};

class SimDevices : public SimSystem {
protected:
    void SetUp() override
    {
        SimSystem::SetUp();
        sim::RegisterDevice(kName, &device);
    }
    void TearDown() override
    {
        sim::UnregisterDevice(kName);
        SimSystem::TearDown();
    }
    HANDLE Open() { return CreateFileA(kName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr); }

    static constexpr const char *kName = "\\\\.\\TEST_VXD";
    TestDevice device;
};

TEST_F(SimDevices, OpenControlAndCloseReachTheDevice)
{
    HANDLE handle = Open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(device.openAccess, GENERIC_READ | GENERIC_WRITE);
    EXPECT_EQ(sim::Live().deviceHandles, 1);
    DWORD out = 0, returned = 0;
    EXPECT_TRUE(DeviceIoControl(handle, 0x55BC, nullptr, 0, &out, sizeof out, &returned, nullptr));
    EXPECT_EQ(out, 0x55BDu);
    EXPECT_FALSE(DeviceIoControl(handle, 0xBAD, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(device.codes, (std::vector<DWORD>{0x55BC, 0xBAD}));
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(sim::Live().deviceHandles, 0);
}

TEST_F(SimDevices, OnlyARegisteredNameThatAcceptsOpens)
{
    EXPECT_EQ(CreateFileA("\\\\.\\test_vxd", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE)
        << "device names are exact";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    device.refuse = true;
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(sim::Live().deviceHandles, 0);
}

TEST_F(SimDevices, HandleClosedTwiceOrUsedAfterCloseIsAMisuse)
{
    HANDLE handle = Open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_FALSE(CloseHandle(handle));
    ExpectOneMisuse("used after CloseHandle");
    sim::Reset();
    handle = Open();
    CloseHandle(handle);
    EXPECT_FALSE(DeviceIoControl(handle, 0x55B6, nullptr, 0, nullptr, 0, nullptr, nullptr));
    ExpectOneMisuse("used after CloseHandle");
    EXPECT_TRUE(device.codes.empty());
    EXPECT_EQ(device.closes, 2);
}

TEST_F(SimDevices, DeviceCallsFailOnDemandWithoutReachingTheDevice)
{
    sim::FailCall("CreateFileA");
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(device.opens, 0);
    HANDLE handle = Open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    sim::FailCall("DeviceIoControl", 1, 1);
    DWORD out = 0;
    EXPECT_TRUE(DeviceIoControl(handle, 1, nullptr, 0, &out, 4, nullptr, nullptr));
    EXPECT_FALSE(DeviceIoControl(handle, 2, nullptr, 0, &out, 4, nullptr, nullptr));
    EXPECT_TRUE(DeviceIoControl(handle, 3, nullptr, 0, &out, 4, nullptr, nullptr));
    EXPECT_EQ(device.codes, (std::vector<DWORD>{1, 3}));
    CloseHandle(handle);
}

// ---------------------------------------------------------- capture library

class TestCaptureLibrary : public sim::CaptureLibrary {
public:
    std::vector<std::string> titles;
    HWND CreateCaptureWindow(LPCSTR title, DWORD style, int, int, int width, int height, HWND, int id) override
    {
        titles.push_back(title);
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000 + style % 16 + width + height + id));
    }
    BOOL GetDriverDescription(UINT index, LPSTR name, int nameSize, LPSTR, int) override
    {
        if (index != 0) return FALSE;
        lstrcpynA(name, "Test Driver", nameSize);
        return TRUE;
    }
};

TEST_F(SimSystem, CaptureCallsGoToThePluggedInLibrary)
{
    sim::SetCaptureLibrary(nullptr);  // the harness's test devices may have plugged one in
    char name[80] = "unchanged", version[80] = "";
    EXPECT_EQ(capCreateCaptureWindowA("Capture Window", 0x58000000, 0, 0, 320, 240, nullptr, 1), nullptr);
    EXPECT_FALSE(capGetDriverDescriptionA(0, name, 80, version, 80));
    TestCaptureLibrary library;
    sim::SetCaptureLibrary(&library);
    EXPECT_EQ(capCreateCaptureWindowA("Capture Window", 0x58000000, 0, 0, 320, 240, nullptr, 1),
              reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000 + 320 + 240 + 1)));
    EXPECT_TRUE(capGetDriverDescriptionA(0, name, 80, version, 80));
    EXPECT_STREQ(name, "Test Driver");
    EXPECT_FALSE(capGetDriverDescriptionA(1, name, 80, version, 80));
    sim::FailCall("capCreateCaptureWindowA");
    sim::FailCall("capGetDriverDescriptionA");
    EXPECT_EQ(capCreateCaptureWindowA("Capture Window", 0x58000000, 0, 0, 320, 240, nullptr, 1), nullptr);
    EXPECT_FALSE(capGetDriverDescriptionA(0, name, 80, version, 80));
    EXPECT_EQ(library.titles, std::vector<std::string>{"Capture Window"});
    sim::SetCaptureLibrary(nullptr);
}

// ------------------------------------------------------------------- faults

TEST_F(SimSystem, RegistryCallsFailOnDemand)
{
    SetValue(HKEY_LOCAL_MACHINE, kDrivers, "v", REG_DWORD, "\1\0\0\0", 4);
    sim::FailCall("RegOpenKeyExA", 0, 2);
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivers, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(sim::Live().registryKeys, 1) << "failed opens give no key";
    sim::FailCall("RegQueryValueExA");
    DWORD type = 0xDEAD, value = 0, size = 4;
    EXPECT_NE(RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, 0xDEADu);
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);
    EXPECT_EQ(sim::CallCount("RegOpenKeyExA"), 3);
}

}  // namespace
