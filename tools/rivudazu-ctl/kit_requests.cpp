// kit_requests.cpp - the request lines of "run --script" and "run --fault",
// read by the kit's own tables: a knob added to a table, or a fault kind to
// the list, is a request with no change here.
#include "tools/rivudazu-ctl/kit_requests.h"

#include <climits>
#include <cstring>

namespace {

// A bad request, said without its place (the caller adds FILE:LINE).
struct BadRequest : std::runtime_error {
    explicit BadRequest(const std::string &message) : std::runtime_error(message) {}
};

// One line of a knob table: its name and type as the header writes them.
struct KnobLine {
    const char *name;
    const char *type;
};

#define RIVUDAZU_CTL_KNOB_LINE(type, name, value, what) {#name, #type},
const KnobLine kBoardKnobs[] = {RTD_BOARD_SCRIPT_KNOBS(RIVUDAZU_CTL_KNOB_LINE)};
const KnobLine kSlotKnobs[] = {RTD_CAPTURE_SLOT_KNOBS(RIVUDAZU_CTL_KNOB_LINE)};
#undef RIVUDAZU_CTL_KNOB_LINE

const char *const kFaultKinds[] = {
#define RIVUDAZU_CTL_FAULT_NAME(name, what) #name,
    RTD_FAULT_KIND_LIST(RIVUDAZU_CTL_FAULT_NAME)
#undef RIVUDAZU_CTL_FAULT_NAME
};

struct CommandName {
    const char *name;
    int id;
};
const CommandName kCommands[] = {
    {"CHANNEL", RTD_BOARD_CMD_CHANNEL}, {"SOURCE", RTD_BOARD_CMD_SOURCE},           {"MUTE", RTD_BOARD_CMD_MUTE},
    {"PICTURE", RTD_BOARD_CMD_PICTURE}, {"SIGNAL_LOCK", RTD_BOARD_CMD_SIGNAL_LOCK},
};

const char *const kLastStatusModes[] = {"BLOCK", "ANSWER", "FAIL", "NO_WRITE"};  // RTD_LAST_STATUS_... in order

template <typename Field>
void Assign(Field &field, const KitRequest &request)
{
    field = static_cast<Field>(request.value);
}

template <size_t N>
void Assign(char (&field)[N], const KitRequest &request)
{
    const size_t length = request.text.size() < N ? request.text.size() : N - 1;
    std::memcpy(field, request.text.data(), length);
    std::memset(field + length, 0, N - length);
}

#define RIVUDAZU_CTL_BOARD_SETTER(type, name, value, what) \
    [](RTD_BOARD_SCRIPT &script, const KitRequest &request) { Assign(script.name, request); },
void (*const kBoardSetters[])(RTD_BOARD_SCRIPT &,
                              const KitRequest &) = {RTD_BOARD_SCRIPT_KNOBS(RIVUDAZU_CTL_BOARD_SETTER)};
#undef RIVUDAZU_CTL_BOARD_SETTER
#define RIVUDAZU_CTL_SLOT_SETTER(type, name, value, what) \
    [](RTD_CAPTURE_SLOT &slot, const KitRequest &request) { Assign(slot.name, request); },
void (*const kSlotSetters[])(RTD_CAPTURE_SLOT &,
                             const KitRequest &) = {RTD_CAPTURE_SLOT_KNOBS(RIVUDAZU_CTL_SLOT_SETTER)};
#undef RIVUDAZU_CTL_SLOT_SETTER

template <typename T, size_t N>
constexpr int CountOf(const T (&)[N])
{
    return static_cast<int>(N);
}

std::string Trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The first word, and the rest of the line after it (trimmed).
std::string TakeWord(std::string &line)
{
    const size_t end = line.find_first_of(" \t");
    const std::string word = line.substr(0, end);
    line = end == std::string::npos ? "" : Trim(line.substr(end));
    return word;
}

// A whole number, decimal or 0x hexadecimal, optionally signed, from minimum to maximum.
bool ParseInteger(const std::string &text, long long minimum, long long maximum, long long *out)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    if (at >= text.size() || text.size() - at > 10) return false;
    long long value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * base + digit;
    }
    if (negative) value = -value;
    if (value < minimum || value > maximum) return false;
    *out = value;
    return true;
}

long long Integer(const std::string &text, long long minimum, long long maximum, const std::string &what)
{
    long long value = 0;
    if (!ParseInteger(text, minimum, maximum, &value)) throw BadRequest(what + ", not '" + text + "'");
    return value;
}

const long long kDwordMax = 0xFFFFFFFFLL;
const long long kLongMin = -0x80000000LL;
const long long kLongMax = 0x7FFFFFFFLL;

std::string Names(const KnobLine *knobs, int count)
{
    std::string names;
    for (int i = 0; i < count; ++i) names += (i ? ", " : "") + std::string(knobs[i].name);
    return names;
}

std::string FaultNames()
{
    std::string names;
    for (const char *kind : kFaultKinds) names += (names.empty() ? "" : ", ") + std::string(kind);
    return names;
}

// A list for --help, broken into lines of at most 78 characters at its spaces.
std::string Wrapped(const std::string &text)
{
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > 78) {
            out += line + "\n";
            line = "    ";
        }
        line += (line.empty() || line == "    " ? "" : " ") + word;
        start = end + 1;
    }
    return out + line + "\n";
}

// NAME=VALUE, both trimmed.
void SplitAssignment(const std::string &text, const char *what, std::string *name, std::string *value)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || Trim(text.substr(0, equals)).empty())
        throw BadRequest(std::string("expected ") + what + ", not '" + text + "'");
    *name = Trim(text.substr(0, equals));
    *value = Trim(text.substr(equals + 1));
}

// KNOB=VALUE of a table, the value checked as the knob's type takes it.
void ParseKnob(const std::string &text, const KnobLine *knobs, int count, const char *device, KitRequest &request)
{
    std::string name, value;
    SplitAssignment(text, "KNOB=VALUE", &name, &value);
    int knob = 0;
    while (knob < count && name != knobs[knob].name) ++knob;
    if (knob == count)
        throw BadRequest(std::string(device) + " has no knob '" + name + "' (knobs: " + Names(knobs, count) + ")");
    request.knob = knob;
    const std::string type = knobs[knob].type;
    const std::string what = name + " takes ";
    if (type == "FLAG" || type == "SYNC") {
        request.value = Integer(value, 0, 1, what + "0 or 1");
    } else if (type == "LAST_STATUS") {
        long long mode = -1;
        for (int i = 0; i < CountOf(kLastStatusModes); ++i)
            if (value == kLastStatusModes[i]) mode = i;
        request.value = mode >= 0 ? mode : Integer(value, 0, 3, what + "BLOCK, ANSWER, FAIL, NO_WRITE or 0 to 3");
    } else if (type == "STATUS" || type == "MASK" || type == "BYTES") {
        request.value = Integer(value, 0, kDwordMax, what + "a number from 0 to 0xFFFFFFFF");
    } else if (type == "FORMAT_WIDTH" || type == "FORMAT_HEIGHT") {
        request.value = Integer(value, kLongMin, kLongMax, what + "a 32-bit number");
    } else if (type == "FORMAT_BITS") {
        request.value = Integer(value, 0, 0xFFFF, what + "a number from 0 to 65535");
    } else {  // TEXT, as the dump writes it or bare
        std::string textValue = value;
        if (textValue.size() >= 2 && textValue.front() == '"' && textValue.back() == '"')
            textValue = textValue.substr(1, textValue.size() - 2);
        if (textValue.size() > RTD_NAME_SIZE - 1)
            throw BadRequest(what + "at most " + std::to_string(RTD_NAME_SIZE - 1) + " characters, not " +
                             std::to_string(textValue.size()));
        request.text = textValue;
    }
}

int CommandId(const std::string &word)
{
    for (const CommandName &command : kCommands)
        if (word == command.name) return command.id;
    return static_cast<int>(Integer(word, 0, 255,
                                    "a board command is CHANNEL, SOURCE, MUTE, PICTURE, SIGNAL_LOCK or a number "
                                    "from 0 to 255"));
}

void ParseFault(const std::string &text, KitRequest &request)
{
    const size_t separator = text.find_first_of(":=");
    const std::string name = text.substr(0, separator);
    int kind = 0;
    while (kind < CountOf(kFaultKinds) && name != kFaultKinds[kind]) ++kind;
    if (kind == CountOf(kFaultKinds))
        throw BadRequest("unknown fault kind '" + name + "' (kinds: " + FaultNames() + ")");
    request.kind = KitRequest::Kind::Fault;
    request.target = kind;
    request.value = 1;
    if (separator != std::string::npos)
        request.value = Integer(text.substr(separator + 1), 1, INT_MAX, "the count of a fault is a number from 1 up");
    request.line = "fault " + name + ":" + std::to_string(request.value);
}

KitRequest ParseLine(const std::string &line)
{
    KitRequest request{};
    request.line = line;
    std::string rest = line;
    const std::string verb = TakeWord(rest);
    if (verb == "board") {
        request.kind = KitRequest::Kind::BoardKnob;
        ParseKnob(rest, kBoardKnobs, CountOf(kBoardKnobs), "the board", request);
    } else if (verb == "slot") {
        request.kind = KitRequest::Kind::SlotKnob;
        request.target =
            static_cast<int>(Integer(TakeWord(rest), 0, RTD_CAPTURE_SLOTS - 1, "a slot is a number from 0 to 9"));
        ParseKnob(rest, kSlotKnobs, CountOf(kSlotKnobs), "a capture driver slot", request);
    } else if (verb == "command") {
        request.target = CommandId(TakeWord(rest));
        if (rest == "fails") {
            request.kind = KitRequest::Kind::CommandFails;
        } else {
            const std::string takes = "a command takes fails, fails=N, status=VALUE or reply=VALUE, not '" + rest + "'";
            if (rest.find('=') == std::string::npos) throw BadRequest(takes);
            std::string name, value;
            SplitAssignment(rest, "fails=N, status=VALUE or reply=VALUE", &name, &value);
            if (name == "fails") {
                request.kind = KitRequest::Kind::CommandFailsNext;
                request.value = Integer(value, 1, INT_MAX, "the count of fails is a number from 1 up");
            } else if (name == "status" || name == "reply") {
                request.kind = name == "status" ? KitRequest::Kind::CommandStatus : KitRequest::Kind::CommandReply;
                request.value = Integer(value, 0, kDwordMax, name + " takes a number from 0 to 0xFFFFFFFF");
            } else {
                throw BadRequest(takes);
            }
        }
    } else if (verb == "fault") {
        const std::string kind = TakeWord(rest);
        if (!rest.empty()) throw BadRequest("expected fault KIND[:N], not '" + line + "'");
        ParseFault(kind, request);
    } else if (verb == "plugin") {
        request.kind = KitRequest::Kind::PluginAnswer;
        request.target = static_cast<int>(Integer(TakeWord(rest), kLongMin, kLongMax, "a parameter id is a number"));
        std::string name, value;
        SplitAssignment(rest, "answer=VALUE", &name, &value);
        if (name != "answer") throw BadRequest("a plug-in parameter takes answer=VALUE, not '" + rest + "'");
        request.value = Integer(value, kLongMin, kLongMax, "answer takes a 32-bit number");
    } else {
        throw BadRequest("unknown request '" + verb + "' (board, slot, command, fault or plugin)");
    }
    return request;
}

}  // namespace

std::vector<KitRequest> ParseKitRequests(const std::string &text, const std::string &source)
{
    std::vector<KitRequest> requests;
    size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        try {
            requests.push_back(ParseLine(line));
        } catch (const BadRequest &bad) {
            throw KitRequestError(source + ":" + std::to_string(number) + ": " + bad.what());
        }
    }
    return requests;
}

KitRequest ParseFaultRequest(const std::string &argument)
{
    KitRequest request{};
    try {
        ParseFault(argument, request);
    } catch (const BadRequest &bad) {
        throw KitRequestError("--fault " + argument + ": " + bad.what());
    }
    return request;
}

void ApplyKnob(const KitRequest &request, RTD_BOARD_SCRIPT &script)
{
    if (request.knob >= 0 && request.knob < CountOf(kBoardSetters)) kBoardSetters[request.knob](script, request);
}

void ApplyKnob(const KitRequest &request, RTD_CAPTURE_SLOT &slot)
{
    if (request.knob >= 0 && request.knob < CountOf(kSlotSetters)) kSlotSetters[request.knob](slot, request);
}

std::string KitRequestHelp()
{
    return "  board KNOB=VALUE          a knob of the board's script\n"
           "  slot N KNOB=VALUE         a knob of capture driver slot N (0 to 9)\n"
           "  command ID fails          the board command fails (ID: CHANNEL, SOURCE, MUTE,\n"
           "                            PICTURE, SIGNAL_LOCK or 0 to 255)\n"
           "  command ID fails=N        its next N requests fail, then it works again\n"
           "  command ID status=VALUE   the status the driver leaves after it\n"
           "  command ID reply=VALUE    the value it writes back into the parameter\n"
           "  fault KIND[:N]            the next N (1) requests of a kind fail\n"
           "  plugin ID answer=VALUE    what SetTVParam answers for parameter ID\n"
           "Flags take 0 or 1, numbers 0x hexadecimal too, text as it stands (or in\n"
           "quotes); a line starting with # is a comment.\n" +
           Wrapped("board knobs: " + Names(kBoardKnobs, CountOf(kBoardKnobs))) +
           Wrapped("slot knobs: " + Names(kSlotKnobs, CountOf(kSlotKnobs))) + Wrapped("fault kinds: " + FaultNames());
}
