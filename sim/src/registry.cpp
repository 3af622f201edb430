// registry.cpp - the registry: three predefined roots, keys with access rights, typed values.
#include "sim_internal.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

using sim::internal::Lower;
using sim::internal::NoteMisuse;
using sim::internal::ShouldFail;

// The type is stored and handed back as a label only: the bytes are never interpreted or checked
// against it.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;  // exactly as set: a string set without terminator has none
};

// A key is owned jointly by its parent's map and by the open handles on it, so a key taken out of
// the tree stays in memory while a handle still refers to it.
struct Key {
    std::map<std::string, std::shared_ptr<Key>> subkeys;  // by lower-case name
    std::map<std::string, Value> values;                  // by lower-case name; "" is the default value
    // Set when the key leaves the tree and never cleared. Creating the same path again makes a new
    // Key, so handles on the old one stay dead.
    bool deleted = false;
};

// What a key handle refers to.  Closed handles stay here (handle values are
// never reused), so a second close or a use after close is recognised.
struct OpenKey {
    // Null once closed is set, so closed must be tested before this pointer is followed.
    std::shared_ptr<Key> key;
    // The rights asked for at opening. They belong to the handle, so two handles on one key can
    // differ in what they allow.
    REGSAM access;
    bool closed;
};

std::shared_ptr<Key> g_classesRoot = std::make_shared<Key>();
std::shared_ptr<Key> g_currentUser = std::make_shared<Key>();
std::shared_ptr<Key> g_localMachine = std::make_shared<Key>();
// By handle value. The predefined roots have no entry here and are recognised by PredefinedRoot
// instead.
std::map<uintptr_t, OpenKey> g_handles;

void NewRoots()
{
    g_classesRoot = std::make_shared<Key>();
    g_currentUser = std::make_shared<Key>();
    g_localMachine = std::make_shared<Key>();
}

// Builds the text for NoteMisuse, such as "RegCloseKey: key 0x1004 closed twice". Text longer than
// the buffer is cut by snprintf.
std::string Describe(const char *call, HKEY key, const char *what)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s: key %#lx %s", call,
                  static_cast<unsigned long>(sim::internal::HandleValue(key)), what);
    return text;
}

// Null means the handle is not a root. Resolve and RegCloseKey ask this first, since a root looked
// up in g_handles would be logged as a misuse.
std::shared_ptr<Key> PredefinedRoot(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT) return g_classesRoot;
    if (key == HKEY_CURRENT_USER) return g_currentUser;
    if (key == HKEY_LOCAL_MACHINE) return g_localMachine;
    return nullptr;
}

// The key behind a handle and the access it was opened with; the predefined
// roots are open for everything.
LSTATUS Resolve(const char *call, HKEY handle, std::shared_ptr<Key> &key, REGSAM &access)
{
    if (std::shared_ptr<Key> root = PredefinedRoot(handle)) {
        key = root;
        access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    auto it = g_handles.find(sim::internal::HandleValue(handle));
    if (it == g_handles.end()) {
        NoteMisuse(Describe(call, handle, "is not a key handle"));
        return ERROR_INVALID_HANDLE;
    }
    if (it->second.closed) {
        NoteMisuse(Describe(call, handle, "used after RegCloseKey"));
        return ERROR_INVALID_HANDLE;
    }
    // Not logged as a misuse: the handle is still open and must still be closed, and the key may
    // have been deleted through another handle.
    if (it->second.key->deleted) return ERROR_KEY_DELETED;
    // The outputs are written only on success, so callers must check the status before using them.
    key = it->second.key;
    access = it->second.access;
    return ERROR_SUCCESS;
}

// Splits a backslash-separated path into lower-case names.  One trailing
// backslash is tolerated; a leading one or an empty name inside is not a path.
bool SplitPath(LPCSTR path, std::vector<std::string> &names)
{
    names.clear();
    // No path means the key itself: the list stays empty and Walk then returns its starting key.
    if (path == nullptr || path[0] == '\0') return true;
    std::string text(path);
    // Only one is removed: "A\B\" gives "a" and "b", while "A\\" with two backslashes still ends
    // in an empty name and is refused, as is "\" alone.
    if (text.back() == '\\') text.pop_back();
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\\', start);
        std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty()) return false;
        names.push_back(Lower(name));
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Follows names that SplitPath has already lower-cased, as the maps are keyed that way. Creates
// nothing; null when a step is missing.
std::shared_ptr<Key> Walk(std::shared_ptr<Key> key, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end()) return nullptr;
        key = it->second;
    }
    return key;
}

// Marks the whole subtree, because handles may be open on keys far below the one deleted. Without
// the mark they would go on reading and writing a detached tree.
void MarkDeleted(Key &key)
{
    key.deleted = true;
    for (auto &entry : key.subkeys) MarkDeleted(*entry.second);
}

// Each call gives a separate handle, even for a key that is already open, and each needs its own
// RegCloseKey.
HKEY NewKeyHandle(const std::shared_ptr<Key> &key, REGSAM access)
{
    HKEY handle = sim::internal::NewHandle<HKEY>();
    g_handles[sim::internal::HandleValue(handle)] = OpenKey{key, access, false};
    return handle;
}

std::string ValueName(LPCSTR name) { return name ? Lower(name) : std::string(); }

// Handle values do not start over, so a handle kept across a reset is reported as "is not a key
// handle" and cannot reach the new tree.
void ResetRegistry()
{
    g_handles.clear();
    NewRoots();
}

void CountRegistry(sim::Accounts &accounts)
{
    // Closed entries remain in the map, so its size would count too many. A handle on a deleted
    // key still counts until it is closed.
    for (const auto &entry : g_handles)
        if (!entry.second.closed) ++accounts.registryKeys;
}

sim::internal::Part g_part("registry", ResetRegistry, CountRegistry);

}  // namespace

extern "C" {

SIM_API LSTATUS WINAPI RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY *result)
{
    (void)options;
    // Cleared before anything can fail, so the caller finds a null handle after every error.
    if (result) *result = nullptr;
    // An injected failure comes before the handle is resolved, so such a call logs no misuse for a
    // bad handle.
    if (ShouldFail("RegOpenKeyExA")) return ERROR_ACCESS_DENIED;
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Key> parent;
    REGSAM parentAccess = 0;
    LSTATUS status = Resolve("RegOpenKeyExA", root, parent, parentAccess);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    if (!SplitPath(subKey, names)) return ERROR_FILE_NOT_FOUND;
    std::shared_ptr<Key> key = Walk(parent, names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    *result = NewKeyHandle(key, access);
    return ERROR_SUCCESS;
}

SIM_API LSTATUS WINAPI RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                                       REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY *result, LPDWORD disposition)
{
    (void)className;
    (void)options;
    (void)security;
    // Cleared first here too, so no error path leaves an old handle in place.
    if (result) *result = nullptr;
    if (ShouldFail("RegCreateKeyExA")) return ERROR_ACCESS_DENIED;
    if (result == nullptr || reserved != 0) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Key> key;
    REGSAM parentAccess = 0;
    LSTATUS status = Resolve("RegCreateKeyExA", root, key, parentAccess);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    if (!SplitPath(subKey, names)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    for (const std::string &name : names) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end()) {
            // The right is needed only for the first missing name; keys below it are made under a
            // key this call created. With "a" present, "a\b\c" is checked at "b" and not at "c". A
            // refusal therefore comes before anything was added.
            if (!created && (parentAccess & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
            it = key->subkeys.emplace(name, std::make_shared<Key>()).first;
            created = true;
        }
        key = it->second;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewKeyHandle(key, access);
    return ERROR_SUCCESS;
}

// Data null: only the size.  Too small: ERROR_MORE_DATA with the type and the
// size needed (the buffer then holds the part that fitted, unterminated, as
// its contents are undefined).  Absent: ERROR_FILE_NOT_FOUND, nothing written.
SIM_API LSTATUS WINAPI RegQueryValueExA(HKEY handle, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD size)
{
    if (ShouldFail("RegQueryValueExA")) return ERROR_ACCESS_DENIED;
    std::shared_ptr<Key> key;
    REGSAM access = 0;
    LSTATUS status = Resolve("RegQueryValueExA", handle, key, access);
    if (status != ERROR_SUCCESS) return status;
    // Data without a size is refused because the capacity of the buffer would be unknown.
    if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
    if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // A null name and "" both become the empty key of the map, the default value.
    auto it = key->values.find(ValueName(name));
    if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
    const Value &value = it->second;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (type) *type = value.type;
    if (data == nullptr) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    // With 6 bytes stored and a size of 4, four bytes are copied, size becomes 6 and the caller
    // can retry with a larger buffer.
    if (*size < needed) {
        if (*size) std::memcpy(data, value.data.data(), *size);
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty value skips the copy, as the data pointer of an empty vector may be null.
    if (needed) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

SIM_API LSTATUS WINAPI RegSetValueExA(HKEY handle, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data,
                                      DWORD size)
{
    (void)reserved;
    if (ShouldFail("RegSetValueExA")) return ERROR_ACCESS_DENIED;
    std::shared_ptr<Key> key;
    REGSAM access = 0;
    LSTATUS status = Resolve("RegSetValueExA", handle, key, access);
    if (status != ERROR_SUCCESS) return status;
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // Creates the value if it is absent; otherwise both type and data are replaced. This must stay
    // after the checks, or a refused call would leave an empty value behind.
    Value &value = key->values[ValueName(name)];
    value.type = type;
    value.data.assign(data, data + size);
    return ERROR_SUCCESS;
}

SIM_API LSTATUS WINAPI RegDeleteValueA(HKEY handle, LPCSTR name)
{
    if (ShouldFail("RegDeleteValueA")) return ERROR_ACCESS_DENIED;
    std::shared_ptr<Key> key;
    REGSAM access = 0;
    LSTATUS status = Resolve("RegDeleteValueA", handle, key, access);
    if (status != ERROR_SUCCESS) return status;
    if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return key->values.erase(ValueName(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Deletes a key that has no subkeys; handles still open on it then report
// ERROR_KEY_DELETED.
SIM_API LSTATUS WINAPI RegDeleteKeyA(HKEY handle, LPCSTR subKey)
{
    if (ShouldFail("RegDeleteKeyA")) return ERROR_ACCESS_DENIED;
    std::shared_ptr<Key> parent;
    REGSAM access = 0;
    LSTATUS status = Resolve("RegDeleteKeyA", handle, parent, access);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    // A path that passes here has at least one name, which names.back() below relies on.
    if (subKey == nullptr || subKey[0] == '\0' || !SplitPath(subKey, names)) return ERROR_INVALID_PARAMETER;
    std::string last = names.back();
    names.pop_back();
    // The last name is split off because the entry has to be erased from its parent's map.
    parent = Walk(parent, names);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = parent->subkeys.find(last);
    if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    if (!it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // Must come before the erase, which may release the last reference to the key and invalidates
    // the iterator.
    MarkDeleted(*it->second);
    parent->subkeys.erase(it);
    return ERROR_SUCCESS;
}

// With a subkey: deletes it and everything below it.  Without: empties the
// key itself (values and subkeys), which stays.
SIM_API LSTATUS WINAPI RegDeleteTreeA(HKEY handle, LPCSTR subKey)
{
    if (ShouldFail("RegDeleteTreeA")) return ERROR_ACCESS_DENIED;
    std::shared_ptr<Key> key;
    REGSAM access = 0;
    LSTATUS status = Resolve("RegDeleteTreeA", handle, key, access);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    if (!SplitPath(subKey, names)) return ERROR_FILE_NOT_FOUND;
    // Only the keys below are marked: this key stays in the tree, so handles on it, this one
    // included, keep working.
    if (names.empty()) {
        for (auto &entry : key->subkeys) MarkDeleted(*entry.second);
        key->subkeys.clear();
        key->values.clear();
        return ERROR_SUCCESS;
    }
    std::string last = names.back();
    names.pop_back();
    std::shared_ptr<Key> parent = Walk(key, names);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = parent->subkeys.find(last);
    if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    MarkDeleted(*it->second);
    parent->subkeys.erase(it);
    return ERROR_SUCCESS;
}

SIM_API LSTATUS WINAPI RegCloseKey(HKEY handle)
{
    // An injected failure leaves the handle open, so it still counts as live and can be closed by
    // a later call.
    if (ShouldFail("RegCloseKey")) return ERROR_INVALID_HANDLE;
    if (PredefinedRoot(handle)) return ERROR_SUCCESS;  // closing a predefined root does nothing
    auto it = g_handles.find(sim::internal::HandleValue(handle));
    if (it == g_handles.end()) {
        NoteMisuse(Describe("RegCloseKey", handle, "is not a key handle"));
        return ERROR_INVALID_HANDLE;
    }
    if (it->second.closed) {
        NoteMisuse(Describe("RegCloseKey", handle, "closed twice"));
        return ERROR_INVALID_HANDLE;
    }
    // The entry is kept to recognise later use; only its share of the key is released, which frees
    // a deleted key once no other handle holds it.
    it->second.closed = true;
    it->second.key.reset();
    return ERROR_SUCCESS;
}

}  // extern "C"
