// plugin_path.cpp - the plug-in as the loader resolved it: the module's own
// path, the file behind it, the search directory it came from, and whether
// that directory is open to planting.
#include "tools/rivudazu-ctl/plugin_path.h"

#include <aclapi.h>
#include <tlhelp32.h>

#include "core/config_rules.h"
#include "testdevices/windows/program_directory.h"
#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/registry_views.h"
#include "tuner/plugin_protocol.h"

#include <algorithm>
#include <cstring>

namespace {

// What lets a user put a file of their own into a directory: adding one, or
// rewriting the access list or the owner so as to be allowed to.
const DWORD kPlantingRights = FILE_ADD_FILE | WRITE_DAC | WRITE_OWNER;

// Subfolders of System32 that WoW64 leaves alone.
const char *const kNotRedirected[] = {"catroot", "catroot2", "drivers\\etc", "driverstore", "logfiles", "spool"};

std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

std::string FullPath(const std::string &path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length && length < sizeof full ? std::string(full, length) : path;
}

std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : WithoutTrailingSeparator(path.substr(0, slash + 1));
}

bool SamePath(const std::string &a, const std::string &b)
{
    return lstrcmpiA(WithoutTrailingSeparator(a).c_str(), WithoutTrailingSeparator(b).c_str()) == 0;
}

// The part of path below directory ("x.dll" for C:\dir\x.dll), or "" when it
// does not lie below it.
std::string Below(const std::string &path, const std::string &directory)
{
    const std::string dir = WithoutTrailingSeparator(directory);
    if (dir.empty() || path.size() <= dir.size() + 1 || path[dir.size()] != '\\') return "";
    if (_strnicmp(path.c_str(), dir.c_str(), dir.size()) != 0) return "";
    return path.substr(dir.size() + 1);
}

bool IsBareName(const std::string &name) { return name.find_first_of("\\/:") == std::string::npos; }

// What a path query wrote into its MAX_PATH buffer, or "" when it failed (0)
// or the path did not fit (a length of the buffer or more).
std::string QueriedPath(const char *path, DWORD length) { return length && length < MAX_PATH ? path : ""; }

std::string SystemDirectory()
{
    char path[MAX_PATH] = "";
    return QueriedPath(path, GetSystemDirectoryA(path, sizeof path));
}

std::string Wow64Directory()
{
    char path[MAX_PATH] = "";
    return QueriedPath(path, GetSystemWow64DirectoryA(path, sizeof path));
}

std::string WindowsDirectory()
{
    char path[MAX_PATH] = "";
    return QueriedPath(path, GetWindowsDirectoryA(path, sizeof path));
}

std::string CurrentDirectory()
{
    char path[MAX_PATH] = "";
    return QueriedPath(path, GetCurrentDirectoryA(sizeof path, path));
}

// Under WoW64 a path below System32 names a file in SysWOW64 for this
// process: the file behind it, or "" when the path is not redirected.
std::string RedirectedFile(const std::string &path)
{
    if (!OnWow64()) return "";
    const std::string rest = Below(path, SystemDirectory());
    if (rest.empty()) return "";
    for (const char *exempt : kNotRedirected)
        if (_strnicmp(rest.c_str(), exempt, std::strlen(exempt)) == 0 &&
            (rest.size() == std::strlen(exempt) || rest[std::strlen(exempt)] == '\\'))
            return "";
    const std::string wow64 = Wow64Directory();
    return wow64.empty() ? "" : wow64 + "\\" + rest;
}

// Whether the real System32 (the 64-bit one) holds the file, seen with the
// redirection off for this thread.
bool InRealSystem32(const std::string &path)
{
    PVOID old = nullptr;
    if (!Wow64DisableWow64FsRedirection(&old)) return false;
    const bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    Wow64RevertWow64FsRedirection(old);
    return exists;
}

void DescribeRedirection(PluginFile &file)
{
    const std::string configured = FullPath(file.name);
    const std::string behind = RedirectedFile(configured);
    if (behind.empty()) return;
    file.redirected = true;
    file.redirection = CONFIG_TVCONTROL_DLL " names " + configured +
                       ", but System32 is SysWOW64 for 32-bit programs: " +
                       (file.loaded ? "the loader took " + file.file : "the loader looked for " + behind) + "; ";
    file.redirection += InRealSystem32(configured) ? "the file of that name in the real System32 (64-bit) is not used"
                                                   : "the real System32 holds no file of that name";
    file.redirection +=
        ". Put the 32-bit plug-in elsewhere and give that full path (rivudazu-ctl set " CONFIG_TVCONTROL_DLL " PATH)";
}

void DescribeSearch(PluginFile &file)
{
    const std::string directory = DirectoryOf(file.file);
    const std::string current = CurrentDirectory();
    const std::string system = OnWow64() ? Wow64Directory() : SystemDirectory();
    if (SamePath(directory, ProgramDirectory()))
        file.resolvedFrom = "the program's directory";
    else if (SamePath(directory, system))
        file.resolvedFrom = "the system directory";
    else if (SamePath(directory, WindowsDirectory()))
        file.resolvedFrom = "the Windows directory";
    else if (SamePath(directory, current))
        file.resolvedFrom = "the current directory";
    else
        file.resolvedFrom = "a directory on PATH";

    const std::string advice =
        ": anyone who can put a DLL of that name there has it loaded into the host. Give " CONFIG_TVCONTROL_DLL
        " as a full path in a directory only administrators can write to (rivudazu-ctl set " CONFIG_TVCONTROL_DLL
        " PATH)";
    if (file.resolvedFrom == "the current directory")
        file.warnings.push_back(CONFIG_TVCONTROL_DLL
                                " is a bare name and the loader took it from the current directory (" +
                                directory + ")" + advice);
    std::string who;
    bool unknown = false;
    if (AnyUserMayAddFiles(directory, &who, &unknown))
        file.warnings.push_back(CONFIG_TVCONTROL_DLL " is a bare name and the loader took it from " + directory +
                                ", a directory any user can write to (" + who + " may add files)" + advice);
    else if (unknown)
        file.warnings.push_back("the access list of " + directory +
                                " cannot be read: whether any user can plant a DLL there is unknown");
}

}  // namespace

std::vector<HMODULE> LoadedModules()
{
    std::vector<HMODULE> modules;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return modules;
    MODULEENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
        modules.push_back(entry.hModule);
    CloseHandle(snapshot);
    return modules;
}

bool AnyUserMayAddFiles(const std::string &directory, std::string *who, bool *unknown)
{
    *unknown = false;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(directory.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        *unknown = true;
        return false;
    }
    if (!dacl) {  // no access list at all: everyone may do everything
        LocalFree(descriptor);
        *who = "Everyone (the directory has no access list)";
        return true;
    }
    struct Group {
        WELL_KNOWN_SID_TYPE type;
        const char *name;
        BYTE sid[SECURITY_MAX_SID_SIZE];
    } groups[] = {{WinWorldSid, "Everyone", {}},
                  {WinBuiltinUsersSid, "Users", {}},
                  {WinAuthenticatedUserSid, "Authenticated Users", {}}};
    for (Group &group : groups) {
        DWORD size = sizeof group.sid;
        if (!CreateWellKnownSid(group.type, nullptr, group.sid, &size)) std::memset(group.sid, 0, sizeof group.sid);
    }
    // A user of the machine holds all three groups: the entries for them are
    // taken in order, a right denied before it is allowed staying denied.
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD denied = 0;
    bool mayAdd = false;
    for (DWORD i = 0; i < dacl->AceCount && !mayAdd; ++i) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void **>(&header)) || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        // Both entry kinds share one layout: header, mask, SID.
        ACCESS_ALLOWED_ACE *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        PSID sid = &ace->SidStart;
        DWORD mask = ace->Mask;
        MapGenericMask(&mask, &mapping);
        for (const Group &group : groups) {
            if (!IsValidSid(const_cast<BYTE *>(group.sid)) || !EqualSid(sid, const_cast<BYTE *>(group.sid))) continue;
            if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
                denied |= mask;
            } else if (mask & kPlantingRights & ~denied) {
                mayAdd = true;
                *who = group.name;
            }
            break;
        }
    }
    LocalFree(descriptor);
    return mayAdd;
}

PluginFile LocatePluginFile(const std::vector<HMODULE> &beforeBringUp)
{
    PluginFile file;
    const ValueReport configured = InspectValue(*FindConfigValue(CONFIG_TVCONTROL_DLL), -1);
    file.name = configured.inForce.value;
    file.configured = !configured.inForce.isDefault && !file.name.empty();
    if (!file.configured) return file;
    file.bareName = IsBareName(file.name);

    const std::vector<HMODULE> afterBringUp = LoadedModules();
    HMODULE module = LoadLibraryA(file.name.c_str());
    file.loadError = module ? 0 : GetLastError();
    file.loaded = module != nullptr;
    if (!module) file.loadFailure = ExplainPluginLoadFailure(file.name, file.loadError);
    if (module) {
        file.hasSetTvParam = GetProcAddress(module, PROC_SET_TV_PARAM) != nullptr;
        char path[MAX_PATH] = "";
        file.modulePath = QueriedPath(path, GetModuleFileNameA(module, path, sizeof path));
        auto holds = [module](const std::vector<HMODULE> &list) {
            return std::find(list.begin(), list.end(), module) != list.end();
        };
        file.keptByLibrary = holds(afterBringUp) && !holds(beforeBringUp);
        FreeLibrary(module);
        const std::string behind = RedirectedFile(file.modulePath);
        file.file = behind.empty() ? file.modulePath : behind;
    }
    if (!file.bareName) DescribeRedirection(file);
    if (file.bareName && file.loaded) DescribeSearch(file);
    return file;
}

std::string PluginFileText(const PluginFile &file)
{
    if (!file.configured) return "";
    std::string out = "TV control plug-in file:\n";
    out += "  configured:   " + file.name +
           (file.bareName ? " (a bare name: the library search resolves it)\n" : " (a full path)\n");
    if (!file.loaded) {
        out += "  loaded:       none: the loader refused it, " + file.loadFailure.errorText + "\n";
        out += "  why:          " + file.loadFailure.cause + "\n";
        out += "  what to do:   " + file.loadFailure.advice + "\n";
    } else {
        out += "  loaded:       " + file.file;
        if (!file.resolvedFrom.empty()) out += ", from " + file.resolvedFrom;
        out += file.keptByLibrary ? "; held by Rivudazu.dll\n"
                                  : "; Rivudazu.dll did not keep it (this is the file the loader takes for the name)\n";
        if (file.file != file.modulePath)
            out += "  module path:  " + file.modulePath + " (as the module names itself)\n";
    }
    if (file.redirected) out += "  redirection:  " + file.redirection + "\n";
    for (const std::string &warning : file.warnings) out += "  WARNING:      " + warning + "\n";
    return out;
}

std::string PluginFileJson(const PluginFile &file)
{
    if (!file.configured) return "null";
    JsonArray warnings;
    for (const std::string &warning : file.warnings) warnings.Add(JsonString(warning));
    JsonObject out;
    out.AddString("configured", file.name).AddBool("bareName", file.bareName).AddBool("loaded", file.loaded);
    if (file.loaded) {
        out.AddString("file", file.file).AddString("modulePath", file.modulePath);
        out.AddBool("keptByLibrary", file.keptByLibrary);
    } else {
        const PluginLoadFailure &failure = file.loadFailure;
        out.AddNull("file").AddNumber("loadError", file.loadError).AddString("loadErrorText", failure.errorText);
        out.AddString("onDisk", failure.file).AddString("missingDependency", failure.missingDependency);
        out.AddString("why", failure.cause).AddString("advice", failure.advice);
    }
    out.AddBool("redirected", file.redirected);
    if (file.redirected) out.AddString("redirection", file.redirection);
    if (file.resolvedFrom.empty())
        out.AddNull("resolvedFrom");
    else
        out.AddString("resolvedFrom", file.resolvedFrom);
    out.Add("warnings", warnings.Text());
    return out.Text();
}
