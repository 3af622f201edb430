// library_session.h - Rivudazu.dll loaded at run time beside the tool, its
// exports looked up by decorated name, the trace caught from the first
// piece of the load on, optionally the test devices in front of it, and a
// hidden host window of the tool's own.
#ifndef RIVUDAZU_CTL_LIBRARY_SESSION_H
#define RIVUDAZU_CTL_LIBRARY_SESSION_H

#include <windows.h>

#include <harness_exports.h>
#include <rivudazu.h>

#include <string>
#include <vector>

#include "tools/rivudazu-ctl/command_line.h"

// Every export of the library, by its name in rivudazu.h, with its PFN_ type;
// the list is the one the build makes from the export definition.
struct RivudazuExports {
#define RIVUDAZU_CTL_EXPORT_POINTER(name, decorated, argumentBytes) PFN_##name name = nullptr;
    RIVUDAZU_FOR_EACH_EXPORT(RIVUDAZU_CTL_EXPORT_POINTER)
#undef RIVUDAZU_CTL_EXPORT_POINTER
};

// An export's name for printing, checked against the list when compiled.
#define RIVUDAZU_CTL_EXPORT_NAME(name) (static_cast<void>(&RivudazuExports::name), #name)

// The video the tool brings up in its hidden window (cable input).
const LONG kBringUpWidth = 320;
const LONG kBringUpHeight = 240;

// The full path of Rivudazu.dll beside the running tool.
std::string LibraryPath();

// Why LibrarySession::HostWindow() made no window, for people: in plain
// words when the session has no display at all.  Call right after it.
std::string HostWindowFailure();

class LibrarySession {
public:
    // Starts the trace catch, then loads the library (and puts the test
    // devices in front of it when they were prepared: see test_devices.h).
    // Loaded() says whether it worked.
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
    // Frees the library again: it cannot serve, for that reason.
    void Fail(const std::string &why);

    HMODULE module_ = nullptr;
    HWND hostWindow_ = nullptr;
    std::string loadError_;
    RivudazuExports exports_;
};

#endif  // RIVUDAZU_CTL_LIBRARY_SESSION_H
