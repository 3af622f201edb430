// test_pe_imports.cpp - the field tool's module parser on images built byte
// by byte: what it says of each kind of file, and that no cut or pointer of
// a hostile file makes it read past the end (the sanitizers watch).
#include "tools/rivudazu-ctl/pe_imports.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A module image of one section (file offset 0x200, address 0x1000) holding
// an import table that names `imports`.
struct ImageBuilder {
    uint16_t machine = PE_MACHINE_I386;
    bool dll = true;
    bool pe32Plus = false;
    std::vector<std::string> imports{"KERNEL32.dll", "libstdc++-6.dll"};
    // A .NET runtime header with these flags, in the section after the names.
    bool managed = false;
    uint32_t managedFlags = 0;
    uint32_t managedAddress = kAddress + 0x100;

    static void Put16(std::vector<uint8_t> &b, size_t at, uint32_t v)
    {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    static void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
    {
        Put16(b, at, v & 0xFFFF);
        Put16(b, at + 2, v >> 16);
    }

    static const size_t kPe = 0x80;
    static const size_t kSection = 0x200;
    static const uint32_t kAddress = 0x1000;

    size_t OptionalSize() const { return pe32Plus ? 240 : 224; }
    size_t SectionHeader() const { return kPe + 24 + OptionalSize(); }
    // Where the descriptors start, as a file offset.
    size_t Descriptors() const { return kSection; }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> b(0x400, 0);
        b[0] = 'M';
        b[1] = 'Z';
        Put32(b, 0x3C, kPe);
        std::memcpy(&b[kPe], "PE\0\0", 4);
        Put16(b, kPe + 4, machine);
        Put16(b, kPe + 6, 1);  // one section
        Put16(b, kPe + 20, static_cast<uint32_t>(OptionalSize()));
        Put16(b, kPe + 22, dll ? 0x2102 : 0x0102);
        const size_t optional = kPe + 24;
        Put16(b, optional, pe32Plus ? 0x20B : 0x10B);
        const size_t count = optional + (pe32Plus ? 108 : 92);
        Put32(b, count, 16);
        Put32(b, count + 4 + 8, kAddress);  // the import directory
        Put32(b, count + 4 + 12, 20 * static_cast<uint32_t>(imports.size() + 1));
        if (managed) {
            Put32(b, count + 4 + 8 * 14, managedAddress);  // the runtime header's directory
            Put32(b, count + 4 + 8 * 14 + 4, 72);
            Put32(b, kSection + 0x100, 72);  // its size, then versions and metadata
            Put32(b, kSection + 0x100 + 16, managedFlags);
        }
        const size_t section = SectionHeader();
        std::memcpy(&b[section], ".idata\0\0", 8);
        Put32(b, section + 8, 0x200);      // virtual size
        Put32(b, section + 12, kAddress);  // address
        Put32(b, section + 16, 0x200);     // raw size
        Put32(b, section + 20, kSection);  // raw offset
        // The descriptors, then the names after them.
        size_t names = kSection + 20 * (imports.size() + 1);
        for (size_t i = 0; i < imports.size(); ++i) {
            Put32(b, kSection + 20 * i + 12, static_cast<uint32_t>(kAddress + (names - kSection)));
            Put32(b, kSection + 20 * i + 16, kAddress + 0x180);  // a thunk, never read
            std::memcpy(&b[names], imports[i].c_str(), imports[i].size() + 1);
            names += imports[i].size() + 1;
        }
        return b;
    }
};

TEST(ModuleImage, ADllNamesItsImportsInOrder)
{
    const ModuleImage image = ParseModuleImage(ImageBuilder().Build());
    EXPECT_EQ(ModuleKind::Dll, image.kind) << image.problem;
    EXPECT_EQ(PE_MACHINE_I386, image.machine);
    EXPECT_FALSE(image.pe32Plus);
    EXPECT_EQ((std::vector<std::string>{"KERNEL32.dll", "libstdc++-6.dll"}), image.imports);
}

TEST(ModuleImage, EachKindOfFileIsToldApart)
{
    ImageBuilder program;
    program.dll = false;
    ImageBuilder wide;
    wide.machine = PE_MACHINE_AMD64;
    wide.pe32Plus = true;
    ImageBuilder none;
    none.imports.clear();
    const std::string text = "this is a text file named as the plug-in\r\n";
    std::vector<uint8_t> dosOnly = ImageBuilder().Build();
    dosOnly[ImageBuilder::kPe] = 'X';
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        ModuleKind kind;
        uint16_t machine;
        size_t imports;
    } cases[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end()), ModuleKind::NotModule, 0, 0},
        {"empty", {}, ModuleKind::NotModule, 0, 0},
        {"MS-DOS only", dosOnly, ModuleKind::NotModule, 0, 0},
        {"program", program.Build(), ModuleKind::Program, PE_MACHINE_I386, 2},
        {"64-bit", wide.Build(), ModuleKind::Dll, PE_MACHINE_AMD64, 2},
        {"no imports", none.Build(), ModuleKind::Dll, PE_MACHINE_I386, 0},
    };
    for (const Case &c : cases) {
        const ModuleImage image = ParseModuleImage(c.bytes);
        EXPECT_EQ(c.kind, image.kind) << c.what << ": " << image.problem;
        EXPECT_EQ(c.machine, image.machine) << c.what;
        EXPECT_EQ(c.imports, image.imports.size()) << c.what;
        EXPECT_EQ(c.kind == ModuleKind::NotModule, !image.problem.empty()) << c.what;
    }
    EXPECT_EQ("64-bit x64", MachineName(PE_MACHINE_AMD64));
    EXPECT_EQ("machine 0x01C4", MachineName(0x01C4));
}

// Which images 64-bit Windows starts as a 64-bit process: by processor, and
// for a .NET program by the flags of its runtime header.
TEST(ModuleImage, TheProcessAnImageStartsAsOn64BitWindows)
{
    struct Case {
        const char *what;
        uint16_t machine;
        bool managed;
        uint32_t flags;
        bool outside;  // the runtime header's address in no section
        bool starts64;
    } cases[] = {
        {"native x86", PE_MACHINE_I386, false, 0, false, false},
        {"native x64", PE_MACHINE_AMD64, false, 0, false, true},
        {"native ARM64", PE_MACHINE_ARM64, false, 0, false, true},
        {".NET, any processor", PE_MACHINE_I386, true, MANAGED_IL_ONLY, false, true},
        {".NET, x86 only", PE_MACHINE_I386, true, MANAGED_IL_ONLY | MANAGED_32BIT_REQUIRED, false, false},
        {".NET, any processor preferring 32-bit", PE_MACHINE_I386, true,
         MANAGED_IL_ONLY | MANAGED_32BIT_REQUIRED | MANAGED_32BIT_PREFERRED, false, false},
        {".NET mixed with native code", PE_MACHINE_I386, true, 0, false, false},
        {".NET header outside the file", PE_MACHINE_I386, true, MANAGED_IL_ONLY, true, false},
    };
    for (const Case &c : cases) {
        ImageBuilder builder;
        builder.dll = false;
        builder.machine = c.machine;
        builder.pe32Plus = c.machine != PE_MACHINE_I386;
        builder.managed = c.managed;
        builder.managedFlags = c.flags;
        if (c.outside) builder.managedAddress = 0x9000;
        const ModuleImage image = ParseModuleImage(builder.Build());
        EXPECT_EQ(ModuleKind::Program, image.kind) << c.what << ": " << image.problem;
        EXPECT_EQ(2u, image.imports.size()) << c.what;
        EXPECT_EQ(c.managed && !c.outside, image.managed) << c.what;
        EXPECT_EQ(c.starts64, StartsAs64BitProcess(image)) << c.what;
    }
    EXPECT_FALSE(StartsAs64BitProcess(ParseModuleImage({})));
}

TEST(ModuleImage, PointersOutsideTheFileAreMalformedNotRead)
{
    const ImageBuilder builder;
    const size_t names = ImageBuilder::kSection + 20 * 3;
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
        bool wide;
    } cases[] = {
        {"PE header offset past the end", 0x3C, 0xFFFFFFF0u, true},
        {"section count past the end", ImageBuilder::kPe + 6, 0xFFFF, false},
        {"import table outside every section", builder.SectionHeader() - 224 + 92 + 4 + 8 + 0, 0x9000, true},
        {"name outside every section", ImageBuilder::kSection + 12, 0x7FFFFFFF, true},
        {"section data past the end", builder.SectionHeader() + 20, 0xFFFFFF00u, true},
        {"optional header size past the end", ImageBuilder::kPe + 20, 0xFFFF, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = builder.Build();
        if (c.wide)
            ImageBuilder::Put32(bytes, c.at, c.value);
        else
            ImageBuilder::Put16(bytes, c.at, c.value);
        const ModuleImage image = ParseModuleImage(bytes);
        EXPECT_TRUE(image.kind == ModuleKind::Malformed || image.kind == ModuleKind::NotModule)
            << c.what << ": " << static_cast<int>(image.kind);
        EXPECT_FALSE(image.problem.empty()) << c.what;
        EXPECT_TRUE(image.imports.empty()) << c.what;
    }
    // A name that runs to the end of the file without its terminator.
    std::vector<uint8_t> bytes = builder.Build();
    bytes.resize(names + 5);
    ImageBuilder::Put32(bytes, builder.SectionHeader() + 16, 0x1000);  // the data on disk "goes on"
    EXPECT_EQ(ModuleKind::Malformed, ParseModuleImage(bytes).kind);
}

TEST(ModuleImage, EveryCutOfAnImageIsAnsweredWithoutOverrun)
{
    const std::vector<uint8_t> whole = ImageBuilder().Build();
    for (size_t size = 0; size < whole.size(); ++size) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const ModuleImage image = ParseModuleImage(cut);
        // Each cut either still holds the whole table (the names end before
        // the cut) or is named as broken; never a partial list.
        if (image.kind == ModuleKind::Dll) {
            EXPECT_EQ(2u, image.imports.size()) << size;
        } else {
            EXPECT_FALSE(image.problem.empty()) << size;
        }
    }
}

}  // namespace
