// backup_command.cpp - "config --restore-backup": the configuration a test
// program of the kit left in its backup as it died, put back as the kit
// itself would put it back.
#include "tools/rivudazu-ctl/commands.h"

#include "testdevices/kit/config_backup.h"
#include "tools/rivudazu-ctl/config_values.h"
#include "tools/rivudazu-ctl/registry_views.h"

#include <cstdio>

namespace {

// A key as a 64-bit regedit shows it in the library's view.
std::string Place(const std::string &path)
{
    const std::string software = "SOFTWARE";
    std::string shown = path;
    if (OnWow64() && path.compare(0, software.size(), software) == 0)
        shown = software + "\\WOW6432Node" + path.substr(software.size());
    return "HKEY_LOCAL_MACHINE\\" + shown;
}

}  // namespace

int RunRestoreBackup()
{
    ConfigurationBackup restored;
    std::string problem;
    switch (RestoreBackup(&restored, &problem)) {
    case RestoreResult::NothingPending:
        std::printf("no configuration backup of the test kit is pending (%s); nothing to put back\n",
                    Place(CONFIG_BACKUP_KEY).c_str());
        return EXIT_OK;
    case RestoreResult::Damaged:
        throw RunError("the test kit's configuration backup in " + Place(CONFIG_BACKUP_KEY) + " is damaged (" +
                       problem + "): nothing put back; set the values by hand, then delete that key");
    case RestoreResult::Failed:
        throw RunError("the test kit's configuration backup could not be put back (" + problem +
                       "); it is kept, try again");
    case RestoreResult::Restored:
        break;
    }
    std::printf("put back the configuration a test program of the kit left in\n%s:\n",
                Place(CONFIG_BACKUP_KEY).c_str());
    for (const BackedUpValue &value : restored.values) {
        StoredValue stored;
        stored.containerPresent = true;
        stored.present = value.present;
        stored.type = value.type;
        stored.data = value.data;
        std::printf("  %-19s %s\n", (std::string(value.name) + ":").c_str(), DescribeStored(stored).c_str());
    }
    for (size_t i = 0; i < kBackedUpKeyCount; ++i)
        if (!restored.keyFound[i]) std::printf("  key %s: absent, as it was\n", Place(kBackedUpKeys[i]).c_str());
    return EXIT_OK;
}
