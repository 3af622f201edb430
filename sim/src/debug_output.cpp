// debug_output.cpp - the debugger output: every OutputDebugStringA piece, kept in order.
#include "sim_internal.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::vector<std::string> g_pieces;
sim::DebugOutputListener g_listener = nullptr;

// SIM_DEBUG_OUTPUT=1 in the environment echoes each piece to stderr, for a
// person reading a failing run; the pieces are kept either way.
bool EchoToStderr()
{
    static const bool echo = [] {
        const char *value = std::getenv("SIM_DEBUG_OUTPUT");
        return value != nullptr && value[0] != '\0' && value[0] != '0';
    }();
    return echo;
}

void ResetDebugOutput() { g_pieces.clear(); }

sim::internal::Part g_part("debug output", ResetDebugOutput, nullptr);

}  // namespace

extern "C" SIM_API void WINAPI OutputDebugStringA(LPCSTR text)
{
    sim::internal::ShouldFail("OutputDebugStringA");  // counted; the call has no failure
    if (text == nullptr) return;
    g_pieces.emplace_back(text);
    if (g_listener) g_listener(text);
    if (EchoToStderr()) std::fprintf(stderr, "[debug] %s", text);
}

namespace sim {

std::vector<std::string> DebugPieces() { return g_pieces; }

void ClearDebugOutput() { g_pieces.clear(); }

void SetDebugOutputListener(DebugOutputListener listener) { g_listener = listener; }

}  // namespace sim
