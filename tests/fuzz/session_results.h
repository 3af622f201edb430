// session_results.h - the results each export documents, and the check of
// one call's result against them in the state the call was made in.
#ifndef TESTS_FUZZ_SESSION_RESULTS_H
#define TESTS_FUZZ_SESSION_RESULTS_H

#include "tests/fuzz/session_steps.h"

#include <set>
#include <string>

namespace fuzz {

// What the host knew just before the call.
struct CallContext {
    const DWORD *args = nullptr;
    bool videoUp = false;                            // GetKeloCaptureWindow() was not NULL
    bool pluginLoaded = false;                       // a test plug-in was loaded
    bool hostArgIsWindow = false;                    // InitKeloVideo: its host window argument is a live window
    const std::set<DWORD> *boardStatuses = nullptr;  // every status the board model can report now
};

// Empty when `result` is one that `which` documents for that context,
// otherwise a line saying why it is not.
std::string CheckResult(Export which, DWORD result, const CallContext &context);

// "VERR_BOARD_CALL (0x70044014)", or the bare number for a board status.
std::string ResultText(DWORD result);

}  // namespace fuzz

#endif  // TESTS_FUZZ_SESSION_RESULTS_H
