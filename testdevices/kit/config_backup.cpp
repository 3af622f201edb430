// config_backup.cpp - the configuration backup in the registry: saved before
// the kit writes, read, and put back.
#include "testdevices/kit/config_backup.h"

#include "core/config_rules.h"

#include <cstdio>
#include <cstring>

const char *const kBackedUpKeys[] = {
    "SOFTWARE", "SOFTWARE\\Orvak", "SOFTWARE\\Orvak\\Vendalore", CONFIG_DRIVERS_KEY, CONFIG_TVCONTROL_KEY,
};
const size_t kBackedUpKeyCount = sizeof(kBackedUpKeys) / sizeof(kBackedUpKeys[0]);

#if defined(KEY_WOW64_32KEY)
const REGSAM kKitRegistryView = KEY_WOW64_32KEY;
#else
const REGSAM kKitRegistryView = 0;
#endif

namespace {

const REGSAM kView = kKitRegistryView;

const HKEY kRoot = HKEY_LOCAL_MACHINE;

ConfigurationBackup Empty()
{
    ConfigurationBackup backup;
    backup.keyFound.assign(kBackedUpKeyCount, false);
    backup.values.resize(2);
    backup.values[0].key = CONFIG_DRIVERS_KEY;
    backup.values[0].name = CONFIG_CAPTURE_DESCRIPTION;
    backup.values[1].key = CONFIG_TVCONTROL_KEY;
    backup.values[1].name = CONFIG_TVCONTROL_DLL;
    return backup;
}

bool KeyExists(const char *path)
{
    HKEY key;
    if (RegOpenKeyExA(kRoot, path, 0, KEY_READ | kView, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// An absent key is deleted already; one with subkeys cannot be.
bool DeleteKey(const char *path)
{
    if (!KeyExists(path)) return true;
#if defined(KEY_WOW64_32KEY)
    return RegDeleteKeyExA(kRoot, path, kView, 0) == ERROR_SUCCESS;
#else
    return RegDeleteKeyA(kRoot, path) == ERROR_SUCCESS;
#endif
}

// present false: absent, or the key is.  False only for a value there that
// cannot be read.
bool ReadValue(const char *path, const char *name, bool *present, DWORD *type, std::vector<BYTE> *data)
{
    *present = false;
    data->clear();
    HKEY key;
    if (RegOpenKeyExA(kRoot, path, 0, KEY_READ | kView, &key) != ERROR_SUCCESS) return true;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data->resize(size);
        status = RegQueryValueExA(key, name, nullptr, type, size ? data->data() : nullptr, &size);
        data->resize(size);
        *present = status == ERROR_SUCCESS;
    } else if (status == ERROR_FILE_NOT_FOUND) {
        status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool WriteValue(const char *path, const char *name, DWORD type, const std::vector<BYTE> &data)
{
    HKEY key;
    if (RegCreateKeyExA(kRoot, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | kView, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool written = RegSetValueExA(key, name, 0, type, data.empty() ? nullptr : data.data(),
                                  static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool DeleteValue(const char *path, const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(kRoot, path, 0, KEY_WRITE | kView, &key) != ERROR_SUCCESS) return !KeyExists(path);
    LSTATUS status = RegDeleteValueA(key, name);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The name of a value's copy in the backup key: its key and its own name.
std::string CopyName(const BackedUpValue &value) { return std::string(value.key) + "\\" + value.name; }

bool IsAncestorOfBackup(const char *path)
{
    const size_t length = std::strlen(path);
    return std::strncmp(CONFIG_BACKUP_KEY, path, length) == 0 && CONFIG_BACKUP_KEY[length] == '\\';
}

std::vector<std::string> MarkerLines(const ConfigurationBackup &backup)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < kBackedUpKeyCount; ++i)
        lines.push_back(std::string("key ") + kBackedUpKeys[i] + (backup.keyFound[i] ? " found" : " absent"));
    for (const BackedUpValue &value : backup.values) {
        std::string line = std::string("value ") + value.key + " " + value.name;
        line += value.present ? " type=" + std::to_string(value.type) + " bytes=" + std::to_string(value.data.size())
                              : std::string(" absent");
        lines.push_back(line);
    }
    return lines;
}

// REG_MULTI_SZ: each line and its zero, then one more zero.
std::vector<BYTE> MultiString(const std::vector<std::string> &lines)
{
    std::vector<BYTE> data;
    for (const std::string &line : lines) {
        data.insert(data.end(), line.begin(), line.end());
        data.push_back(0);
    }
    data.push_back(0);
    return data;
}

std::vector<std::string> Lines(const std::vector<BYTE> &data)
{
    std::vector<std::string> lines;
    std::string line;
    for (BYTE byte : data) {
        if (byte != 0) {
            line += static_cast<char>(byte);
        } else if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// "type=1 bytes=20" into its two numbers.
bool ParseTypeAndSize(const std::string &text, DWORD *type, size_t *size)
{
    unsigned long typeNumber = 0, sizeNumber = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "type=%lu bytes=%lu%c", &typeNumber, &sizeNumber, &end) != 2) return false;
    *type = static_cast<DWORD>(typeNumber);
    *size = sizeNumber;
    return true;
}

// The marker's lines, each as this kit writes it, into backup (the copies'
// presence, types and sizes; not yet their bytes).
bool ParseMarker(const std::vector<std::string> &lines, ConfigurationBackup *backup, std::vector<size_t> *sizes,
                 std::string *problem)
{
    if (lines.size() != kBackedUpKeyCount + backup->values.size()) {
        *problem = "the marker has " + std::to_string(lines.size()) + " lines, not " +
                   std::to_string(kBackedUpKeyCount + backup->values.size());
        return false;
    }
    for (size_t i = 0; i < kBackedUpKeyCount; ++i) {
        const std::string head = std::string("key ") + kBackedUpKeys[i];
        if (lines[i] == head + " found" || lines[i] == head + " absent") {
            backup->keyFound[i] = lines[i] == head + " found";
            continue;
        }
        *problem = "marker line \"" + lines[i] + "\" is not \"" + head + " found\" or \"... absent\"";
        return false;
    }
    sizes->assign(backup->values.size(), 0);
    for (size_t v = 0; v < backup->values.size(); ++v) {
        BackedUpValue &value = backup->values[v];
        const std::string &line = lines[kBackedUpKeyCount + v];
        const std::string head = std::string("value ") + value.key + " " + value.name + " ";
        const std::string rest = line.compare(0, head.size(), head) == 0 ? line.substr(head.size()) : "";
        value.present = rest != "absent";
        if (value.present && !ParseTypeAndSize(rest, &value.type, &(*sizes)[v])) {
            *problem = "marker line \"" + line + "\" is not \"" + head + "type=N bytes=N\" or \"... absent\"";
            return false;
        }
    }
    return true;
}

}  // namespace

BackupState ReadBackup(ConfigurationBackup *backup, std::string *problem)
{
    ConfigurationBackup found = Empty();
    std::string why;
    bool markerPresent = false;
    DWORD markerType = REG_NONE;
    std::vector<BYTE> marker;
    if (!ReadValue(CONFIG_BACKUP_KEY, CONFIG_BACKUP_MARKER, &markerPresent, &markerType, &marker)) {
        why = "its marker cannot be read";
    } else if (!markerPresent) {
        return BackupState::None;
    } else if (markerType != REG_MULTI_SZ) {
        why = "its marker is not REG_MULTI_SZ";
    } else {
        std::vector<size_t> sizes;
        if (ParseMarker(Lines(marker), &found, &sizes, &why)) {
            for (size_t v = 0; v < found.values.size() && why.empty(); ++v) {
                BackedUpValue &value = found.values[v];
                bool present = false;
                DWORD type = REG_NONE;
                std::vector<BYTE> data;
                const std::string name = CopyName(value);
                if (!ReadValue(CONFIG_BACKUP_KEY, name.c_str(), &present, &type, &data))
                    why = "the copy \"" + name + "\" cannot be read";
                else if (present != value.present || (present && (type != value.type || data.size() != sizes[v])))
                    why = "the copy \"" + name + "\" is not what the marker says";
                else
                    value.data = data;
            }
        }
    }
    if (!why.empty()) {
        if (problem) *problem = why;
        return BackupState::Damaged;
    }
    if (backup) *backup = found;
    return BackupState::Pending;
}

bool SaveBackup()
{
    if (ReadBackup(nullptr, nullptr) != BackupState::None) return false;
    // A backup key without its marker is a save that never finished.
    if (!DeleteKey(CONFIG_BACKUP_KEY)) return false;

    // The keys are looked at before the backup key can create any of them.
    ConfigurationBackup backup = Empty();
    for (size_t i = 0; i < kBackedUpKeyCount; ++i) backup.keyFound[i] = KeyExists(kBackedUpKeys[i]);
    bool saved = true;
    for (BackedUpValue &value : backup.values)
        saved = saved && ReadValue(value.key, value.name, &value.present, &value.type, &value.data);
    for (const BackedUpValue &value : backup.values)
        if (saved && value.present)
            saved = WriteValue(CONFIG_BACKUP_KEY, CopyName(value).c_str(), value.type, value.data);
    // The marker last: until it is there, nothing counts as saved.
    saved =
        saved && WriteValue(CONFIG_BACKUP_KEY, CONFIG_BACKUP_MARKER, REG_MULTI_SZ, MultiString(MarkerLines(backup)));
    if (saved) return true;
    DeleteKey(CONFIG_BACKUP_KEY);
    for (size_t i = kBackedUpKeyCount; i-- > 0;)
        if (!backup.keyFound[i] && IsAncestorOfBackup(kBackedUpKeys[i])) DeleteKey(kBackedUpKeys[i]);
    return false;
}

RestoreResult RestoreBackup(ConfigurationBackup *restored, std::string *problem)
{
    ConfigurationBackup backup;
    std::string why;
    switch (ReadBackup(&backup, &why)) {
    case BackupState::None:
        return RestoreResult::NothingPending;
    case BackupState::Damaged:
        if (problem) *problem = why;
        return RestoreResult::Damaged;
    case BackupState::Pending:
        break;
    }
    bool done = true;
    for (const BackedUpValue &value : backup.values)
        done = done && (value.present ? WriteValue(value.key, value.name, value.type, value.data)
                                      : DeleteValue(value.key, value.name));
    // Deepest first; the keys that hold the backup key go once it has gone.
    for (size_t i = kBackedUpKeyCount; done && i-- > 0;)
        if (!backup.keyFound[i] && !IsAncestorOfBackup(kBackedUpKeys[i])) done = DeleteKey(kBackedUpKeys[i]);
    done = done && DeleteKey(CONFIG_BACKUP_KEY);
    for (size_t i = kBackedUpKeyCount; done && i-- > 0;)
        if (!backup.keyFound[i] && IsAncestorOfBackup(kBackedUpKeys[i])) done = DeleteKey(kBackedUpKeys[i]);
    if (!done) {
        if (problem) *problem = "a registry write failed";
        return RestoreResult::Failed;
    }
    if (restored) *restored = backup;
    return RestoreResult::Restored;
}
