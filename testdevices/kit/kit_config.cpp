// kit_config.cpp - pointing the library's configuration at the test devices,
// and putting the registry back exactly as it was found.
//
// Before the first change what the configuration writes over is saved in the
// registry itself (config_backup.h), so that a test program that dies before
// it restores loses nothing: the next RtdConfigure puts that back before it
// saves anything, and RtdRestoreConfiguration puts back whichever backup is
// pending.
#include <rivudazu_testdevices.h>

#include "core/config_rules.h"
#include "testdevices/kit/config_backup.h"
#include "testdevices/kit/kit_config.h"
#include "testdevices/plugin_model.h"

#include <cstring>
#include <string>

namespace {

// The pending backup is the one this process saved: a later RtdConfigure
// keeps it (and what the test wrote meanwhile).
bool g_ownBackup = false;

bool WriteString(const char *path, const char *name, const char *text)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | kKitRegistryView,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool written = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                                  static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

// An absent key or value is already deleted.
bool DeleteValue(const char *path, const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_WRITE | kKitRegistryView, &key) != ERROR_SUCCESS) {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | kKitRegistryView, &key) != ERROR_SUCCESS) return true;
        RegCloseKey(key);
        return false;
    }
    LSTATUS status = RegDeleteValueA(key, name);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// A backup of this process's own stays; one that a process left as it died
// is put back first; then what the registry holds is saved.
bool BackUpWhatIsThere()
{
    const BackupState state = ReadBackup(nullptr, nullptr);
    if (state == BackupState::Pending && g_ownBackup) return true;
    if (state == BackupState::Damaged) return false;
    if (state == BackupState::Pending && RestoreBackup(nullptr, nullptr) != RestoreResult::Restored) return false;
    g_ownBackup = SaveBackup();
    return g_ownBackup;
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

void ForgetOwnConfigurationBackup() { g_ownBackup = false; }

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
    if (!BackUpWhatIsThere()) return RTD_ERR_REGISTRY;
    if (!WriteString(CONFIG_DRIVERS_KEY, CONFIG_CAPTURE_DESCRIPTION, RTD_STANDARD_DRIVER_NAME)) return RTD_ERR_REGISTRY;
    if (pluginVariant == RTD_PLUGIN_NONE)
        return DeleteValue(CONFIG_TVCONTROL_KEY, CONFIG_TVCONTROL_DLL) ? RTD_OK : RTD_ERR_REGISTRY;
    std::string name = ThePlugin().Install(which);
    return WriteString(CONFIG_TVCONTROL_KEY, CONFIG_TVCONTROL_DLL, name.c_str()) ? RTD_OK : RTD_ERR_REGISTRY;
}

RTD_RESULT RTD_CALL RtdRestoreConfiguration(void)
{
    switch (RestoreBackup(nullptr, nullptr)) {
    case RestoreResult::Restored:
        g_ownBackup = false;
        return RTD_OK;
    case RestoreResult::NothingPending:
        return RTD_ERR_NOTHING_SAVED;
    case RestoreResult::Damaged:
    case RestoreResult::Failed:
        break;
    }
    // The backup stays, so that a second call can try again.
    return RTD_ERR_REGISTRY;
}
