// fuzz_system_ini.cpp - the two "SYSTEM.INI" switches, any text in either,
// present or not, and changed while the library is loaded: the trace switch
// (read once, at the first trace of the load) and the board's size limit
// (read at every size query).
#include "tests/fuzz/fuzz_session.h"

#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"

namespace {

const char kProfileFile[] = "SYSTEM.INI";
const char kTraceSection[] = "ReruZuv";
const char kTraceSwitch[] = "dddebug";
const char kSizeSection[] = "Reruzuv";
const char kValidSize[] = "ValidSize";
const INT kDefaultValidSize = 15;
const DWORD kDefaultDisplayMask = 7;
const size_t kLongestText = 64;

enum Flags : uint8_t {
    TRACE_SWITCH_SET = 1,
    VALID_SIZE_SET = 2,
    PLUGIN_CONFIGURED = 4,
    TRACE_SWITCH_CHANGED = 8,  // rewritten once the library is loaded
    VALID_SIZE_CHANGED = 16,   // rewritten between two size queries
};

// What the platform itself reads for a switch, the library's only source.
UINT ProfileInt(const char *section, const char *key, INT fallback)
{
    return GetPrivateProfileIntA(section, key, fallback, kProfileFile);
}

void CheckSizes(fuzz::Session &session, bool configured, const char *when)
{
    DWORD mask = 0;
    const DWORD result = session.lib.GetKeloVideoSizesBitmap(&mask);
    session.CheckNothingHeld("GetKeloVideoSizesBitmap");
    const DWORD expected = configured ? kDefaultDisplayMask
                                      : TheBoard().videoSizes & ProfileInt(kSizeSection, kValidSize, kDefaultValidSize);
    if (result != 0 || mask != expected)
        fuzz::Fail("GetKeloVideoSizesBitmap %s: 0x%08X, mask 0x%X, expected 0x%X", when, result, mask, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    fuzz::Session session(false);

    const uint8_t flags = input.Byte();
    TheBoard().videoSizes = input.Dword();
    const std::string traceSwitch = input.Text(kLongestText);
    const std::string validSize = input.Text(kLongestText);
    const std::string laterTraceSwitch = input.Text(kLongestText);
    const std::string laterValidSize = input.Text(kLongestText);

    if (flags & TRACE_SWITCH_SET) host::SetIniValue(kTraceSection, kTraceSwitch, traceSwitch.c_str());
    if (flags & VALID_SIZE_SET) host::SetIniValue(kSizeSection, kValidSize, validSize.c_str());
    const bool configured = (flags & PLUGIN_CONFIGURED) != 0;
    if (configured) {
        const std::string name = ThePlugin().Install(PluginModel::Variant::Full);
        host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", name);
    }
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription",
                            CaptureModel::kStandardDriverName);

    const bool traceOn = ProfileInt(kTraceSection, kTraceSwitch, 0) != 0;
    session.LoadLibrary();
    // The load traces (the plug-in key lookup) exactly when the switch is on.
    const size_t piecesAtLoad = host::TracePieces().size();
    if ((piecesAtLoad != 0) != traceOn)
        fuzz::Fail("switch \"%s\" reads %u but the load wrote %zu trace piece(s)", traceSwitch.c_str(),
                   ProfileInt(kTraceSection, kTraceSwitch, 0), piecesAtLoad);

    // A change while loaded waits for the next load.
    if (flags & TRACE_SWITCH_CHANGED) session.HostWritesIni(kTraceSection, kTraceSwitch, laterTraceSwitch.c_str());
    session.OpenHostWindow();
    const DWORD init = session.lib.InitKeloVideo(session.hostWindow, 0, 0, 32, 24, VS_TUNER_CABLE, 0, 0, 3);
    if (init != 0) fuzz::Fail("InitKeloVideo returned 0x%08X", init);
    session.CheckNothingHeld("InitKeloVideo");
    const size_t piecesAfterInit = host::TracePieces().size();
    if (traceOn ? piecesAfterInit == piecesAtLoad : piecesAfterInit != 0)
        fuzz::Fail("the bring-up traced %zu piece(s) with the switch %s at load", piecesAfterInit - piecesAtLoad,
                   traceOn ? "on" : "off");

    CheckSizes(session, configured, "at first");
    if (flags & VALID_SIZE_CHANGED) {
        session.HostWritesIni(kSizeSection, kValidSize, laterValidSize.c_str());
        CheckSizes(session, configured, "after the size limit changed");
    }
    session.End();
    return 0;
}
