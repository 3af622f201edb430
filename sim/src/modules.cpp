// modules.cpp - loading libraries: library files (shared objects) and fake in-memory modules.
//
// A library file is loaded the way a DLL is: its entry point "DllMain" runs
// with DLL_PROCESS_ATTACH and may refuse the load, its exports are found by
// decorated name or ordinal in its "SimExportTable", and every load to a
// count of one maps a fresh copy of the object so that its statics start
// anew, as in a new process.  A file kept mapped (KeepLibraryFileMapped) is
// mapped once instead, and has its writable data put back at each such load.
#include "sim_internal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

using sim::internal::NoteMisuse;
using sim::internal::ShouldFail;

typedef BOOL(WINAPI *DllMainProc)(HINSTANCE, DWORD, LPVOID);

struct Module {
    std::string key;  // normalised name
    bool fake = false;
    bool loaded = false;
    int refs = 0;
    // library file
    void *object = nullptr;
    std::string copyPath;
    DllMainProc dllMain = nullptr;
    const sim::SimExport *exports = nullptr;
    // fake module: the exports as registered when it was loaded
    sim::FakeModule fakeModule;
};

std::map<std::string, std::string> g_libraryFiles;     // name -> path; kept across Reset
std::map<std::string, sim::FakeModule> g_fakeModules;  // name -> module
// Every module handle handed out since the last Reset, loaded or not, so
// that a use after the last FreeLibrary is recognised.
std::map<uintptr_t, Module> g_modules;
// Copies whose object the dynamic loader kept mapped after dlclose (an
// object marked never to be unloaded): kept on disk until the process ends,
// so that a sanitizer report can still name the code in them.
std::vector<std::string> g_residentCopies;

// A library file kept mapped: its one mapping, and its writable data as that
// mapping first held it (after its constructors, before its entry point).
struct DataImage {
    unsigned char *start;
    std::vector<unsigned char> bytes;
};
struct KeptObject {
    void *object = nullptr;
    DllMainProc dllMain = nullptr;
    const sim::SimExport *exports = nullptr;
    std::vector<DataImage> data;
};
std::set<std::string> g_keepMapped;               // names; kept across Reset
std::map<std::string, KeptObject> g_keptObjects;  // by name; never unmapped

// Removes the copies still on disk when the process ends.
struct CopyCleanup {
    ~CopyCleanup()
    {
        for (const auto &entry : g_modules)
            if (!entry.second.copyPath.empty()) unlink(entry.second.copyPath.c_str());
        for (const std::string &path : g_residentCopies) unlink(path.c_str());
    }
} g_copyCleanup;

// Names match without regard to case, directory or a ".dll" ending.
std::string Normalise(const std::string &name)
{
    std::string base(name);
    size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    base = sim::internal::Lower(base);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.erase(base.size() - 4);
    return base;
}

HMODULE AsHandle(uintptr_t value) { return reinterpret_cast<HMODULE>(value); }

uintptr_t LoadedHandle(const std::string &key)
{
    for (const auto &entry : g_modules)
        if (entry.second.loaded && entry.second.key == key) return entry.first;
    return 0;
}

// The handle GetModuleHandleA(null) gives: the program itself.
uintptr_t ProgramHandle()
{
    static const uintptr_t handle = sim::internal::NewHandleValue();
    return handle;
}

std::string Describe(const char *call, HMODULE module, const char *what)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s: module %p %s", call, static_cast<void *>(module), what);
    return text;
}

std::string CopyDirectory()
{
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Copies are named after the process that made them, so that the copies left
// by a process that crashed can be told from those of one still running.
void RemoveCopiesOfEndedProcesses()
{
    static bool done = false;
    if (done) return;
    done = true;
    DIR *dir = opendir(CopyDirectory().c_str());
    if (dir == nullptr) return;
    while (dirent *entry = readdir(dir)) {
        long pid = 0;
        char rest[32];
        if (std::sscanf(entry->d_name, "sim-module-%ld-%31s", &pid, rest) != 2 || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlink((CopyDirectory() + "/" + entry->d_name).c_str());
    }
    closedir(dir);
}

bool CopyFile(const std::string &from, std::string &to)
{
    RemoveCopiesOfEndedProcesses();
    FILE *in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    std::string pattern = CopyDirectory() + "/sim-module-" + std::to_string(static_cast<long>(getpid())) + "-XXXXXX.so";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemps(name.data(), 3);
    if (fd < 0) {
        std::fclose(in);
        return false;
    }
    FILE *out = fdopen(fd, "wb");
    bool ok = out != nullptr;
    char buffer[65536];
    size_t got;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out)
        ok = (std::fclose(out) == 0) && ok;
    else
        close(fd);
    to = name.data();
    if (!ok) unlink(to.c_str());
    return ok;
}

void UnmapCopy(Module &module)
{
    if (module.object) dlclose(module.object);
    module.object = nullptr;
    if (module.copyPath.empty()) return;
    if (void *still = dlopen(module.copyPath.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        g_residentCopies.push_back(module.copyPath);
    } else {
        unlink(module.copyPath.c_str());
    }
    module.copyPath.clear();
}

// Detach (reserved non-null: the process is ending) and unmap.
void Unload(uintptr_t handle, LPVOID reserved)
{
    Module &module = g_modules[handle];
    module.loaded = false;
    module.refs = 0;
    if (!module.fake) {
        if (module.dllMain) module.dllMain(AsHandle(handle), DLL_PROCESS_DETACH, reserved);
        UnmapCopy(module);
        module.dllMain = nullptr;
        module.exports = nullptr;
    }
    module.fakeModule = sim::FakeModule();
}

// Outside the address sanitizer's view: the data of an instrumented object
// holds the poisoned red zones around its globals, which belong to the image
// as much as the globals do.  Not traced for a fuzzer's coverage either: it
// runs at every load and its loop says nothing about the program.
#if defined(__clang__)
#define SIM_RAW_COPY __attribute__((no_sanitize("address", "coverage")))
#else
#define SIM_RAW_COPY __attribute__((no_sanitize("address")))
#endif
SIM_RAW_COPY void CopyRawBytes(unsigned char *to, const unsigned char *from, size_t size)
{
    // Volatile, so that the loop is not turned into a (checked) memcpy call.
    volatile unsigned char *out = to;
    size_t i = 0;
    for (; i < size && reinterpret_cast<uintptr_t>(to + i) % sizeof(uint64_t) != 0; ++i) out[i] = from[i];
    for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
        uint64_t word;
        for (size_t b = 0; b < sizeof word; ++b) reinterpret_cast<unsigned char *>(&word)[b] = from[i + b];
        *reinterpret_cast<volatile uint64_t *>(to + i) = word;
    }
    for (; i < size; ++i) out[i] = from[i];
}

struct SegmentSearch {
    ElfW(Addr) base;
    std::vector<DataImage> *data;
    bool found;
};

uintptr_t PageDown(uintptr_t address)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return address & ~(page - 1);
}

void AddImage(std::vector<DataImage> &data, uintptr_t from, uintptr_t to)
{
    if (to <= from) return;
    DataImage image{reinterpret_cast<unsigned char *>(from), std::vector<unsigned char>(to - from)};
    CopyRawBytes(image.bytes.data(), image.start, image.bytes.size());
    data.push_back(std::move(image));
}

// The writable segments of the object at search->base, less the part the
// loader made read-only after relocation.
int ImageWritableData(struct dl_phdr_info *info, size_t, void *context)
{
    SegmentSearch *search = static_cast<SegmentSearch *>(context);
    if (info->dlpi_addr != search->base || search->found) return 0;
    search->found = true;
    uintptr_t relroFrom = 0, relroTo = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_GNU_RELRO) continue;
        relroFrom = PageDown(info->dlpi_addr + header.p_vaddr);
        relroTo = PageDown(info->dlpi_addr + header.p_vaddr + header.p_memsz);
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) == 0) continue;
        const uintptr_t from = info->dlpi_addr + header.p_vaddr;
        const uintptr_t to = from + header.p_memsz;
        if (relroTo <= from || relroFrom >= to) {
            AddImage(*search->data, from, to);
        } else {
            AddImage(*search->data, from, relroFrom);
            AddImage(*search->data, relroTo, to);
        }
    }
    return 1;
}

// The one mapping of a file kept mapped, made at its first load.
KeptObject *MapKeptObject(const std::string &key, const std::string &path)
{
    auto kept = g_keptObjects.find(key);
    if (kept != g_keptObjects.end()) {
        for (const DataImage &image : kept->second.data)
            CopyRawBytes(image.start, image.bytes.data(), image.bytes.size());
        return &kept->second;
    }
    KeptObject object;
    object.object = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (object.object == nullptr) {
        std::fprintf(stderr, "sim: LoadLibraryA: %s\n", dlerror());
        return nullptr;
    }
    struct link_map *map = nullptr;
    if (dlinfo(object.object, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        std::fprintf(stderr, "sim: LoadLibraryA: no link map for %s\n", path.c_str());
        dlclose(object.object);
        return nullptr;
    }
    SegmentSearch search{map->l_addr, &object.data, false};
    dl_iterate_phdr(ImageWritableData, &search);
    object.dllMain = reinterpret_cast<DllMainProc>(dlsym(object.object, "DllMain"));
    object.exports = static_cast<const sim::SimExport *>(dlsym(object.object, "SimExportTable"));
    return &(g_keptObjects[key] = std::move(object));
}

HMODULE LoadLibraryFile(const std::string &key, const std::string &path)
{
    Module module;
    module.key = key;
    if (g_keepMapped.count(key)) {
        KeptObject *kept = MapKeptObject(key, path);
        if (kept == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // The module record does not own the mapping: Unload leaves it be.
        module.dllMain = kept->dllMain;
        module.exports = kept->exports;
    } else {
        if (!CopyFile(path, module.copyPath)) {
            std::fprintf(stderr, "sim: LoadLibraryA: cannot copy %s\n", path.c_str());
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        module.object = dlopen(module.copyPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module.object == nullptr) {
            std::fprintf(stderr, "sim: LoadLibraryA: %s\n", dlerror());
            unlink(module.copyPath.c_str());
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        module.dllMain = reinterpret_cast<DllMainProc>(dlsym(module.object, "DllMain"));
        module.exports = static_cast<const sim::SimExport *>(dlsym(module.object, "SimExportTable"));
    }
    module.loaded = true;
    module.refs = 1;
    uintptr_t handle = sim::internal::NewHandleValue();
    DllMainProc dllMain = module.dllMain;
    g_modules[handle] = std::move(module);
    // Entered before the attach runs: the entry point may use its own handle.
    if (dllMain && !dllMain(AsHandle(handle), DLL_PROCESS_ATTACH, nullptr)) {
        // A refused attach is followed at once by the detach, then the unload.
        Unload(handle, nullptr);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return AsHandle(handle);
}

void ResetModules()
{
    bool unloaded = false;
    for (auto &entry : g_modules) {
        if (!entry.second.loaded) continue;
        std::fprintf(stderr, "sim: Reset: module \"%s\" still loaded (leaked), unloading it\n",
                     entry.second.key.c_str());
        Unload(entry.first, reinterpret_cast<LPVOID>(1));
        unloaded = true;
    }
    g_modules.clear();
    g_fakeModules.clear();
    // What a detach wrote belongs to the machine that ended, not to the fresh one.
    if (unloaded) sim::ClearDebugOutput();
}

void CountModules(sim::Accounts &accounts)
{
    for (const auto &entry : g_modules)
        if (entry.second.loaded) ++accounts.modules;
}

sim::internal::Part g_part("modules", ResetModules, CountModules);

}  // namespace

extern "C" {

SIM_API HMODULE WINAPI LoadLibraryA(LPCSTR name)
{
    if (ShouldFail("LoadLibraryA")) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string key = Normalise(name);
    if (uintptr_t handle = LoadedHandle(key)) {
        ++g_modules[handle].refs;
        return AsHandle(handle);
    }
    auto file = g_libraryFiles.find(key);
    if (file != g_libraryFiles.end()) return LoadLibraryFile(key, file->second);
    auto fake = g_fakeModules.find(key);
    if (fake != g_fakeModules.end()) {
        uintptr_t handle = sim::internal::NewHandleValue();
        Module &module = g_modules[handle];
        module.key = key;
        module.fake = true;
        module.loaded = true;
        module.refs = 1;
        module.fakeModule = fake->second;
        return AsHandle(handle);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// name below 0x10000 is an ordinal.  Library files: decorated names or
// ordinals of "SimExportTable"; fake modules: plain names only.
SIM_API FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR name)
{
    if (ShouldFail("GetProcAddress")) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto it = g_modules.find(sim::internal::HandleValue(handle));
    if (it == g_modules.end()) {
        if (sim::internal::HandleValue(handle) != ProgramHandle() && handle != nullptr)
            NoteMisuse(Describe("GetProcAddress", handle, "is not a module handle"));
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    Module &module = it->second;
    if (!module.loaded) {
        NoteMisuse(Describe("GetProcAddress", handle, "used after its last FreeLibrary"));
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    uintptr_t ordinal = reinterpret_cast<uintptr_t>(name);
    bool byOrdinal = ordinal < 0x10000;
    FARPROC found = nullptr;
    if (module.fake) {
        if (!byOrdinal) {
            auto entry = module.fakeModule.exports.find(name);
            if (entry != module.fakeModule.exports.end()) found = entry->second;
        }
    } else if (module.exports) {
        for (const sim::SimExport *entry = module.exports; entry->name != nullptr; ++entry) {
            if (byOrdinal ? static_cast<uintptr_t>(entry->ordinal) == ordinal : std::strcmp(entry->name, name) == 0) {
                found = entry->address;
                break;
            }
        }
    }
    if (found == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return found;
}

// An injected failure leaves the module loaded.  A fake module with freeFails
// reports failure on every free, but is unloaded all the same at the last one.
SIM_API BOOL WINAPI FreeLibrary(HMODULE handle)
{
    if (ShouldFail("FreeLibrary")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto it = g_modules.find(sim::internal::HandleValue(handle));
    if (it == g_modules.end()) {
        NoteMisuse(Describe("FreeLibrary", handle, "is not a module handle"));
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!it->second.loaded) {
        NoteMisuse(Describe("FreeLibrary", handle, "freed after it was unloaded"));
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool reportsFailure = it->second.fake && it->second.fakeModule.freeFails;
    if (--it->second.refs == 0) Unload(it->first, nullptr);
    if (reportsFailure) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

SIM_API HMODULE WINAPI GetModuleHandleA(LPCSTR name)
{
    ShouldFail("GetModuleHandleA");
    if (name == nullptr) return AsHandle(ProgramHandle());
    if (uintptr_t handle = LoadedHandle(Normalise(name))) return AsHandle(handle);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

SIM_API BOOL WINAPI DisableThreadLibraryCalls(HMODULE handle)
{
    if (ShouldFail("DisableThreadLibraryCalls")) return FALSE;
    auto it = g_modules.find(sim::internal::HandleValue(handle));
    if (it == g_modules.end() || !it->second.loaded) {
        NoteMisuse(Describe("DisableThreadLibraryCalls", handle, "is not a loaded module"));
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"

namespace sim {

void RegisterLibraryFile(const std::string &name, const std::string &path) { g_libraryFiles[Normalise(name)] = path; }

void KeepLibraryFileMapped(const std::string &name) { g_keepMapped.insert(Normalise(name)); }

void RegisterFakeModule(const std::string &name, const FakeModule &module) { g_fakeModules[Normalise(name)] = module; }

// A module loaded now keeps the exports it was loaded with.
void UnregisterFakeModule(const std::string &name) { g_fakeModules.erase(Normalise(name)); }

bool ModuleLoaded(const std::string &name) { return LoadedHandle(Normalise(name)) != 0; }

}  // namespace sim
