// import_binding.cpp - walks a PE image's import descriptors and rewrites thunks.
#include "testdevices/windows/import_binding.h"

#include <cstring>

namespace {

template <class T>
T *At(BYTE *base, DWORD rva)
{
    return reinterpret_cast<T *>(base + rva);
}

// The image's name of an import by name, or null for an import by ordinal.
const char *ImportName(BYTE *base, const IMAGE_THUNK_DATA *nameThunk)
{
    if (!nameThunk || IMAGE_SNAP_BY_ORDINAL(nameThunk->u1.Ordinal)) return nullptr;
    return reinterpret_cast<const char *>(
        At<IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(nameThunk->u1.AddressOfData))->Name);
}

// The slot may lie in a read-only section once the loader has bound it.
bool WriteSlot(IMAGE_THUNK_DATA *slot, FARPROC replacement)
{
    DWORD oldProtection = 0;
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &oldProtection)) return false;
    slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof(*slot), oldProtection, &ignored);
    return true;
}

// The first import descriptor of the image, or null without a readable import table.
const IMAGE_IMPORT_DESCRIPTOR *ImportDescriptors(BYTE *base)
{
    if (!base) return nullptr;
    const IMAGE_DOS_HEADER *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    const IMAGE_NT_HEADERS *nt = At<IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!directory.VirtualAddress) return nullptr;
    return At<IMAGE_IMPORT_DESCRIPTOR>(base, directory.VirtualAddress);
}

}  // namespace

int RedirectImports(HMODULE module, const char *dll, const ImportRedirect *redirects, size_t count)
{
    BYTE *base = reinterpret_cast<BYTE *>(module);
    const IMAGE_IMPORT_DESCRIPTOR *first = ImportDescriptors(base);
    if (!first) return -1;

    // Without a name table (OriginalFirstThunk 0) a slot is recognised by the
    // address the loader put there.
    HMODULE target = GetModuleHandleA(dll);
    int rewritten = 0;
    for (const IMAGE_IMPORT_DESCRIPTOR *descriptor = first; descriptor->Name; ++descriptor) {
        if (_stricmp(At<const char>(base, descriptor->Name), dll) != 0) continue;
        IMAGE_THUNK_DATA *slots = At<IMAGE_THUNK_DATA>(base, descriptor->FirstThunk);
        const IMAGE_THUNK_DATA *names =
            descriptor->OriginalFirstThunk ? At<IMAGE_THUNK_DATA>(base, descriptor->OriginalFirstThunk) : nullptr;
        for (size_t i = 0; slots[i].u1.Function; ++i) {
            const char *name = ImportName(base, names ? &names[i] : nullptr);
            for (size_t r = 0; r < count; ++r) {
                bool match = name
                                 ? std::strcmp(name, redirects[r].name) == 0
                                 : target && slots[i].u1.Function ==
                                                 reinterpret_cast<ULONG_PTR>(GetProcAddress(target, redirects[r].name));
                if (match && WriteSlot(&slots[i], redirects[r].replacement)) ++rewritten;
            }
        }
    }
    return rewritten;
}

FARPROC ImportedAddress(HMODULE module, const char *dll, const char *name)
{
    BYTE *base = reinterpret_cast<BYTE *>(module);
    const IMAGE_IMPORT_DESCRIPTOR *first = ImportDescriptors(base);
    if (!first) return nullptr;
    for (const IMAGE_IMPORT_DESCRIPTOR *descriptor = first; descriptor->Name; ++descriptor) {
        if (_stricmp(At<const char>(base, descriptor->Name), dll) != 0 || !descriptor->OriginalFirstThunk) continue;
        const IMAGE_THUNK_DATA *slots = At<IMAGE_THUNK_DATA>(base, descriptor->FirstThunk);
        const IMAGE_THUNK_DATA *names = At<IMAGE_THUNK_DATA>(base, descriptor->OriginalFirstThunk);
        for (size_t i = 0; slots[i].u1.Function; ++i) {
            const char *imported = ImportName(base, &names[i]);
            if (imported && std::strcmp(imported, name) == 0) return reinterpret_cast<FARPROC>(slots[i].u1.Function);
        }
    }
    return nullptr;
}
