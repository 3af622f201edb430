// import_binding.h - redirecting a loaded module's imports by rewriting its
// import address table.
#ifndef TESTDEVICES_IMPORT_BINDING_H
#define TESTDEVICES_IMPORT_BINDING_H

#include <windows.h>

#include <cstddef>

struct ImportRedirect {
    const char *name;     // the imported function's name
    FARPROC replacement;  // where calls go from now on
};

// In module's imports from dll (compared without regard to case), points
// every slot of a listed function at its replacement.  Returns the number of
// slots rewritten, or -1 when the module carries no readable import table.
int RedirectImports(HMODULE module, const char *dll, const ImportRedirect *redirects, size_t count);

// Where module's import of the named function from dll points now, or null
// when it imports no function of that name (or has no name table).
FARPROC ImportedAddress(HMODULE module, const char *dll, const char *name);

#endif  // TESTDEVICES_IMPORT_BINDING_H
