// fixture.h - the common test fixture: a fresh machine, the library's keys
// cleared, tracing on, a host window; after the test, video taken down, the
// library unloaded and nothing of it left behind.
#ifndef TESTS_SUPPORT_FIXTURE_H
#define TESTS_SUPPORT_FIXTURE_H

#include "harness/host.h"
#include "tests/platform_gaps.h"
#include "tests/result_expect.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"

#include <gtest/gtest.h>

// <windows.h> maps LoadLibrary to LoadLibraryA, which would turn the
// fixture's LoadLibrary() into a member hiding ::LoadLibraryA in every test.
#ifdef LoadLibrary
#undef LoadLibrary
#endif

#include <string>
#include <vector>

// The colour a window shows once its paints ran (a pixel near its top left
// corner).  The sim can always read it; where Windows does not let us, the
// check is a skipped part (kUnreadablePixel).  A capture window painting the
// test picture over the window fails the check on both platforms, as Windows
// would read the picture there: the test switches TheCapture().paintsPicture
// off before bring-up.
void ExpectPainted(HWND window, COLORREF expected, const char *what);

// The description the standard capture driver answers to (slot 0 of the
// capture model after a reset: CaptureModel::kStandardDriverName).
extern const char *const kTestDriverName;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Takes video down, checks that the host window holds no window of the
    // library any more, destroys it, unloads the library and, unless
    // checkAccounts is off, checks that nothing is left: every account is
    // zero and (on the sim; on Windows a skipped part) no misuse was seen.
    void TearDown() override;

    // Loads the library (after the test has set its configuration).
    void LoadLibrary();
    // Loads it and expects the load to fail.
    void LoadLibraryExpectingFailure();

    // Standard configuration for a bring-up: "CaptureDescription" names
    // kTestDriverName, which the capture model offers in slot 0.
    void ConfigureCaptureDriver();
    // Configures a plug-in of that variant in "TVControlDLL" (before load).
    std::string ConfigurePlugin(PluginModel::Variant variant = PluginModel::Variant::Full);

    // InitKeloVideo(hostWindow, 0, 0, 320, 240, source, 0, 0, channel).
    RIVUDAZU_RESULT BringUp(DWORD source = VS_TUNER_CABLE, LONG channel = 0);

    // The trace since the last ClearTrace, joined.
    std::string Trace() const { return host::TraceText(); }
    std::vector<std::string> Pieces() const { return host::TracePieces(); }

    host::Library lib;
    HWND hostWindow = nullptr;
    bool checkAccounts = true;  // a test may switch the leak check off with a reason
};

#endif  // TESTS_SUPPORT_FIXTURE_H
