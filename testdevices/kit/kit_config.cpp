// kit_config.cpp - pointing the library's configuration at the test devices,
// and putting the registry back exactly as it was found.
//
// Before the first change the state of every key on the two paths and of the
// two values is saved: whether each key existed, and each value's type and
// bytes (or that it was absent).  Restoring rewrites or deletes the values
// and deletes the keys that configuring created, deepest first.
#include <rivudazu_testdevices.h>

#include "core/config_rules.h"
#include "testdevices/plugin_model.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every key the two values live under, parents before children.
const char *const kKeyPath[] = {
    "SOFTWARE", "SOFTWARE\\Orvak", "SOFTWARE\\Orvak\\Vendalore", CONFIG_DRIVERS_KEY, CONFIG_TVCONTROL_KEY,
};
const size_t kKeys = sizeof(kKeyPath) / sizeof(kKeyPath[0]);

struct SavedValue {
    SavedValue(const char *keyPath, const char *valueName) : key(keyPath), name(valueName) {}
    const char *key;
    const char *name;
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct SavedConfiguration {
    bool saved = false;
    bool keyExisted[kKeys] = {};
    SavedValue description{CONFIG_DRIVERS_KEY, CONFIG_CAPTURE_DESCRIPTION};
    SavedValue plugin{CONFIG_TVCONTROL_KEY, CONFIG_TVCONTROL_DLL};
};

SavedConfiguration &Saved()
{
    static SavedConfiguration saved;
    return saved;
}

bool KeyExists(const char *path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// False only when the value is there and cannot be read.
bool ReadValue(SavedValue &value)
{
    value.present = false;
    value.data.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, value.key, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExA(key, value.name, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(size);
        status = RegQueryValueExA(key, value.name, nullptr, &value.type, size ? value.data.data() : nullptr, &size);
        value.data.resize(size);
        value.present = status == ERROR_SUCCESS;
    } else if (status == ERROR_FILE_NOT_FOUND) {
        status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool Save(SavedConfiguration &saved)
{
    for (size_t i = 0; i < kKeys; ++i) saved.keyExisted[i] = KeyExists(kKeyPath[i]);
    if (!ReadValue(saved.description) || !ReadValue(saved.plugin)) return false;
    saved.saved = true;
    return true;
}

bool WriteValue(const char *path, const char *name, DWORD type, const BYTE *data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool written = RegSetValueExA(key, name, 0, type, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool WriteString(const char *path, const char *name, const char *text)
{
    return WriteValue(path, name, REG_SZ, reinterpret_cast<const BYTE *>(text),
                      static_cast<DWORD>(std::strlen(text) + 1));
}

// An absent key or value is already deleted.
bool DeleteValue(const char *path, const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return !KeyExists(path);
    LSTATUS status = RegDeleteValueA(key, name);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool PutBack(const SavedValue &value)
{
    if (!value.present) return DeleteValue(value.key, value.name);
    return WriteValue(value.key, value.name, value.type, value.data.empty() ? nullptr : value.data.data(),
                      static_cast<DWORD>(value.data.size()));
}

bool ToVariant(int variant, PluginModel::Variant *out)
{
    switch (variant) {
    case RTD_PLUGIN_FULL:
        *out = PluginModel::Variant::Full;
        return true;
    case RTD_PLUGIN_SET_ONLY:
        *out = PluginModel::Variant::SetTVParamOnly;
        return true;
    case RTD_PLUGIN_NO_SETTVPARAM:
        *out = PluginModel::Variant::NoSetTVParam;
        return true;
    }
    return false;
}

}  // namespace

RTD_RESULT RTD_CALL RtdPluginName(int variant, char *name, int size)
{
    PluginModel::Variant which;
    if (!ToVariant(variant, &which)) return RTD_ERR_OUT_OF_RANGE;
    if (!name) return RTD_ERR_NULL_POINTER;
    std::string installed = ThePlugin().Install(which);
    if (size < 0 || installed.size() + 1 > static_cast<size_t>(size)) return RTD_ERR_BUFFER_TOO_SMALL;
    std::memcpy(name, installed.c_str(), installed.size() + 1);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdConfigure(int pluginVariant)
{
    PluginModel::Variant which = PluginModel::Variant::Full;
    if (pluginVariant != RTD_PLUGIN_NONE && !ToVariant(pluginVariant, &which)) return RTD_ERR_OUT_OF_RANGE;
    SavedConfiguration &saved = Saved();
    if (!saved.saved && !Save(saved)) return RTD_ERR_REGISTRY;
    if (!WriteString(CONFIG_DRIVERS_KEY, CONFIG_CAPTURE_DESCRIPTION, RTD_STANDARD_DRIVER_NAME)) return RTD_ERR_REGISTRY;
    if (pluginVariant == RTD_PLUGIN_NONE)
        return DeleteValue(CONFIG_TVCONTROL_KEY, CONFIG_TVCONTROL_DLL) ? RTD_OK : RTD_ERR_REGISTRY;
    std::string name = ThePlugin().Install(which);
    return WriteString(CONFIG_TVCONTROL_KEY, CONFIG_TVCONTROL_DLL, name.c_str()) ? RTD_OK : RTD_ERR_REGISTRY;
}

RTD_RESULT RTD_CALL RtdRestoreConfiguration(void)
{
    SavedConfiguration &saved = Saved();
    if (!saved.saved) return RTD_ERR_NOTHING_SAVED;
    bool done = PutBack(saved.description) && PutBack(saved.plugin);
    for (size_t i = kKeys; done && i-- > 0;)
        if (!saved.keyExisted[i] && KeyExists(kKeyPath[i]))
            done = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKeyPath[i]) == ERROR_SUCCESS;
    // Kept when something could not be put back, so that a second call can try again.
    if (!done) return RTD_ERR_REGISTRY;
    saved = SavedConfiguration();
    return RTD_OK;
}
