// program_directory.h - the folder of the running program, where the test
// build puts Rivudazu.dll and the test plug-ins beside it, or of any module.
#ifndef TESTDEVICES_PROGRAM_DIRECTORY_H
#define TESTDEVICES_PROGRAM_DIRECTORY_H

#include <windows.h>

#include <string>

// The folder of a loaded module (null: the program), with its trailing
// separator; empty when the path cannot be had.
inline std::string ModuleDirectory(HMODULE module)
{
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(module, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return std::string();
    std::string directory(path, length);
    size_t slash = directory.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
}

inline std::string ProgramDirectory() { return ModuleDirectory(nullptr); }

#endif  // TESTDEVICES_PROGRAM_DIRECTORY_H
