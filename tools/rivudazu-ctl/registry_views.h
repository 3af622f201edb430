// registry_views.h - the two registry views of a 64-bit Windows.  The tool
// reads and writes the 32-bit view, the one Rivudazu.dll (32-bit) sees, and
// looks into the 64-bit view only to find values put there by mistake (by a
// 64-bit regedit, reg.exe or installer).
#ifndef RIVUDAZU_CTL_REGISTRY_VIEWS_H
#define RIVUDAZU_CTL_REGISTRY_VIEWS_H

#include <windows.h>

#include <string>
#include <vector>

#include "tools/rivudazu-ctl/config_values.h"

// The view Rivudazu.dll reads, asked for by name so that no build or start of
// the tool can end up in the other one; 32-bit Windows ignores the flag.
const REGSAM kLibraryView = KEY_WOW64_32KEY;
const REGSAM kOtherView = KEY_WOW64_64KEY;

// The command that copies the 64-bit view's values into the library's view.
extern const char kAdoptCommand[];

// True on a 64-bit Windows (the tool, being 32-bit, runs under WoW64 there).
bool OnWow64();

// One library value that the 64-bit view holds and the library's view does
// not hold the same.
struct OtherViewFinding {
    const ConfigValue *value;
    StoredValue other;    // in the 64-bit view
    StoredValue library;  // in the library's view
    bool onlyThere;       // absent from the library's view
};

struct OtherViewReport {
    bool wow64 = false;
    std::vector<OtherViewFinding> findings;
};

// The values under HKEY_LOCAL_MACHINE\SOFTWARE, compared view by view.
// HKEY_CLASSES_ROOT\Vendalore.Display is shared by both views and is not
// compared.  Empty off WoW64.
OtherViewReport InspectOtherView();

// "HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\..." for the library's view and
// the plain path for the 64-bit view, as a 64-bit regedit shows them.
std::string PlaceInView(const ConfigValue &value, REGSAM view);

// What config and check print: every finding with the fix, or one line.
std::string OtherViewText(const OtherViewReport &report);
std::string OtherViewJson(const OtherViewReport &report);

// config --adopt-64bit-values: checks every finding by the rules of `set`
// (a UsageError, nothing written, when one fails), then copies each into the
// library's view with a confirmation line.
int AdoptOtherViewValues();

#endif  // RIVUDAZU_CTL_REGISTRY_VIEWS_H
