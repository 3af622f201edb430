// plugin_load_failure.cpp - the loader's refusal of a plug-in, explained
// from the files on disk.
#include "tools/rivudazu-ctl/plugin_load_failure.h"

#include "core/config_rules.h"
#include "testdevices/windows/program_directory.h"
#include "tools/rivudazu-ctl/pe_imports.h"

#include <cstdio>
#include <set>
#include <vector>

namespace {

// A plug-in and its own DLLs are a few megabytes; a file far larger is not
// read whole (its headers and import table lie near its start anyway).
const DWORD kMostBytesRead = 64u << 20;
// How deep the walk follows DLLs that load into DLLs that do not.
const int kDeepestWalk = 4;

bool IsBareName(const std::string &name) { return name.find_first_of("\\/:") == std::string::npos; }

std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool FileExists(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file the library search takes for a bare name, as near as the tool
// can ask it; "" when none.
std::string SearchedFile(const std::string &name)
{
    char path[MAX_PATH] = "";
    char *part = nullptr;
    const DWORD length = SearchPathA(nullptr, name.c_str(), nullptr, sizeof path, path, &part);
    return length && length < sizeof path ? path : "";
}

bool ReadFileBytes(const std::string &path, std::vector<uint8_t> *bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bytes->resize(size == INVALID_FILE_SIZE ? 0 : (size < kMostBytesRead ? size : kMostBytesRead));
    DWORD got = 0;
    const bool ok =
        bytes->empty() || (ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) != 0);
    CloseHandle(file);
    bytes->resize(ok ? got : 0);
    return ok;
}

struct Missing {
    std::string dll, neededBy;
    DWORD error = 0;
};

// Depth first through the import tables: the first DLL that the loader
// cannot map, and the module that needs it.  A DLL that maps is followed
// into its own imports, since what it lacks fails the plug-in as well.
bool FindMissing(const std::string &file, int depth, std::set<std::string> &seen, Missing *missing)
{
    std::vector<uint8_t> bytes;
    if (depth > kDeepestWalk || !ReadFileBytes(file, &bytes)) return false;
    const ModuleImage image = ParseModuleImage(bytes);
    for (const std::string &dll : image.imports) {
        char key[MAX_PATH];
        lstrcpynA(key, dll.c_str(), sizeof key);
        CharLowerA(key);
        if (!seen.insert(key).second || GetModuleHandleA(dll.c_str())) continue;
        // Mapped only: no code of it runs, and none of its own imports is loaded.
        HMODULE module = LoadLibraryExA(dll.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        if (!module) {
            *missing = {dll, file, GetLastError()};
            return true;
        }
        char path[MAX_PATH] = "";
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        FreeLibrary(module);
        if (length && length < sizeof path && FindMissing(path, depth + 1, seen, missing)) return true;
    }
    return false;
}

std::string NameOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string SystemErrorText(DWORD error)
{
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        text[--length] = '\0';
    std::string message(text, length);
    // The texts that name the file ("%1 is not a valid Win32 application").
    for (size_t at; (at = message.find("%1")) != std::string::npos;) message.replace(at, 2, "it");
    std::string out = "error " + std::to_string(error);
    return length ? out + ": " + message : out;
}

PluginLoadFailure ExplainPluginLoadFailure(const std::string &name, DWORD error)
{
    PluginLoadFailure failure;
    failure.error = error;
    failure.errorText = SystemErrorText(error);
    const bool bare = IsBareName(name);
    failure.file = bare ? SearchedFile(name) : (FileExists(name) ? name : "");
    const std::string setPath = "rivudazu-ctl set " CONFIG_TVCONTROL_DLL " PATH";
    if (failure.file.empty()) {
        failure.cause = bare ? "the library search finds no file named " + name : "there is no file " + name;
        failure.advice = bare ? "put the plug-in beside the host program, or give its full path (" + setPath + ")"
                              : "install the plug-in at " + name + ", or name the file where it is (" + setPath + ")";
        return failure;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(failure.file, &bytes)) {
        failure.cause = failure.file + " cannot be read";
        failure.advice = "give the host's user the right to read it";
        return failure;
    }
    const ModuleImage image = ParseModuleImage(bytes);
    const std::string names = CONFIG_TVCONTROL_DLL " must name the plug-in's DLL (" + setPath + ")";
    switch (image.kind) {
    case ModuleKind::NotModule:
        failure.cause = failure.file + " is not a DLL: " + image.problem;
        failure.advice = names;
        return failure;
    case ModuleKind::Malformed:
        failure.cause = failure.file + " is a damaged DLL: " + image.problem;
        failure.advice = "install the plug-in again";
        return failure;
    case ModuleKind::Program:
        failure.cause = failure.file + " is a program, not a DLL";
        failure.advice = names;
        return failure;
    case ModuleKind::Dll:
        break;
    }
    if (image.machine != PE_MACHINE_I386) {
        failure.cause = failure.file + " is a " + MachineName(image.machine) + " DLL: the 32-bit " +
                        "Rivudazu.dll loads only 32-bit x86 plug-ins";
        failure.advice = "install the plug-in's 32-bit DLL and name it (" + setPath + ")";
        return failure;
    }
    std::set<std::string> seen;
    Missing missing;
    if (FindMissing(failure.file, 0, seen, &missing)) {
        failure.missingDependency = missing.dll;
        failure.neededBy = missing.neededBy;
        failure.cause = failure.file + " needs " + missing.dll +
                        (missing.neededBy == failure.file ? "" : " (through " + NameOf(missing.neededBy) + ")") +
                        ", which the loader cannot find (" + SystemErrorText(missing.error) + ")";
        // A plug-in named by its path does not bring its own directory into the search.
        const std::string beside = DirectoryOf(failure.file) + "\\" + missing.dll;
        failure.advice = "put " + missing.dll + " beside the host program (here: " + ProgramDirectory() +
                         ") or in a directory on PATH" +
                         (FileExists(beside) ? std::string("; the copy beside the plug-in is not searched") : "") +
                         "; a plug-in built with MinGW needs its runtime DLLs, or to be linked with -static";
        return failure;
    }
    failure.cause = "the loader refused " + failure.file + " (" + failure.errorText +
                    "): its DLLs are all found, so its start-up code (DllMain) failed";
    failure.advice = "ask the plug-in's maker: it refuses to load in this process";
    return failure;
}
