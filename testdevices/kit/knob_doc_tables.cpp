// knob_doc_tables.cpp - the knob and fault tables of the documentation,
// made from the kit's own tables, so that they cannot drift from them.
//
//   knob_doc_tables FILE...          fails (1) when a table in a file differs
//   knob_doc_tables --write FILE...  writes the tables into the files
//
// A table stands between "<!-- knob-table NAME -->" and
// "<!-- end knob-table -->"; NAME is one of those in Make() below.
#include "rivudazu_testdevices.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Row {
    const char *type;
    const char *name;
    const char *value;
    const char *what;
};

#define DOC_ROW(type, name, value, what) {#type, #name, #value, what},
const Row kBoardRows[] = {RTD_BOARD_SCRIPT_KNOBS(DOC_ROW)};
const Row kCaptureRows[] = {RTD_CAPTURE_SLOT_KNOBS(DOC_ROW)};
#undef DOC_ROW

struct Fault {
    const char *name;
    const char *what;
};
#define DOC_FAULT(name, what) {#name, what},
const Fault kFaults[] = {RTD_FAULT_KIND_LIST(DOC_FAULT)};
#undef DOC_FAULT

bool Is(const char *a, const char *b) { return std::string(a) == b; }

bool IsFormat(const Row &row) { return std::string(row.type).compare(0, 7, "FORMAT_") == 0; }

// The field's type in the kit's struct.
std::string KitType(const Row &row)
{
    if (Is(row.type, "STATUS") || Is(row.type, "MASK") || Is(row.type, "BYTES")) return "DWORD";
    if (Is(row.type, "MILLISECONDS")) return "DWORD, ms";
    if (Is(row.type, "TEXT")) return "char[RTD_NAME_SIZE]";
    if (Is(row.type, "FORMAT_WIDTH") || Is(row.type, "FORMAT_HEIGHT")) return "LONG";
    if (Is(row.type, "FORMAT_BITS")) return "WORD";
    return Is(row.type, "FLAG") || Is(row.type, "SYNC") ? "int, a flag" : "int";
}

// The field's type in the model; a SYNC knob is the signal-lock reply.
std::string ModelType(const Row &row)
{
    if (Is(row.type, "FLAG")) return "bool";
    if (Is(row.type, "SYNC")) return "`commandReply[BOARD_CMD_SIGNAL_LOCK]` != 0";
    if (Is(row.type, "LAST_STATUS")) return "`LastStatus`";
    if (Is(row.type, "TEXT")) return "std::string";
    if (Is(row.type, "MILLISECONDS")) return "DWORD, ms";
    return "DWORD";
}

std::string ModelDefault(const Row &row)
{
    if (Is(row.type, "FLAG") || Is(row.type, "SYNC")) return Is(row.value, "0") ? "false" : "true";
    return std::string("`") + row.value + "`";
}

template <size_t N>
std::string Knobs(const Row (&rows)[N], bool model)
{
    std::string text = "| Knob | Type | Default | Effect |\n|---|---|---|---|\n";
    for (const Row &row : rows) {
        if (model && IsFormat(row)) continue;  // the model keeps these in its format
        text += std::string("| `") + row.name + "` | " + (model ? ModelType(row) : KitType(row)) + " | " +
                (model ? ModelDefault(row) : std::string("`") + row.value + "`") + " | " + row.what + " |\n";
    }
    return text;
}

std::string Faults(bool model)
{
    std::string text = "| Kind | Fails |\n|---|---|\n";
    for (const Fault &fault : kFaults)
        text += std::string("| `") + (model ? "FaultKind::" : "RTD_FAULT_") + fault.name + "` | " + fault.what + " |\n";
    return text;
}

// The table of that name; false for an unknown name.
bool Make(const std::string &name, std::string &table)
{
    if (name == "board-kit")
        table = Knobs(kBoardRows, false);
    else if (name == "board-model")
        table = Knobs(kBoardRows, true);
    else if (name == "capture-kit")
        table = Knobs(kCaptureRows, false);
    else if (name == "capture-model")
        table = Knobs(kCaptureRows, true);
    else if (name == "faults-kit")
        table = Faults(false);
    else if (name == "faults-model")
        table = Faults(true);
    else
        return false;
    return true;
}

const std::string kBegin = "<!-- knob-table ";
const std::string kEnd = "<!-- end knob-table -->";

// The file with every table made afresh; false (with a message) when a
// marker is broken or names no table.
bool Remake(const std::string &path, const std::string &in, std::string &out)
{
    size_t at = 0;
    out.clear();
    for (;;) {
        const size_t begin = in.find(kBegin, at);
        if (begin == std::string::npos) break;
        const size_t close = in.find("-->\n", begin);
        const size_t end = in.find(kEnd, begin);
        if (close == std::string::npos || end == std::string::npos || end < close) {
            std::fprintf(stderr, "%s: a knob-table marker without its end\n", path.c_str());
            return false;
        }
        const std::string name = in.substr(begin + kBegin.size(), close - begin - kBegin.size());
        const std::string trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
        std::string table;
        if (!Make(trimmed, table)) {
            std::fprintf(stderr, "%s: no knob table named \"%s\"\n", path.c_str(), trimmed.c_str());
            return false;
        }
        out += in.substr(at, close + 4 - at) + table;
        at = end;
    }
    out += in.substr(at);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    bool write = false;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--write") {
        write = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--write] FILE...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 2;
        }
        std::stringstream in;
        in << file.rdbuf();
        std::string out;
        if (!Remake(argv[i], in.str(), out)) return 2;
        if (out.find(kBegin) == std::string::npos) {
            std::fprintf(stderr, "%s: holds no knob table\n", argv[i]);
            return 2;
        }
        if (out == in.str()) continue;
        if (write) {
            std::ofstream(argv[i], std::ios::binary) << out;
            std::printf("%s: tables written\n", argv[i]);
        } else {
            std::fprintf(stderr, "%s: its knob tables differ from the kit's tables; %s --write %s writes them\n",
                         argv[i], argv[0], argv[i]);
            status = 1;
        }
    }
    return status;
}
