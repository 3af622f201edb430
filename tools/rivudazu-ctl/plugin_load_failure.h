// plugin_load_failure.h - why the loader refused the configured plug-in:
// its error by number and text, what the file is (missing, not a DLL, a
// 64-bit DLL) and the first DLL it needs that the loader cannot find,
// from the import tables of the files on disk.
#ifndef RIVUDAZU_CTL_PLUGIN_LOAD_FAILURE_H
#define RIVUDAZU_CTL_PLUGIN_LOAD_FAILURE_H

#include <windows.h>

#include <string>

struct PluginLoadFailure {
    DWORD error = 0;
    std::string errorText;          // "error 126: Module not found."
    std::string file;               // the file the loader takes for the name, "" when none
    std::string missingDependency;  // the first DLL needed that cannot be found, "" when none
    std::string neededBy;           // the module whose import table names it
    std::string cause;              // for people
    std::string advice;
};

// The system's text for an error number: "error 126: The specified module
// could not be found.", or "error N" when it has none.
std::string SystemErrorText(DWORD error);

// Call right after LoadLibraryA(name) failed with `error`, in the same process.
PluginLoadFailure ExplainPluginLoadFailure(const std::string &name, DWORD error);

#endif  // RIVUDAZU_CTL_PLUGIN_LOAD_FAILURE_H
