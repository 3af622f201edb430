// load_notification.cpp - the loader's DLL notification (ntdll's
// LdrRegisterDllNotification), with its types as documented for it.
#include "testdevices/windows/load_notification.h"
#include "common/proc_cast.h"

namespace {

struct CountedUnicodeText {
    USHORT length;  // in bytes, without a terminator
    USHORT maximumLength;
    PWSTR buffer;
};

// The data of a load and of an unload have the same layout.
struct DllNotificationData {
    ULONG flags;
    const CountedUnicodeText *fullDllName;
    const CountedUnicodeText *baseDllName;
    PVOID dllBase;
    ULONG sizeOfImage;
};

const ULONG kReasonLoaded = 1;
const ULONG kReasonUnloaded = 2;

typedef VOID(CALLBACK *DllNotificationProc)(ULONG reason, const DllNotificationData *data, PVOID context);
typedef LONG(NTAPI *RegisterDllNotificationProc)(ULONG flags, DllNotificationProc callback, PVOID context,
                                                 PVOID *cookie);

ModuleLoadedCallback g_onLoad = nullptr;
ModuleLoadedCallback g_onUnload = nullptr;

VOID CALLBACK OnDllNotification(ULONG reason, const DllNotificationData *data, PVOID)
{
    const ModuleLoadedCallback callback = reason == kReasonLoaded     ? g_onLoad
                                          : reason == kReasonUnloaded ? g_onUnload
                                                                      : nullptr;
    if (!data || !callback) return;
    char name[MAX_PATH] = "";
    const CountedUnicodeText *base = data->baseDllName;
    if (base && base->buffer) {
        int converted = WideCharToMultiByte(CP_ACP, 0, base->buffer, base->length / sizeof(WCHAR), name,
                                            sizeof(name) - 1, nullptr, nullptr);
        name[converted > 0 ? converted : 0] = '\0';
    }
    callback(static_cast<HMODULE>(data->dllBase), name);
}

}  // namespace

bool NotifyModuleLoads(ModuleLoadedCallback onLoad, ModuleLoadedCallback onUnload)
{
    static PVOID cookie = nullptr;
    g_onLoad = onLoad;
    g_onUnload = onUnload;
    if (cookie) return true;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    RegisterDllNotificationProc registerNotification =
        ntdll ? ProcCast<RegisterDllNotificationProc>(GetProcAddress(ntdll, "LdrRegisterDllNotification")) : nullptr;
    if (!registerNotification) return false;
    return registerNotification(0, OnDllNotification, nullptr, &cookie) == 0 && cookie;
}
