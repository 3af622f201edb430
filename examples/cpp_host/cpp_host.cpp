// cpp_host.cpp - a C++ host built on Linux for Windows from the SDK
// (docs/building-on-linux.md).
//
// It makes a window, brings video up in it with the kit's test devices
// standing in for the board, unmutes, tunes a channel, asks about the sync
// and takes everything down, printing each call and its result.  The
// registry is left as it was found.  Exit status 0: every call succeeded;
// 1: one failed; 2: the test devices or the window could not be set up.
#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int g_failures = 0;

std::string Describe(RIVUDAZU_RESULT result)
{
    std::ostringstream text;
    const char *name = RivudazuResultName(result);
    text << "0x" << std::hex << std::setw(8) << std::setfill('0') << result << ' ' << (name ? name : "(board status)")
         << ": " << RivudazuResultMeaning(result);
    return text.str();
}

RIVUDAZU_RESULT Report(const std::string &call, RIVUDAZU_RESULT result)
{
    std::cout << call << " -> " << Describe(result) << '\n';
    if (result != RIVUDAZU_OK) ++g_failures;
    return result;
}

}  // namespace

int main()
{
    // Rivudazu.dll is loaded with the program (import library), so the
    // devices go in front of it now, before any bring-up.
    if (RtdConfigure(RTD_PLUGIN_NONE) != RTD_OK || RtdInstall() != RTD_OK) {
        std::cerr << "cpp_host: the test devices could not be put in front of Rivudazu.dll\n";
        RtdRestoreConfiguration();
        return 2;
    }
    HWND window = CreateWindowExA(0, "STATIC", "cpp_host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, HWND(), HMENU(),
                                  GetModuleHandleA(RIVUDAZU_NULL), RIVUDAZU_NULL);
    if (!window) {
        // Under Wine: no X display and no null display driver.
        std::cerr << "cpp_host: no host window (error " << GetLastError() << ")\n";
        RtdRestoreConfiguration();
        return 2;
    }

    if (Report("InitKeloVideo", InitKeloVideo(window, 10, 10, 320, 240, VS_TUNER_CABLE, 0, 0, 7)) == RIVUDAZU_OK) {
        Report("SetKeloAudioMuteOn(0)", SetKeloAudioMuteOn(0));  // a bring-up leaves the audio muted
        Report("SetKeloVideoChannel(8)", SetKeloVideoChannel(8));
        LONG inSync = 0;
        // An out value holds an answer only when the call succeeded.
        if (Report("IsSourceSyncd", IsSourceSyncd(&inSync)) == RIVUDAZU_OK)
            std::cout << "in sync: " << (inSync ? "yes" : "no") << '\n';
    }
    Report("DeInitKeloVideo", DeInitKeloVideo());  // also after a failed bring-up
    DestroyWindow(window);
    RtdRestoreConfiguration();
    std::cout << (g_failures ? "cpp_host: FAILED\n" : "cpp_host: passed\n");
    return g_failures ? 1 : 0;
}
