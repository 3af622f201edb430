// program_directory.h - the folder of the running program, where the test
// build puts Rivudazu.dll and the test plug-ins beside it.
#ifndef TESTDEVICES_PROGRAM_DIRECTORY_H
#define TESTDEVICES_PROGRAM_DIRECTORY_H

#include <windows.h>

#include <string>

// With its trailing separator; empty when the path cannot be had.
inline std::string ProgramDirectory()
{
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return std::string();
    std::string directory(path, length);
    size_t slash = directory.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
}

#endif  // TESTDEVICES_PROGRAM_DIRECTORY_H
