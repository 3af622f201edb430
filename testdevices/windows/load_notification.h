// load_notification.h - being told of each module the process loads, while
// there is still time to redirect its imports before its entry point runs.
#ifndef TESTDEVICES_LOAD_NOTIFICATION_H
#define TESTDEVICES_LOAD_NOTIFICATION_H

#include <windows.h>

// Called under the loader lock: it may rewrite the module's import slots but
// must not load or free a module.  baseName is the file name alone.  (An
// unload is told with the same type.)
typedef void (*ModuleLoadedCallback)(HMODULE module, const char *baseName);

// From now on calls onLoad for every module loaded into the process, once the
// loader has bound its imports and before its entry point runs, and onUnload
// (may be null) for every module freed, once its entry point has been told
// and before it is unmapped.  One pair of callbacks per process: a second
// call replaces the first.  Returns false when the platform offers no load
// notification.
bool NotifyModuleLoads(ModuleLoadedCallback onLoad, ModuleLoadedCallback onUnload = nullptr);

#endif  // TESTDEVICES_LOAD_NOTIFICATION_H
