// pe_imports.cpp - the module headers and import table, read with every
// offset checked.
#include "tools/rivudazu-ctl/pe_imports.h"

#include <cstdint>
#include <cstdio>

namespace {

// Offsets and sizes of the published module format.
const size_t kDosHeaderSize = 0x40;
const size_t kNewHeaderOffset = 0x3C;  // where the "PE" header's offset is kept
const size_t kFileHeaderSize = 20;     // after the 4-byte signature
const size_t kSectionHeaderSize = 40;
const size_t kImportDescriptorSize = 20;
const uint16_t kPe32Magic = 0x10B;
const uint16_t kPe32PlusMagic = 0x20B;
const uint16_t kDllFlag = 0x2000;
const uint32_t kImportDirectory = 1;
const uint32_t kManagedDirectory = 14;  // the .NET runtime header
const size_t kManagedHeaderFlags = 16;  // offset of its flags
// A name longer than this is no DLL name, and a table longer than this
// is corrupt: both bound the work a hostile file can cause.
const size_t kLongestName = 260;
const size_t kMostImports = 4096;

class Bytes {
public:
    explicit Bytes(const std::vector<uint8_t> &file) : file_(file) {}
    bool Has(size_t offset, size_t size) const { return offset <= file_.size() && size <= file_.size() - offset; }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(file_[offset] | (file_[offset + 1] << 8)); }
    uint32_t U32(size_t offset) const
    {
        return static_cast<uint32_t>(file_[offset]) | (static_cast<uint32_t>(file_[offset + 1]) << 8) |
               (static_cast<uint32_t>(file_[offset + 2]) << 16) | (static_cast<uint32_t>(file_[offset + 3]) << 24);
    }
    uint8_t At(size_t offset) const { return file_[offset]; }
    size_t Size() const { return file_.size(); }

private:
    const std::vector<uint8_t> &file_;
};

struct Section {
    uint32_t address, virtualSize, rawSize, rawOffset;
};

// The file offset of an address of the loaded image, or false when no
// section's data on disk holds it.
bool FileOffset(const std::vector<Section> &sections, uint32_t address, size_t *offset)
{
    for (const Section &s : sections) {
        const uint32_t extent = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
        if (address < s.address || address - s.address >= extent) continue;
        const uint32_t into = address - s.address;
        if (into >= s.rawSize) return false;  // in the section, but not in its data on disk
        // In 64 bits: a hostile raw offset must not wrap a 32-bit size_t.
        const uint64_t at = static_cast<uint64_t>(s.rawOffset) + into;
        if (at > static_cast<uint64_t>(SIZE_MAX)) return false;
        *offset = static_cast<size_t>(at);
        return true;
    }
    return false;
}

ModuleImage Fail(ModuleImage image, ModuleKind kind, const std::string &problem)
{
    image.kind = kind;
    image.problem = problem;
    image.imports.clear();
    return image;
}

}  // namespace

bool StartsAs64BitProcess(const ModuleImage &image)
{
    if (image.kind == ModuleKind::NotModule || image.machine == 0) return false;
    if (image.machine != PE_MACHINE_I386) return true;
    const uint32_t flags = image.managedFlags;
    return image.managed && (flags & MANAGED_IL_ONLY) && !(flags & (MANAGED_32BIT_REQUIRED | MANAGED_32BIT_PREFERRED));
}

std::string MachineName(uint16_t machine)
{
    switch (machine) {
    case PE_MACHINE_I386:
        return "32-bit x86";
    case PE_MACHINE_AMD64:
        return "64-bit x64";
    case PE_MACHINE_ARM64:
        return "64-bit ARM";
    default:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "machine 0x%04X", static_cast<unsigned>(machine));
    return text;
}

ModuleImage ParseModuleImage(const std::vector<uint8_t> &file)
{
    const Bytes b(file);
    ModuleImage image;
    if (!b.Has(0, kDosHeaderSize) || b.At(0) != 'M' || b.At(1) != 'Z')
        return Fail(image, ModuleKind::NotModule, "it does not start with the \"MZ\" header of a Windows module");
    const size_t pe = b.U32(kNewHeaderOffset);
    if (!b.Has(pe, 4 + kFileHeaderSize) || b.U32(pe) != 0x00004550u)
        return Fail(image, ModuleKind::NotModule, "it has no \"PE\" header (an MS-DOS program, or no module)");
    const size_t fileHeader = pe + 4;
    image.machine = b.U16(fileHeader);
    const size_t sectionCount = b.U16(fileHeader + 2);
    const size_t optionalSize = b.U16(fileHeader + 16);
    const uint16_t characteristics = b.U16(fileHeader + 18);
    image.kind = (characteristics & kDllFlag) ? ModuleKind::Dll : ModuleKind::Program;

    const size_t optional = fileHeader + kFileHeaderSize;
    if (!b.Has(optional, optionalSize) || optionalSize < 2)
        return Fail(image, ModuleKind::Malformed, "its optional header lies past the end of the file");
    const uint16_t magic = b.U16(optional);
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        return Fail(image, ModuleKind::Malformed, "its optional header is of no known kind");
    image.pe32Plus = magic == kPe32PlusMagic;
    const size_t countAt = image.pe32Plus ? 108 : 92;
    const size_t directories = countAt + 4;
    if (optionalSize < directories) return Fail(image, ModuleKind::Malformed, "its optional header is cut short");
    const uint32_t directoryCount = b.U32(optional + countAt);
    // A directory's address, 0 when the header holds none.
    const auto directoryAddress = [&](uint32_t index) -> uint32_t {
        const size_t entry = directories + 8 * index;
        if (directoryCount <= index || optionalSize < entry + 8) return 0;
        return b.U32(optional + entry);
    };
    const uint32_t importAddress = directoryAddress(kImportDirectory);
    const uint32_t managedAddress = directoryAddress(kManagedDirectory);
    if (importAddress == 0 && managedAddress == 0) return image;

    std::vector<Section> sections;
    const size_t table = optional + optionalSize;
    if (!b.Has(table, sectionCount * kSectionHeaderSize)) {
        if (importAddress == 0) return image;
        return Fail(image, ModuleKind::Malformed, "its section table lies past the end of the file");
    }
    for (size_t i = 0; i < sectionCount; ++i) {
        const size_t at = table + i * kSectionHeaderSize;
        sections.push_back({b.U32(at + 12), b.U32(at + 8), b.U32(at + 16), b.U32(at + 20)});
    }
    // A runtime header that lies outside the file only says nothing of the
    // process: the import table decides whether the module is malformed.
    size_t managedHeader = 0;
    if (managedAddress != 0 && FileOffset(sections, managedAddress, &managedHeader) &&
        b.Has(managedHeader + kManagedHeaderFlags, 4)) {
        image.managed = true;
        image.managedFlags = b.U32(managedHeader + kManagedHeaderFlags);
    }
    if (importAddress == 0) return image;
    size_t descriptor = 0;
    if (!FileOffset(sections, importAddress, &descriptor))
        return Fail(image, ModuleKind::Malformed, "its import table lies outside its sections");
    for (size_t n = 0;; ++n, descriptor += kImportDescriptorSize) {
        if (n >= kMostImports) return Fail(image, ModuleKind::Malformed, "its import table does not end");
        if (!b.Has(descriptor, kImportDescriptorSize))
            return Fail(image, ModuleKind::Malformed, "its import table runs past the end of the file");
        bool empty = true;
        for (size_t i = 0; i < kImportDescriptorSize; ++i) empty = empty && b.At(descriptor + i) == 0;
        if (empty) return image;
        size_t name = 0;
        if (!FileOffset(sections, b.U32(descriptor + 12), &name))
            return Fail(image, ModuleKind::Malformed, "an imported DLL's name lies outside its sections");
        std::string text;
        for (; b.Has(name, 1) && b.At(name) != 0 && text.size() <= kLongestName; ++name)
            text += static_cast<char>(b.At(name));
        if (!b.Has(name, 1) || text.size() > kLongestName || text.empty())
            return Fail(image, ModuleKind::Malformed, "an imported DLL's name is not terminated");
        image.imports.push_back(text);
    }
}
