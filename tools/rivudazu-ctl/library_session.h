// library_session.h - Rivudazu.dll loaded at run time beside the tool, its
// exports looked up by decorated name, the trace caught from the first
// piece of the load on, optionally the test devices in front of it, and a
// hidden host window of the tool's own.
#ifndef RIVUDAZU_CTL_LIBRARY_SESSION_H
#define RIVUDAZU_CTL_LIBRARY_SESSION_H

#include <windows.h>

#include <rivudazu.h>

#include <string>
#include <vector>

#include "tools/rivudazu-ctl/command_line.h"

struct RivudazuExports {
    RIVUDAZU_RESULT(WINAPI *InitKeloVideo)(HWND, LONG, LONG, LONG, LONG, DWORD, LONG, DWORD, LONG) = nullptr;
    RIVUDAZU_RESULT(WINAPI *DeInitKeloVideo)() = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloVideoSource)(DWORD) = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloVideoChannel)(LONG) = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloAudioMuteOn)(DWORD) = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloVideoBrightness)(LONG) = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloVideoContrast)(LONG) = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloVideoHue)(LONG) = nullptr;
    RIVUDAZU_RESULT(WINAPI *SetKeloVideoSaturation)(LONG) = nullptr;
    RIVUDAZU_RESULT(WINAPI *IsSourceSyncd)(LONG *) = nullptr;
    RIVUDAZU_RESULT(WINAPI *GetKeloVideoSizesBitmap)(DWORD *) = nullptr;
    RIVUDAZU_RESULT(WINAPI *StartKeloFrameGrab)() = nullptr;
    DWORD(WINAPI *GetKeloMaxChannel)() = nullptr;
    DWORD(WINAPI *GetKeloMinChannel)() = nullptr;
    HWND(WINAPI *GetKeloCaptureWindow)() = nullptr;
};

// The full path of Rivudazu.dll beside the running tool.
std::string LibraryPath();

// Installs the test devices in the tool's own imports (the capture library's
// driver list included) and applies the faults; a UsageError for an unknown
// fault.  Call before LoadRivudazu.
void PrepareTestDevices(const CommonOptions &options);

// The names --fault knows, each with what it scripts, for --help.
std::string FaultHelp();

class LibrarySession {
public:
    // Starts the trace catch, then loads the library (binding the test
    // devices to it when they were prepared).  Loaded() says whether it worked.
    explicit LibrarySession(bool testDevices);
    ~LibrarySession();
    LibrarySession(const LibrarySession &) = delete;
    LibrarySession &operator=(const LibrarySession &) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // Why the load failed ("" when loaded).
    const std::string &LoadError() const { return loadError_; }
    const RivudazuExports &Exports() const { return exports_; }

    // A hidden top-level window that receives the video; null on failure.
    HWND HostWindow();
    // Runs the messages waiting for the tool's thread.
    static void PumpMessages();

    // The trace pieces caught so far, in order.
    static const std::vector<std::string> &TracePieces();

private:
    HMODULE module_ = nullptr;
    HWND hostWindow_ = nullptr;
    std::string loadError_;
    RivudazuExports exports_;
};

#endif  // RIVUDAZU_CTL_LIBRARY_SESSION_H
