// clipboard.cpp - the clipboard: one opener at a time, data by format.
//
// Data handed to SetClipboardData belongs to the system from then on: it is
// freed when the clipboard is emptied or the format is set again (bitmaps
// and palettes with DeleteObject, everything else with GlobalFree).  Until
// then it still counts among the live objects of the accounts.
#include "windowing.h"

#include <map>

namespace sim {
namespace internal {
namespace {

bool g_open = false;
HWND g_opener = nullptr;
std::map<UINT, HANDLE> g_data;

void ResetClipboard()
{
    // The data's own parts (GDI objects, memory blocks) forget it themselves.
    g_open = false;
    g_opener = nullptr;
    g_data.clear();
}
Part g_part("clipboard", ResetClipboard, nullptr);

bool IsGdiFormat(UINT format) { return format == CF_BITMAP || format == CF_PALETTE; }

void FreeData(UINT format, HANDLE data)
{
    if (!data) return;  // a format announced for later rendering has no data yet
    if (IsGdiFormat(format))
        DeleteOwnedObject(data);
    else
        GlobalFree(data);
}

bool IsOpen(const char *call)
{
    if (g_open) return true;
    NoteMisuse(std::string(call) + ": the clipboard is not open");
    return false;
}

}  // namespace

bool ClipboardHolds(HANDLE data)
{
    if (!data) return false;
    for (auto &entry : g_data)
        if (entry.second == data) return true;
    return false;
}

}  // namespace internal
}  // namespace sim

using namespace sim::internal;

// Fails while another window has it open; opening again by the same owner succeeds.
BOOL WINAPI OpenClipboard(HWND owner)
{
    if (ShouldFail("OpenClipboard")) return FALSE;
    if (owner && !WindowForCall(owner, "OpenClipboard")) return FALSE;
    if (g_open && g_opener != owner) return FALSE;
    g_open = true;
    g_opener = owner;
    return TRUE;
}

BOOL WINAPI CloseClipboard(void)
{
    if (ShouldFail("CloseClipboard")) return FALSE;
    if (!IsOpen("CloseClipboard")) return FALSE;
    g_open = false;
    g_opener = nullptr;
    return TRUE;
}

// Frees what the clipboard held; needs the clipboard open.
BOOL WINAPI EmptyClipboard(void)
{
    if (ShouldFail("EmptyClipboard")) return FALSE;
    if (!IsOpen("EmptyClipboard")) return FALSE;
    std::map<UINT, HANDLE> old;
    old.swap(g_data);
    for (auto &entry : old) FreeData(entry.first, entry.second);
    return TRUE;
}

// Needs the clipboard open; returns the data handle (null for a format put
// there without data yet, and on failure).
HANDLE WINAPI SetClipboardData(UINT format, HANDLE data)
{
    if (ShouldFail("SetClipboardData")) return nullptr;
    if (!IsOpen("SetClipboardData")) return nullptr;
    auto it = g_data.find(format);
    if (it != g_data.end() && it->second != data) FreeData(format, it->second);
    g_data[format] = data;
    return data;
}

HANDLE WINAPI GetClipboardData(UINT format)
{
    if (ShouldFail("GetClipboardData")) return nullptr;
    if (!IsOpen("GetClipboardData")) return nullptr;
    auto it = g_data.find(format);
    return it == g_data.end() ? nullptr : it->second;
}

// Needs no open clipboard.
BOOL WINAPI IsClipboardFormatAvailable(UINT format)
{
    if (ShouldFail("IsClipboardFormatAvailable")) return FALSE;
    return g_data.count(format) != 0;
}

namespace sim {

std::map<UINT, HANDLE> Clipboard() { return internal::g_data; }

}  // namespace sim
