// session_fuzzer.cpp - a seeded, deterministic session fuzzer: each seed
// plays host sessions against the library, on the simulated platform or the
// real DLL under Windows (see session_runner.cpp and session_platform.h for
// the checks).  A failing seed prints the command that
// replays it and the shortest sub-list of the failing session's steps that
// still fails the same check.
//
//   session_fuzzer [--seed N] [--seeds COUNT] [--steps K] [--session S] [--narrate] [--no-shrink]
//
// Runs seeds N .. N+COUNT-1, K steps each (sessions one after another, each
// on a fresh machine), and exits with 1 when any session failed.
#include "tests/fuzz/session_platform.h"
#include "tests/fuzz/session_runner.h"
#include "tests/fuzz/session_steps.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define SESSION_FUZZER_DEATH_CALLBACK 1
#endif
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Options {
    unsigned long long seed = 1;
    unsigned long long seeds = 1;
    size_t steps = 1000;
    bool narrate = false;
    bool shrink = true;
    size_t session = 0;  // 0: every session of the seed
};

// A shrink tries at most this many sub-sessions.
const int kShrinkBudget = 600;

const char *g_program = "session_fuzzer";
// Where the run is, for the line printed when a sanitizer ends the process:
// the seed, the last step of the session being played, and that session.
unsigned long long g_currentSeed = 0;
size_t g_currentStep = 0;
size_t g_currentSession = 0;

void PrintReplay(unsigned long long seed, size_t steps, size_t session)
{
    std::printf("  replay: %s --seed %llu --steps %zu --session %zu --narrate\n", g_program, seed, steps, session);
}

#ifdef SESSION_FUZZER_DEATH_CALLBACK
void OnSanitizerDeath()
{
    std::printf("FAIL seed %llu, session %zu: a sanitizer stopped the process (report above)\n", g_currentSeed,
                g_currentSession);
    PrintReplay(g_currentSeed, g_currentStep + 1, g_currentSession);
    std::fflush(stdout);
}
#endif

bool SameFailure(const fuzz::Session &candidate, const std::string &kind, int &budget)
{
    if (budget <= 0) return false;
    --budget;
    fuzz::Failure failure = fuzz::RunSession(candidate, false);
    return failure.failed && failure.kind == kind;
}

// Delta debugging over the step list: drop ever smaller chunks while the
// same check still fails, until no single step can go.
fuzz::Session Shrink(fuzz::Session steps, const std::string &kind)
{
    int budget = kShrinkBudget;
    size_t parts = 2;
    while (steps.size() >= 2) {
        const size_t chunk = (steps.size() + parts - 1) / parts;
        bool reduced = false;
        for (size_t start = 0; start < steps.size(); start += chunk) {
            fuzz::Session candidate(steps.begin(), steps.begin() + start);
            if (start + chunk < steps.size())
                candidate.insert(candidate.end(), steps.begin() + start + chunk, steps.end());
            if (SameFailure(candidate, kind, budget)) {
                steps = candidate;
                parts = parts > 2 ? parts - 1 : 2;
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (parts >= steps.size() || budget <= 0) break;
            parts = parts * 2 < steps.size() ? parts * 2 : steps.size();
        }
    }
    if (steps.size() == 1) {
        fuzz::Session none;
        if (SameFailure(none, kind, budget)) steps = none;
    }
    return steps;
}

struct Totals {
    size_t sessions = 0;
    size_t steps = 0;
    size_t failures = 0;
    std::map<std::string, size_t> byCheck;   // failures by the check that found them
    std::map<std::string, size_t> notTaken;  // steps this platform could not take
    size_t stepsNotTaken = 0;
};

void ReportFailure(const fuzz::Session &session, const fuzz::Failure &failure, unsigned long long seed, size_t number,
                   size_t firstStep, const Options &options, Totals &totals)
{
    // A failure in the session's teardown counts as one in its last step.
    const size_t inSession = failure.step < session.size() ? failure.step : session.size() - 1;
    const size_t stepsToReplay = firstStep + inSession + 1;
    const bool firstOfItsKind = totals.byCheck[failure.kind]++ == 0;
    ++totals.failures;
    std::printf("FAIL seed %llu, step %zu (session %zu, its step %zu of %zu%s) [%s]: %s\n", seed, stepsToReplay,
                number + 1, inSession + 1, session.size(), failure.step >= session.size() ? ", at its teardown" : "",
                failure.kind.c_str(), failure.message.c_str());
    PrintReplay(seed, stepsToReplay, number + 1);
    // One shrink per check keeps a long run's report short.
    if (options.shrink && firstOfItsKind) {
        fuzz::Session prefix(session.begin(), session.begin() + inSession + 1);
        fuzz::Session shrunk = Shrink(prefix, failure.kind);
        fuzz::Failure again = fuzz::RunSession(shrunk, false);
        std::printf("  shrunk to %zu step(s), then DeInitKeloVideo and unload; it fails with: %s\n", shrunk.size(),
                    again.message.c_str());
        for (size_t i = 0; i < shrunk.size(); ++i)
            std::printf("    %zu. %s\n", i + 1, fuzz::Describe(shrunk[i]).c_str());
    }
    std::fflush(stdout);
}

// Runs one seed's sessions (or only options.session), each on a fresh
// machine, so that one failing session does not hide the next.
void RunSeed(unsigned long long seed, const Options &options, Totals &totals)
{
    g_currentSeed = seed;
    std::vector<fuzz::Session> sessions = fuzz::GenerateSessions(seed, options.steps);
    size_t firstStep = 0;
    for (size_t number = 0; number < sessions.size(); firstStep += sessions[number].size(), ++number) {
        if (options.session && number + 1 != options.session) continue;
        const fuzz::Session &session = sessions[number];
        g_currentStep = firstStep + session.size() - 1;
        g_currentSession = number + 1;
        if (options.narrate) std::printf("seed %llu, session %zu:\n", seed, number + 1);
        fuzz::Failure failure = fuzz::RunSession(session, options.narrate);
        ++totals.sessions;
        totals.steps += session.size();
        for (const auto &kind : failure.notTaken) {
            totals.notTaken[kind.first] += kind.second;
            totals.stepsNotTaken += kind.second;
        }
        if (failure.failed) ReportFailure(session, failure, seed, number, firstStep, options, totals);
    }
}

bool ParseNumber(const char *text, unsigned long long &value)
{
    char *end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end && end != text && *end == '\0';
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: %s [--seed N] [--seeds COUNT] [--steps K] [--session S] [--narrate] [--no-shrink]\n"
                 "  runs seeds N .. N+COUNT-1 (default 1, 1 seed), K steps each (default 1000);\n"
                 "  --session S runs only the S-th session of each seed's steps\n",
                 g_program);
}

}  // namespace

int main(int argc, char **argv)
{
    g_program = argv[0];
    Options options;
    for (int i = 1; i < argc; ++i) {
        unsigned long long number = 0;
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--narrate"))
            options.narrate = true;
        else if (!std::strcmp(argv[i], "--no-shrink"))
            options.shrink = false;
        else if (!std::strcmp(argv[i], "--seed") && hasValue && ParseNumber(argv[++i], number))
            options.seed = number;
        else if (!std::strcmp(argv[i], "--seeds") && hasValue && ParseNumber(argv[++i], number))
            options.seeds = number;
        else if (!std::strcmp(argv[i], "--session") && hasValue && ParseNumber(argv[++i], number))
            options.session = static_cast<size_t>(number);
        else if (!std::strcmp(argv[i], "--steps") && hasValue && ParseNumber(argv[++i], number) && number > 0)
            options.steps = static_cast<size_t>(number);
        else {
            Usage();
            return 2;
        }
    }
#ifdef SESSION_FUZZER_DEATH_CALLBACK
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif

    fuzz::platform::StartRun();
    Totals totals;
    for (unsigned long long n = 0; n < options.seeds; ++n) RunSeed(options.seed + n, options, totals);
    std::printf(
        "session_fuzzer: seeds %llu..%llu, %zu step(s), %zu session(s), %zu failure(s), on %s, %zu step(s) "
        "not taken there\n",
        options.seed, options.seed + options.seeds - 1, totals.steps, totals.sessions, totals.failures,
        fuzz::platform::Name(), totals.stepsNotTaken);
    for (const auto &kind : totals.notTaken) std::printf("  %zu not taken: %s\n", kind.second, kind.first.c_str());
    for (const auto &check : totals.byCheck) std::printf("  %zu found by [%s]\n", check.second, check.first.c_str());
    return totals.failures ? 1 : 0;
}
