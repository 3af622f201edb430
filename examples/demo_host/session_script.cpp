// session_script.cpp - parsing the demo host's session scripts.
#include "examples/demo_host/session_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct CommandShape {
    const char *name;
    int numbers;  // how many numeric arguments (-1: none, takes text)
};

const CommandShape kCommands[] = {
    {"init", 8},        {"deinit", 0},     {"source", 1},     {"channel", 1}, {"mute", 1},     {"brightness", 1},
    {"contrast", 1},    {"hue", 1},        {"saturation", 1}, {"sync", 0},    {"channels", 0}, {"sizes", 0},
    {"colorkey", 1},    {"windowsize", 2}, {"windowpos", 4},  {"resize", 0},  {"overlay", 1},  {"preview", 2},
    {"previewrate", 1}, {"disable", 0},    {"grab", 0},       {"driver", 1},  {"png", -1},     {"say", -1},
};

SessionStep Step(const char *command, std::vector<long> numbers = {}, const std::string &text = "")
{
    SessionStep step;
    step.command = command;
    step.numbers = numbers;
    step.text = text;
    return step;
}

}  // namespace

std::vector<SessionStep> BuiltInSession()
{
    return {
        Step("say", {}, "bring video up in the host window, on the cable tuner, channel 3"),
        Step("init", {16, 16, 320, 240, 4, 0, 0, 3}),
        Step("say", {}, "unmute (a bring-up leaves the audio muted)"),
        Step("mute", {0}),
        Step("channels"),
        Step("say", {}, "pick the tuner and tune a few channels"),
        Step("source", {4}),
        Step("channel", {5}),
        Step("channel", {12}),
        Step("channel", {7}),
        Step("sync"),
        Step("say", {}, "picture controls"),
        Step("brightness", {140}),
        Step("contrast", {110}),
        Step("hue", {128}),
        Step("saturation", {160}),
        Step("say", {}, "a new colour key"),
        Step("colorkey", {0x00C000C0}),
        Step("sizes"),
        Step("png", {}, "demo_host.png"),
        Step("say", {}, "grab a frame to the clipboard"),
        Step("grab"),
        Step("say", {}, "overlay off: the video parent window shows its colour key; then on again"),
        Step("overlay", {0}),
        Step("png", {}, "demo_host_key.png"),
        Step("overlay", {1}),
        Step("say", {}, "take it all down"),
        Step("deinit"),
    };
}

bool ReadSessionScript(const std::string &path, std::vector<SessionStep> &steps, std::string &error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        SessionStep step;
        if (!(words >> step.command)) continue;
        step.line = number;
        const CommandShape *shape = nullptr;
        for (const CommandShape &candidate : kCommands)
            if (step.command == candidate.name) shape = &candidate;
        if (!shape) {
            error = path + ":" + std::to_string(number) + ": unknown command \"" + step.command + "\"";
            return false;
        }
        if (shape->numbers < 0) {
            std::getline(words >> std::ws, step.text);
        } else {
            std::string word;
            while (words >> word) {
                char *end = nullptr;
                // Decimal, or hexadecimal after "0x": a leading zero is no octal marker here.
                const char *digits = word.c_str() + (word[0] == '-' ? 1 : 0);
                bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
                long value = std::strtol(word.c_str(), &end, hex ? 16 : 10);
                if (*end) {
                    error = path + ":" + std::to_string(number) + ": \"" + word + "\" is not a number";
                    return false;
                }
                step.numbers.push_back(value);
            }
            if (static_cast<int>(step.numbers.size()) != shape->numbers) {
                error = path + ":" + std::to_string(number) + ": " + step.command + " takes " +
                        std::to_string(shape->numbers) + (shape->numbers == 1 ? " number" : " numbers");
                return false;
            }
        }
        steps.push_back(step);
    }
    return true;
}

const char *SessionCommandHelp()
{
    return "  init LEFT TOP WIDTH HEIGHT INPUT DRIVER IGNORED CHANNEL   InitKeloVideo\n"
           "  deinit                                                   DeInitKeloVideo\n"
           "  source N | channel N | mute 0|1                          tuner and audio\n"
           "  brightness N | contrast N | hue N | saturation N         picture controls\n"
           "  sync | channels | sizes                                  IsSourceSyncd, channel range, size mask\n"
           "  colorkey 0xKEY                                           SetKeloVideoColorKey\n"
           "  windowsize W H | windowpos L T W H | resize              geometry\n"
           "  overlay 0|1 | preview 0|1 FPS | previewrate FPS | disable   display modes\n"
           "  grab | driver N                                          frame grab, capture driver\n"
           "  png FILE                                                 picture of the host window\n"
           "  say TEXT                                                 a progress line\n";
}
