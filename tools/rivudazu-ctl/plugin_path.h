// plugin_path.h - which file the loader took for the configured TV control
// plug-in, what System32 redirection did to the name, and whether the
// directory it came from lets anyone plant a DLL of that name.
#ifndef RIVUDAZU_CTL_PLUGIN_PATH_H
#define RIVUDAZU_CTL_PLUGIN_PATH_H

#include <windows.h>

#include "tools/rivudazu-ctl/plugin_load_failure.h"

#include <string>
#include <vector>

// The modules loaded in the tool's process now.
std::vector<HMODULE> LoadedModules();

struct PluginFile {
    bool configured = false;
    std::string name;       // "TVControlDLL" as the library reads it
    bool bareName = false;  // no directory: the library search resolves it
    bool loaded = false;    // the loader found a file for the name
    DWORD loadError = 0;
    PluginLoadFailure loadFailure;  // why not, when not loaded
    bool hasSetTvParam = false;     // the loaded module exports it
    bool keptByLibrary = false;     // Rivudazu.dll holds that module now
    std::string modulePath;         // the module's own path (GetModuleFileNameA)
    std::string file;               // the file on disk it was mapped from
    bool redirected = false;        // System32 -> SysWOW64 changed the file
    std::string redirection;        // what the redirection did, for people
    std::string resolvedFrom;       // for a bare name: which search directory
    std::vector<std::string> warnings;
};

// Call between a bring-up and its teardown, with the modules from before the
// bring-up: loads the configured name once more the way the library does
// (same process, same current directory), which gives the library's own
// module when it holds one, and frees it again.
PluginFile LocatePluginFile(const std::vector<HMODULE> &beforeBringUp);

// Whether the members of Everyone, Users or Authenticated Users may add a
// file to the directory; who names the group that may.  False when the
// access list cannot be read (*unknown then set).
bool AnyUserMayAddFiles(const std::string &directory, std::string *who, bool *unknown);

std::string PluginFileText(const PluginFile &file);
std::string PluginFileJson(const PluginFile &file);

#endif  // RIVUDAZU_CTL_PLUGIN_PATH_H
