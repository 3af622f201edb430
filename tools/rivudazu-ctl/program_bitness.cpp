// program_bitness.cpp - a program's processor from its headers, a process's
// from WoW64.
#include "tools/rivudazu-ctl/program_bitness.h"

#include "tools/rivudazu-ctl/pe_imports.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// Enough of the file for its headers and import table; the machine is read
// from the first few hundred bytes.
const std::streamsize kHeaderBytes = 64 * 1024;

}  // namespace

std::string FindProgram(const std::string &name)
{
    char path[MAX_PATH];
    const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, path, nullptr);
    if (length == 0 || length >= MAX_PATH) return "";
    return path;
}

bool Is64BitProgram(const std::string &name)
{
    const std::string path = FindProgram(name);
    if (path.empty()) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(kHeaderBytes));
    file.read(reinterpret_cast<char *>(bytes.data()), kHeaderBytes);
    bytes.resize(static_cast<size_t>(file.gcount()));
    // A cut import table still names the machine.
    const ModuleImage image = ParseModuleImage(bytes);
    if (image.machine != PE_MACHINE_I386) return StartsAs64BitProcess(image);
    // A .NET program for any processor runs as 64-bit only on 64-bit Windows.
    BOOL toolUnderWow64 = FALSE;
    return StartsAs64BitProcess(image) && IsWow64Process(GetCurrentProcess(), &toolUnderWow64) && toolUnderWow64;
}

bool Is64BitProcess(DWORD processId)
{
    BOOL toolUnderWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &toolUnderWow64) || !toolUnderWow64) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return false;
    BOOL targetUnderWow64 = TRUE;
    const bool asked = IsWow64Process(process, &targetUnderWow64) != 0;
    CloseHandle(process);
    return asked && !targetUnderWow64;
}
