// fuzz_session.cpp - input reading, the host session and the checks after every input.
#include "tests/fuzz/fuzz_session.h"

#include "core/trace.h"
#include "testdevices/capture_model.h"

#include <sim_control.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fuzz {

namespace {

// Supplies the input reader and the session in which the fuzz targets run the library. A session
// resets the machine, loads the library, opens a host window and finishes in End, which takes
// everything down and requires the live object counts to return to zero. Findings go through Fail,
// which does not return, so code after a check may rely on it. Configuration has to be written
// before LoadLibrary or through HostWritesIni, because End charges any other counted write to the
// library.
const char kLibraryName[] = "Rivudazu.dll";

// The platform calls that change the registry or a profile file.  The
// library only reads its configuration: none of them may come from it.
const char *const kConfigWriters[] = {
    "RegCreateKeyExA", "RegSetValueExA", "RegDeleteValueA",
    "RegDeleteKeyA",   "RegDeleteTreeA", "WritePrivateProfileStringA",
};

// The total includes the host's own writes, so only differences between two totals say anything
// about the library.
int ConfigWrites()
{
    int writes = 0;
    for (const char *call : kConfigWriters) writes += host::CallCount(call);
    return writes;
}

std::string Describe(const host::LiveObjects &live)
{
    char text[256];
    snprintf(text, sizeof text,
             "windows %d, classes %d, GDI objects %d, DCs %d, local blocks %d, global blocks %d, global locks %d, "
             "registry keys %d, device handles %d, modules %d",
             live.windows, live.classes, live.gdiObjects, live.deviceContexts, live.localBlocks, live.globalBlocks,
             live.globalLocks, live.registryKeys, live.deviceHandles, live.modules);
    return text;
}

void CheckNoMisuse(const char *when)
{
    const std::vector<std::string> misuses = host::Misuses();
    if (misuses.empty()) return;
    // The details are printed first because Fail aborts the process.
    for (const std::string &misuse : misuses) fprintf(stderr, "  misuse: %s\n", misuse.c_str());
    Fail("%s: the platform saw %zu misuse(s)", when, misuses.size());
}

}  // namespace

uint8_t Input::Byte() { return at_ < size_ ? data_[at_++] : 0; }

uint16_t Input::Word()
{
    // The low byte is read in its own statement, since the operands of | have no fixed evaluation
    // order. Bytes 34 12 give 0x1234.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t Input::Dword()
{
    const uint32_t low = Word();
    return low | (static_cast<uint32_t>(Word()) << 16);
}

std::vector<uint8_t> Input::Bytes(size_t count)
{
    // The request is cut to what is left, without padding: asking for 10 bytes with 3 left returns
    // 3.
    const size_t left = size_ - (at_ < size_ ? at_ : size_);
    if (count > left) count = left;
    std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + count);
    at_ += count;
    return bytes;
}

std::string Input::Text(size_t max)
{
    std::string text;
    // At max characters the loop stops without reading on. A zero byte right after them stays in
    // the input and makes the next Text call return an empty string.
    while (!Empty() && text.size() < max) {
        const char c = static_cast<char>(Byte());
        if (c == '\0') break;
        text += c;
    }
    return text;
}

void Fail(const char *format, ...)
{
    fprintf(stderr, "fuzz finding: ");
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fprintf(stderr, "\n");
    abort();
}

void ExpectResult(const char *call, DWORD got, std::initializer_list<DWORD> allowed,
                  const std::set<DWORD> *driverStatuses)
{
    for (DWORD code : allowed)
        if (got == code) return;
    // A null set means that no driver statuses are accepted beyond the fixed list.
    if (driverStatuses && driverStatuses->count(got)) return;
    const char *name = RivudazuResultName(got);
    Fail("%s returned 0x%08X (%s), not one of its results", call, static_cast<unsigned>(got),
         name ? name : "no library code");
}

Session::Session(bool traceOn)
{
    host::ResetMachine();
    // The test picture is the test device's, painted pixel by pixel on the
    // sim at every size an input asks for; no target reads the screen.
    TheCapture().paintsPicture = false;
    if (traceOn) host::SetIniValue("ReruZuv", "dddebug", "1");
}

void Session::LoadLibrary()
{
    // One mapping for the whole run: libFuzzer keeps the coverage counters of
    // every object it saw, which must not be unmapped under it.
    sim::KeepLibraryFileMapped(kLibraryName);
    // Taken just before the load, so writes made while loading already count against the library.
    configWritesAtLoad_ = ConfigWrites();
    if (!host::Load(lib)) Fail("%s did not load", kLibraryName);
    if (!lib.InitKeloVideo || !lib.GetKeloVideoSizesBitmap) Fail("exports missing");
}

void Session::HostWritesIni(const char *section, const char *key, const char *value)
{
    const int before = ConfigWrites();
    host::SetIniValue(section, key, value);
    // The baseline moves by as many writes as the host just made. If the total goes from 3 to 4, a
    // baseline of 3 becomes 4 and End still sees a difference of 0.
    configWritesAtLoad_ += ConfigWrites() - before;
}

void Session::OpenHostWindow()
{
    hostWindow = host::CreateHostWindow();
    if (!hostWindow) Fail("the host window could not be created");
}

void Session::CheckNothingHeld(const char *after) const
{
    const host::LiveObjects live = host::CountLiveObjects();
    // Windows, classes, device handles and modules are left out because they may stay live while
    // video is up; End checks them.
    if (live.registryKeys || live.deviceContexts || live.localBlocks || live.globalBlocks || live.globalLocks)
        Fail("after %s the library still holds: %s", after, Describe(live).c_str());
    CheckNoMisuse(after);
}

void Session::End()
{
    // A fault still armed could otherwise strike the teardown and be mistaken for a finding.
    host::ClearFaults();
    // The pointer test lets a session end without a loaded library. Shutdown is called whether or
    // not bring-up succeeded.
    if (lib.DeInitKeloVideo) {
        const DWORD result = lib.DeInitKeloVideo();
        if (result != 0) Fail("DeInitKeloVideo returned 0x%08X", static_cast<unsigned>(result));
    }
    if (hostWindow) {
        // This has to precede destroying the host window, which would take its child windows with
        // it and hide them.
        const std::vector<HWND> left = host::ChildrenTopFirst(hostWindow);
        if (!left.empty()) Fail("%zu window(s) left in the host window after DeInitKeloVideo", left.size());
    }
    const int writes = ConfigWrites() - configWritesAtLoad_;
    if (writes != 0) Fail("the library made %d registry or profile write(s)", writes);

    host::DestroyHostWindow(hostWindow);
    hostWindow = nullptr;
    host::Unload(lib);
    // The clipboard is emptied before the final count, so data left on it is released first.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    TheCapture().UnregisterWindowClass();

    const host::LiveObjects live = host::CountLiveObjects();
    const host::LiveObjects none;
    // The whole structure is compared with a default one, so this covers the kinds
    // CheckNothingHeld skips, such as windows and modules.
    if (memcmp(&live, &none, sizeof live) != 0) Fail("left behind: %s", Describe(live).c_str());
    CheckNoMisuse("the end of the session");

    // Every piece is one line of the library's fixed trace buffer at most.
    for (const std::string &piece : host::TracePieces())
        if (piece.size() > TRACE_LINE_SIZE - 1)
            Fail("a trace piece of %zu characters: \"%.80s...\"", piece.size(), piece.c_str());
}

}  // namespace fuzz

// The library is mapped before the first input, so that libFuzzer counts its
// coverage from the start (and names it among the modules it reports).
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The session is ended again at once, so the first input starts from its own reset; the file
    // mapping is kept.
    fuzz::Session session;
    session.LoadLibrary();
    session.End();
    return 0;
}
