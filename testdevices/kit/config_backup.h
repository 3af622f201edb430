// config_backup.h - what the kit's configuration writes over, kept in the
// registry beside the library's keys until it is put back.  A test program
// that dies between RtdConfigure and RtdRestoreConfiguration takes only its
// memory with it: the backup stays, and the next RtdConfigure,
// RtdRestoreConfiguration or "rivudazu-ctl config --restore-backup" puts
// the configuration back from it.  The field tool compiles this file too.
//
// The backup key holds a copy of each value that was there (its own type and
// bytes) and, written last, the marker: one line per key ("key PATH found" or
// "key PATH absent") and per value ("value KEY NAME type=N bytes=N" or
// "value KEY NAME absent").  A backup key without its marker is a save that
// never finished, before anything of the configuration was changed.
// Everything lies under HKEY_LOCAL_MACHINE in the registry view the 32-bit
// library reads.
#ifndef TESTDEVICES_KIT_CONFIG_BACKUP_H
#define TESTDEVICES_KIT_CONFIG_BACKUP_H

#include "core/platform.h"

#include <string>
#include <vector>

#define CONFIG_BACKUP_KEY    "SOFTWARE\\Orvak\\Vendalore\\TestDevicesBackup"
#define CONFIG_BACKUP_MARKER "Pending"

// The registry view the 32-bit library reads, named in every open so that a
// 64-bit caller lands there as well (0 on the simulated platform, which has
// one view).
extern const REGSAM kKitRegistryView;

// Every key above the two values, parents before children.
extern const char *const kBackedUpKeys[];
extern const size_t kBackedUpKeyCount;

struct BackedUpValue {
    const char *key = nullptr;
    const char *name = nullptr;
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct ConfigurationBackup {
    std::vector<bool> keyFound;         // by kBackedUpKeys
    std::vector<BackedUpValue> values;  // "CaptureDescription", then "TVControlDLL"
};

enum class BackupState { None, Pending, Damaged };

// Whether a backup is pending, and what it holds (backup may be null).
// Damaged: a marker that does not read as this kit writes it, or copies that
// do not match it; problem (may be null) says what.
BackupState ReadBackup(ConfigurationBackup *backup, std::string *problem);

// Saves what the registry holds now.  Refused (false) while a backup is
// pending: a pending backup is never written over.  False too when a write
// failed; nothing of the backup is left then.
bool SaveBackup();

enum class RestoreResult { Restored, NothingPending, Damaged, Failed };

// Puts every value and key back as the pending backup holds it and removes
// the backup.  restored (may be null) receives what was put back.  Damaged:
// nothing touched.  Failed: a write failed; the backup stays for another try.
RestoreResult RestoreBackup(ConfigurationBackup *restored, std::string *problem);

#endif  // TESTDEVICES_KIT_CONFIG_BACKUP_H
