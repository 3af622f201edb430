// kit_config.h - what the kit's configuration keeps in the process itself.
#ifndef TESTDEVICES_KIT_KIT_CONFIG_H
#define TESTDEVICES_KIT_KIT_CONFIG_H

// As the end of the process does: the kit forgets that the pending backup in
// the registry is its own, which stays.  For a test on a platform that runs
// one process only.
void ForgetOwnConfigurationBackup();

#endif
