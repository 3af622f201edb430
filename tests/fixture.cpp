// fixture.cpp - the common test fixture: set-up, the end-of-test checks and helpers.
#include "tests/fixture.h"
#include "testdevices/kit/kit_install_state.h"

#include <sstream>

const char *const kTestDriverName = CaptureModel::kStandardDriverName;

namespace {

std::string Describe(const host::LiveObjects &live)
{
    std::ostringstream text;
    text << "windows " << live.windows << ", classes " << live.classes << ", GDI objects " << live.gdiObjects
         << ", DCs " << live.deviceContexts << ", local blocks " << live.localBlocks << ", global blocks "
         << live.globalBlocks << ", global locks " << live.globalLocks << ", registry keys " << live.registryKeys
         << ", device handles " << live.deviceHandles << ", modules " << live.modules;
    return text.str();
}

bool NothingLive(const host::LiveObjects &live)
{
    return live.windows == 0 && live.classes == 0 && live.gdiObjects == 0 && live.deviceContexts == 0 &&
           live.localBlocks == 0 && live.globalBlocks == 0 && live.globalLocks == 0 && live.registryKeys == 0 &&
           live.deviceHandles == 0 && live.modules == 0;
}

// A frame the capture model copied belongs to the clipboard, not to the library.
void EmptyTheClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// A problem of the harness (a registry write that failed, a fault it cannot
// inject) fails the test that ran into it.
void FailTheTest(const std::string &problem) { ADD_FAILURE() << "host harness: " << problem; }

const bool kHarnessProblemsFailTests = (host::SetProblemReporter(FailTheTest), true);

}  // namespace

void ExpectPainted(HWND window, COLORREF expected, const char *what)
{
    for (HWND child : host::ChildrenTopFirst(window))
        ASSERT_FALSE(TheCapture().PaintsPictureIn(child))
            << what << ": the capture window paints the test picture over the window, so Windows cannot read its own"
            << " pixel (switch TheCapture().paintsPicture off before bring-up)";
    COLORREF painted = host::WindowPixel(window, 3, 3);
    if (painted == CLR_INVALID) {
        // The sim always has the pixel: none there means nothing was painted.
        if (host::IsSim())
            ADD_FAILURE() << what << ": nothing painted";
        else
            SkipPart(kUnreadablePixel);
        return;
    }
    EXPECT_EQ(painted, expected) << what << ": got 0x" << std::hex << painted;
}

void HostTest::SetUp()
{
    host::ResetMachine();
    host::ResetConfig();
    host::SetIniValue("ReruZuv", "dddebug", "1");
    hostWindow = host::CreateHostWindow();
    ASSERT_NE(hostWindow, nullptr) << "the host window could not be created";
    host::ClearTrace();
}

void HostTest::TearDown()
{
    // The clean-up itself must not run into the test's faults.
    host::ClearFaults();
    if (lib.module && lib.DeInitKeloVideo) lib.DeInitKeloVideo();
    // Windows of the library left in the host window are a leak; they are
    // destroyed with the host window while the library is still loaded.
    if (hostWindow && checkAccounts) {
        std::vector<HWND> left = host::ChildrenTopFirst(hostWindow);
        EXPECT_TRUE(left.empty()) << left.size() << " window(s) left in the host window after DeInitKeloVideo";
    }
    host::DestroyHostWindow(hostWindow);
    hostWindow = nullptr;
    host::Unload(lib);
    EmptyTheClipboard();
    TheCapture().UnregisterWindowClass();
    if (!checkAccounts) return;

    host::LiveObjects live = host::CountLiveObjects();
    EXPECT_TRUE(NothingLive(live)) << "left behind: " << Describe(live);
    if (SimOnlyPart(kNoMisusesAtTheEnd)) {
        std::vector<std::string> misuses = host::Misuses();
        std::ostringstream seen;
        for (const std::string &misuse : misuses) seen << "\n  " << misuse;
        EXPECT_TRUE(misuses.empty()) << "misuses:" << seen.str();
    }
}

// The platform puts the devices in front of the library as it loads it, which
// is what RtdInstall does for a host: the kit answers from then on.
void HostTest::LoadLibrary()
{
    ASSERT_TRUE(host::Load(lib)) << "Rivudazu.dll did not load";
    KitInstalledFor(lib.module);
}

void HostTest::LoadLibraryExpectingFailure() { EXPECT_FALSE(host::Load(lib)) << "Rivudazu.dll loaded"; }

void HostTest::ConfigureCaptureDriver()
{
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kDriversKey, "CaptureDescription", kTestDriverName);
}

std::string HostTest::ConfigurePlugin(PluginModel::Variant variant)
{
    std::string name = ThePlugin().Install(variant);
    host::SetRegistryString(HKEY_LOCAL_MACHINE, host::kTvControlKey, "TVControlDLL", name);
    return name;
}

RIVUDAZU_RESULT HostTest::BringUp(DWORD source, LONG channel)
{
    if (!lib.InitKeloVideo) {
        ADD_FAILURE() << "InitKeloVideo is not loaded";
        return VERR_NOT_INITIALIZED;
    }
    return lib.InitKeloVideo(hostWindow, 0, 0, 320, 240, source, 0, 0, channel);
}
