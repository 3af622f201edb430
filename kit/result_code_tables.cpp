// result_code_tables.cpp - the kit's machine-readable tables of result codes
// (docs/result-codes.json and .csv), made from the header's own list, and
// the checks that keep the header's definitions and docs/result-codes.md in
// step with that list.
//
//   result_code_tables HEADER MD JSON CSV          fails (1) when anything differs
//   result_code_tables --write HEADER MD JSON CSV  writes JSON and CSV, checks the rest
//
// The header's definitions are read as text: a code defined there but left
// out of RIVUDAZU_RESULT_LIST would be missing from every table.
#include "rivudazu.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Code {
    std::string name;
    unsigned long value;
    std::string meaning;
};

#define TABLE_ROW(name, meaning) {#name, static_cast<unsigned long>(name), meaning},
const Code kCodes[] = {RIVUDAZU_RESULT_LIST(TABLE_ROW)};
#undef TABLE_ROW

std::string Hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

bool Read(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::string JsonText(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// What a code that is not one of the library's means: the helper's answer
// for the first value that is not in the list.
std::string OtherMeaning()
{
    DWORD other = 1;
    while (RivudazuResultName(other)) ++other;
    return RivudazuResultMeaning(other);
}

std::string Json()
{
    std::string out = "{\n  \"codes\": [\n";
    for (const Code &code : kCodes) {
        out += "    {\"name\": " + JsonText(code.name) + ", \"value\": " + JsonText(Hex(code.value)) +
               ", \"decimal\": " + std::to_string(code.value) + ", \"meaning\": " + JsonText(code.meaning) + "}";
        out += &code == &kCodes[sizeof kCodes / sizeof kCodes[0] - 1] ? "\n" : ",\n";
    }
    return out + "  ],\n  \"otherCodes\": " + JsonText(OtherMeaning()) + "\n}\n";
}

std::string CsvField(const std::string &text)
{
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Csv()
{
    std::string out = "name,value,decimal,meaning\n";
    for (const Code &code : kCodes)
        out +=
            code.name + "," + Hex(code.value) + "," + std::to_string(code.value) + "," + CsvField(code.meaning) + "\n";
    return out;
}

// Every result code the header defines, "NAME 0xVALUE" in the order defined.
std::vector<std::string> DefinedInHeader(const std::string &header)
{
    static const std::regex kDefine(R"(^#define\s+(RIVUDAZU_OK|VERR_\w+|TVERR_\w+)\s+(0x[0-9A-Fa-f]+)UL\s*$)");
    std::vector<std::string> found;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, kDefine))
            found.push_back(match[1].str() + " " + Hex(std::stoul(match[2].str(), nullptr, 16)));
    }
    return found;
}

// The Value and Name columns of the codes table, "NAME 0xVALUE" a row.
std::vector<std::string> RowsInPage(const std::string &page)
{
    static const std::regex kRow(R"(^\| `(0x[0-9A-Fa-f]{8})` \| `(\w+)` \|.*$)");
    std::vector<std::string> found;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, kRow)) found.push_back(match[2].str() + " " + match[1].str());
    }
    return found;
}

std::vector<std::string> Listed()
{
    std::vector<std::string> listed;
    for (const Code &code : kCodes) listed.push_back(code.name + " " + Hex(code.value));
    return listed;
}

// Says where two lists of "NAME 0xVALUE" first part; true when they agree.
bool SameCodes(const char *what, const std::vector<std::string> &found)
{
    const std::vector<std::string> listed = Listed();
    for (size_t i = 0; i < listed.size() || i < found.size(); ++i) {
        const std::string want = i < listed.size() ? listed[i] : "(nothing)";
        const std::string have = i < found.size() ? found[i] : "(nothing)";
        if (want == have) continue;
        std::fprintf(stderr, "result_code_tables: %s, entry %zu: RIVUDAZU_RESULT_LIST has %s, %s has %s\n", what, i + 1,
                     want.c_str(), what, have.c_str());
        return false;
    }
    return true;
}

bool Table(const std::string &path, const std::string &made, bool write)
{
    std::string text;
    if (write) {
        std::ofstream(path, std::ios::binary) << made;
        if (Read(path, text) && text == made) return true;
        std::fprintf(stderr, "result_code_tables: cannot write %s\n", path.c_str());
        return false;
    }
    if (Read(path, text) && text == made) return true;
    std::fprintf(stderr,
                 "result_code_tables: %s is not what RIVUDAZU_RESULT_LIST makes: run result_code_tables --write\n",
                 path.c_str());
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    int first = 1;
    const bool write = argc > 1 && std::string(argv[1]) == "--write";
    if (write) ++first;
    if (argc - first != 4) {
        std::fprintf(stderr, "usage: result_code_tables [--write] HEADER MD JSON CSV\n");
        return 2;
    }
    std::string header, page;
    if (!Read(argv[first], header) || !Read(argv[first + 1], page)) {
        std::fprintf(stderr, "result_code_tables: cannot read %s or %s\n", argv[first], argv[first + 1]);
        return 2;
    }
    bool ok = SameCodes("the header's definitions", DefinedInHeader(header));
    ok = SameCodes("the codes table of the page", RowsInPage(page)) && ok;
    ok = Table(argv[first + 2], Json(), write) && ok;
    ok = Table(argv[first + 3], Csv(), write) && ok;
    if (ok)
        std::printf("result_code_tables: %zu codes, the header, the page and the tables agree\n",
                    sizeof kCodes / sizeof kCodes[0]);
    return ok ? 0 : 1;
}
