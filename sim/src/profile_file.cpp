// profile_file.cpp - profile files such as "SYSTEM.INI", held in memory.
//
// A file is named by its base name (the directory is ignored: "SYSTEM.INI"
// without one means the Windows directory's file anyway), compared without
// regard to case, as are section and key names.  A file never written reads
// as empty.
#include "sim_internal.h"

#include <cstring>

namespace {

using sim::internal::EqualNoCase;
using sim::internal::Lower;
using sim::internal::ShouldFail;

struct Entry {
    std::string key;
    std::string value;
};
struct Section {
    std::string name;
    std::vector<Entry> entries;  // in the order written
};
struct File {
    std::vector<Section> sections;
};

std::map<std::string, File> g_files;  // by lower-case base name

std::string FileKey(LPCSTR fileName)
{
    std::string name(fileName ? fileName : "");
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return Lower(name);
}

File *FindFile(LPCSTR fileName)
{
    auto it = g_files.find(FileKey(fileName));
    return it == g_files.end() ? nullptr : &it->second;
}

Section *FindSection(File *file, LPCSTR section)
{
    if (file == nullptr || section == nullptr) return nullptr;
    for (Section &candidate : file->sections)
        if (EqualNoCase(candidate.name, section)) return &candidate;
    return nullptr;
}

Entry *FindEntry(Section *section, LPCSTR key)
{
    if (section == nullptr || key == nullptr) return nullptr;
    for (Entry &candidate : section->entries)
        if (EqualNoCase(candidate.key, key)) return &candidate;
    return nullptr;
}

// A value enclosed in matching single or double quotes reads without them.
std::string Unquoted(const std::string &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Copies text into out (size bytes), cut to size - 1 characters; returns the
// number of characters copied.
DWORD CopyCut(const std::string &text, LPSTR out, DWORD size)
{
    if (out == nullptr || size == 0) return 0;
    DWORD count = static_cast<DWORD>(text.size() < size - 1 ? text.size() : size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return count;
}

// A list of names, each terminated, the whole ended by a second terminator.
// When it does not fit, the last name that fits is cut and the result is
// size - 2, as the real call reports a cut list.
DWORD CopyNameList(const std::vector<std::string> &names, LPSTR out, DWORD size)
{
    if (out == nullptr || size == 0) return 0;
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    DWORD at = 0;
    for (const std::string &name : names) {
        for (char c : name) {
            if (at + 2 >= size) {
                out[at] = '\0';
                out[at + 1] = '\0';
                return size - 2;
            }
            out[at++] = c;
        }
        if (at + 2 >= size) {
            out[at] = '\0';
            out[at + 1] = '\0';
            return size - 2;
        }
        out[at++] = '\0';
    }
    out[at] = '\0';
    return at;
}

void ResetProfiles() { g_files.clear(); }

sim::internal::Part g_part("profile files", ResetProfiles, nullptr);

}  // namespace

extern "C" {

// The default when the key is missing or its value is empty; otherwise the
// decimal number the value starts with (after leading blanks, with an
// optional plus sign).  A value that does not start with a number reads as 0,
// and so does a negative one (its minus sign is not a digit): the result is
// unsigned and the documented answer for a value below zero is 0.  A number
// past 32 bits keeps its low 32.
SIM_API UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    ShouldFail("GetPrivateProfileIntA");
    Entry *entry = FindEntry(FindSection(FindFile(fileName), section), key);
    if (entry == nullptr) return static_cast<UINT>(defaultValue);
    std::string value = Unquoted(entry->value);
    if (value.empty()) return static_cast<UINT>(defaultValue);
    size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    if (at < value.size() && value[at] == '+') ++at;
    UINT number = 0;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
        number = number * 10u + static_cast<UINT>(value[at] - '0');
        ++at;
    }
    return number;
}

// section null: the section names; key null: the key names of the section;
// else the value, or the default (null: empty) with trailing blanks removed.
SIM_API DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                              LPCSTR fileName)
{
    ShouldFail("GetPrivateProfileStringA");
    File *file = FindFile(fileName);
    if (section == nullptr) {
        std::vector<std::string> names;
        if (file)
            for (const Section &each : file->sections) names.push_back(each.name);
        return CopyNameList(names, out, size);
    }
    Section *found = FindSection(file, section);
    if (key == nullptr) {
        std::vector<std::string> names;
        if (found)
            for (const Entry &each : found->entries) names.push_back(each.key);
        return CopyNameList(names, out, size);
    }
    if (Entry *entry = FindEntry(found, key)) return CopyCut(Unquoted(entry->value), out, size);
    std::string fallback(defaultValue ? defaultValue : "");
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    return CopyCut(fallback, out, size);
}

// key null removes the section; value null removes the key.
SIM_API BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (ShouldFail("WritePrivateProfileStringA")) return FALSE;
    if (section == nullptr || fileName == nullptr) return FALSE;
    File &file = g_files[FileKey(fileName)];
    Section *found = FindSection(&file, section);
    if (key == nullptr) {
        if (found) file.sections.erase(file.sections.begin() + (found - file.sections.data()));
        return TRUE;
    }
    if (value == nullptr) {
        if (Entry *entry = FindEntry(found, key))
            found->entries.erase(found->entries.begin() + (entry - found->entries.data()));
        return TRUE;
    }
    if (found == nullptr) {
        file.sections.push_back(Section{section, {}});
        found = &file.sections.back();
    }
    if (Entry *entry = FindEntry(found, key))
        entry->value = value;
    else
        found->entries.push_back(Entry{key, value});
    return TRUE;
}

}  // extern "C"
