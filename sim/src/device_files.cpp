// device_files.cpp - device files: CreateFileA, DeviceIoControl and CloseHandle on registered devices.
#include "sim_internal.h"

#include <cstdio>

namespace {

using sim::internal::NoteMisuse;
using sim::internal::ShouldFail;

struct OpenDevice {
    std::string name;
    sim::Device *device;  // null once the device was unregistered
    bool closed;
};

std::map<std::string, sim::Device *> g_devices;  // by exact name; kept across Reset
std::map<uintptr_t, OpenDevice> g_handles;       // closed handles stay, values are never reused

std::string Describe(const char *call, HANDLE handle, const char *what)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s: handle %p %s", call, handle, what);
    return text;
}

// The open device behind a handle, or null with the misuse noted.
OpenDevice *Find(const char *call, HANDLE handle)
{
    auto it = g_handles.find(sim::internal::HandleValue(handle));
    if (it == g_handles.end()) {
        NoteMisuse(Describe(call, handle, "is not an open handle"));
        return nullptr;
    }
    if (it->second.closed) {
        NoteMisuse(Describe(call, handle, "used after CloseHandle"));
        return nullptr;
    }
    return &it->second;
}

// Handles still open are forgotten without calling Close: the devices are
// the tests' models, which put themselves back to their defaults.
void ResetDevices() { g_handles.clear(); }

void CountDevices(sim::Accounts &accounts)
{
    for (const auto &entry : g_handles)
        if (!entry.second.closed) ++accounts.deviceHandles;
}

sim::internal::Part g_part("device files", ResetDevices, CountDevices);

}  // namespace

extern "C" {

// Only registered devices exist: any other name is not found.
SIM_API HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE templateFile)
{
    (void)security;
    (void)templateFile;
    if (ShouldFail("CreateFileA")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto it = name ? g_devices.find(name) : g_devices.end();
    if (it == g_devices.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!it->second->Open(access, share, disposition, flags)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = sim::internal::NewHandle<HANDLE>();
    g_handles[sim::internal::HandleValue(handle)] = OpenDevice{it->first, it->second, false};
    return handle;
}

// Synchronous only: an overlapped request is not supported.
SIM_API BOOL WINAPI DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                    LPDWORD returned, LPOVERLAPPED overlapped)
{
    if (ShouldFail("DeviceIoControl")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OpenDevice *open = Find("DeviceIoControl", handle);
    if (open == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped != nullptr) {
        NoteMisuse(Describe("DeviceIoControl", handle, "asked for an overlapped request"));
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (open->device == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);  // the device went away
        return FALSE;
    }
    return open->device->Control(code, in, inSize, out, outSize, returned);
}

SIM_API BOOL WINAPI CloseHandle(HANDLE handle)
{
    if (ShouldFail("CloseHandle")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    OpenDevice *open = Find("CloseHandle", handle);
    if (open == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    open->closed = true;
    if (open->device) open->device->Close();
    return TRUE;
}

}  // extern "C"

namespace sim {

void RegisterDevice(const std::string &name, Device *device)
{
    if (device == nullptr) {
        UnregisterDevice(name);
        return;
    }
    g_devices[name] = device;
}

void UnregisterDevice(const std::string &name)
{
    g_devices.erase(name);
    for (auto &entry : g_handles)
        if (entry.second.name == name) entry.second.device = nullptr;
}

}  // namespace sim
