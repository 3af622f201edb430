// result_command.cpp - "result CODE": a result code's name and meaning, by
// the header's own list, for a code read in a log, a trace or a host's
// message.
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/json_writer.h"
#include "tools/rivudazu-ctl/report_text.h"

#include <rivudazu.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const char kHelp[] =
    "usage: rivudazu-ctl result CODE [--json]\n"
    "Prints a result code's name and meaning.  CODE is a name (VERR_BOARD_CALL),\n"
    "a hexadecimal number with 0x (0x70044014), eight hexadecimal digits without\n"
    "it (70044014, as the library's texts print codes), any other hexadecimal\n"
    "number that holds a letter (8001a), or a decimal number (1879326740; a\n"
    "negative one is read as 32-bit two's complement).  Exit code 0 for one of\n"
    "the library's codes, 1 for any other value (a status of the board driver).\n";

struct Known {
    const char *name;
    DWORD code;
};

#define RIVUDAZU_CTL_KNOWN(name, meaning) {#name, name},
const Known kKnown[] = {RIVUDAZU_RESULT_LIST(RIVUDAZU_CTL_KNOWN)};
#undef RIVUDAZU_CTL_KNOWN

bool SameName(const std::string &a, const char *b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return i == a.size() && !b[i];
}

bool AllOf(const std::string &text, bool (*test)(unsigned char))
{
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!test(c)) return false;
    return true;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code and how it was read ("name", "hexadecimal", "decimal").
DWORD ParseCode(const std::string &text, std::string &readAs)
{
    for (const Known &known : kKnown) {
        if (!SameName(text, known.name)) continue;
        readAs = "name";
        return known.code;
    }
    std::string digits = text;
    int base = 10;
    bool negative = false;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    } else if (!digits.empty() && digits[0] == '-') {
        digits = digits.substr(1);
        negative = true;
    } else if (AllOf(digits, IsHexDigit) && (digits.size() == 8 || !AllOf(digits, IsDigit))) {
        base = 16;
    }
    if (!AllOf(digits, base == 16 ? IsHexDigit : IsDigit)) {
        if (!text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
            throw UsageError("result: '" + text + "' is not the name of a result code (docs/result-codes.md)");
        throw UsageError("result: CODE must be a name or a number, not '" + text + "'");
    }
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
    const unsigned long long limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
    if (errno == ERANGE || value > limit)
        throw UsageError("result: '" + text + "' does not fit the 32 bits of a result code");
    readAs = base == 16 ? "hexadecimal" : "decimal";
    return static_cast<DWORD>(negative ? 0x100000000ull - value : value);
}

}  // namespace

int RunResult(Arguments &arguments)
{
    const CommonOptions options = arguments.TakeCommonOptions(true, false);
    if (options.help) {
        std::fputs(kHelp, stdout);
        return EXIT_OK;
    }
    const std::string text = arguments.Take("the result code");
    arguments.ExpectEnd();
    std::string readAs;
    const DWORD code = ParseCode(text, readAs);
    const char *name = RivudazuResultName(code);
    const bool statusOk = RivudazuBoardStatusOk(code) != 0;

    if (options.json) {
        JsonObject out;
        out.AddString("input", text).AddString("readAs", readAs).AddResultCode("code", code);
        out.AddBool("known", name != nullptr);
        if (name)
            out.AddString("name", name);
        else
            out.AddNull("name");
        out.AddString("meaning", RivudazuResultMeaning(code)).AddBool("boardStatusOk", statusOk);
        std::printf("%s\n", out.Text().c_str());
        return name ? EXIT_OK : EXIT_FAILED;
    }
    if (readAs == "decimal") std::printf("(%s read as decimal; 0x%s for hexadecimal)\n", text.c_str(), text.c_str());
    if (name) {
        std::printf("%s\n", ResultText(code).c_str());
        return EXIT_OK;
    }
    std::printf("0x%08lX is not one of the library's result codes: %s, passed on unchanged\n",
                static_cast<unsigned long>(code), RivudazuResultMeaning(code));
    std::printf("as the board's status at the end of InitKeloVideo it counts as %s\n",
                statusOk ? "success (its low 16 bits are 0)" : "a failure (its low 16 bits are not 0)");
    return EXIT_FAILED;
}
