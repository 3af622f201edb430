// pe_imports.h - what a file on disk is as a Windows module: a DLL or not,
// for which processor, and the DLLs its import table names.  A parser of
// our own over the file's bytes, every offset checked against the file's
// size, so that any file named as a plug-in (a text file, a truncated copy)
// gets an answer and never a read past its end.  No platform calls: the
// simulated build tests it byte by byte.
#ifndef RIVUDAZU_CTL_PE_IMPORTS_H
#define RIVUDAZU_CTL_PE_IMPORTS_H

#include <cstdint>
#include <string>
#include <vector>

enum class ModuleKind {
    NotModule,  // no "MZ" and "PE" headers: a text file, a picture, ...
    Malformed,  // the headers or the import table point outside the file
    Program,    // a module, but no DLL (an .exe)
    Dll,
};

// The processors the headers name that matter for a 32-bit host.
enum : uint16_t { PE_MACHINE_I386 = 0x014C, PE_MACHINE_AMD64 = 0x8664, PE_MACHINE_ARM64 = 0xAA64 };

// The runtime flags of a .NET program's header that choose its process.
enum : uint32_t {
    MANAGED_IL_ONLY = 0x1,
    MANAGED_32BIT_REQUIRED = 0x2,
    MANAGED_32BIT_PREFERRED = 0x20000,
};

struct ModuleImage {
    ModuleKind kind = ModuleKind::NotModule;
    uint16_t machine = 0;
    bool pe32Plus = false;             // a 64-bit optional header
    bool managed = false;              // it holds a .NET runtime header
    uint32_t managedFlags = 0;         // that header's flags (MANAGED_*)
    std::vector<std::string> imports;  // the DLL names, in table order
    std::string problem;               // for NotModule and Malformed: what is wrong, for people
};

ModuleImage ParseModuleImage(const std::vector<uint8_t> &file);

// Whether 64-bit Windows starts the image as a 64-bit process: an image for
// another processor than 32-bit x86, or a .NET program of IL alone that asks
// for no 32-bit process (built for "Any CPU" without "Prefer 32-bit"), whose
// x86 headers the runtime's loader overrides.
bool StartsAs64BitProcess(const ModuleImage &image);

// "32-bit x86", "64-bit x64", "64-bit ARM" or "machine 0x...".
std::string MachineName(uint16_t machine);

#endif  // RIVUDAZU_CTL_PE_IMPORTS_H
