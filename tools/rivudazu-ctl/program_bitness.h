// program_bitness.h - whether a program to be started, or a process that
// runs, is 64-bit: the 32-bit tool cannot debug one on 64-bit Windows.
#ifndef RIVUDAZU_CTL_PROGRAM_BITNESS_H
#define RIVUDAZU_CTL_PROGRAM_BITNESS_H

#include <windows.h>

#include <string>

// The file CreateProcess would start for this name (".exe" added when it has
// no extension, looked for as a search does); "" when there is none.
std::string FindProgram(const std::string &name);

// Whether the program starts as a 64-bit process here: its file is a module
// for another processor than 32-bit x86, or (on 64-bit Windows) a .NET
// program for any processor (by its headers); false when it cannot be found
// or read, so that starting it reports why.
bool Is64BitProgram(const std::string &name);

// Whether the process runs as a 64-bit one: on 64-bit Windows, a process that
// is not under WoW64.  False when it cannot be asked (attaching reports why).
bool Is64BitProcess(DWORD processId);

#endif  // RIVUDAZU_CTL_PROGRAM_BITNESS_H
