// test_reload.cpp - freeing the library and loading it again in one process:
// the library removes its window class when it is freed, so the next load
// registers it afresh, and nothing of the earlier load is left.
#include "tests/video_fixture.h"

#include <string>
#include <vector>

namespace {

const char kLibraryClass[] = "TAMBRILClass";
const char kClassKept[] = "Could not unregister the window class TAMBRILClass\n";

class ReloadTest : public VideoTest {};

TEST_F(ReloadTest, FreedAfterTeardownItLoadsAgainWithNothingLeft)
{
    Prepare(false);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_RESULT(BringUp(), 0u);
        EXPECT_RESULT(lib.SetKeloVideoChannel(5), 0u);
        EXPECT_RESULT(lib.DeInitKeloVideo(), 0u);
        host::ClearTrace();
        host::Unload(lib);
        // Freed, the class and its brush are gone: the accounts hold only
        // the host's own class and the capture class.
        if (host::IsSim()) {
            const host::LiveObjects freed = host::CountLiveObjects();
            EXPECT_EQ(freed.classes, baseline.classes - 1);
            EXPECT_EQ(freed.gdiObjects, baseline.gdiObjects - 1) << "the class brush";
        }
        EXPECT_EQ(Pieces(), std::vector<std::string>{});
        LoadLibrary();
        ExpectSameAccounts(baseline, "after a reload");
    }
}

// A class the platform will not remove stays, and says so: the host that
// removes it itself can load the library again.
TEST_F(ReloadTest, ClassThatCannotBeRemovedIsTracedAndLeftToTheHost)
{
    Prepare(false);
    const HMODULE freed = lib.module;
    host::ClearTrace();
    host::FailCall("UnregisterClassA");
    host::Unload(lib);
    host::ClearFaults();
    EXPECT_EQ(Pieces(), std::vector<std::string>{kClassKept});
    EXPECT_TRUE(UnregisterClassA(kLibraryClass, freed)) << "the class should still be there";
    LoadLibrary();
    ExpectSameAccounts(baseline, "after the host removed the class and loaded again");
}

// Freed with video up, the library removes nothing: its windows are alive
// and the class cannot go before them.  (Sim only: the windows' procedure is
// gone with the code, so no message may reach them again, and only the sim
// can end them without one.)
TEST_F(ReloadTest, FreedWithVideoUpTheClassStays)
{
    SIM_ONLY("the freed windows' procedure is gone: only the sim can end them without a message");
    Prepare(false);
    ASSERT_RESULT(BringUp(), 0u);
    HWND parent = lib.GetKeloVideoParentWindow();
    host::ClearTrace();
    host::Unload(lib);
    EXPECT_EQ(Pieces(), std::vector<std::string>{}) << "no unregister is tried";
    EXPECT_TRUE(IsWindow(parent));
    EXPECT_EQ(host::CountLiveObjects().classes, baseline.classes);
    EXPECT_TRUE(host::Misuses().empty());
    // The machine ends without a message to the orphaned windows.
    prepared = false;
    host::ResetMachine();
    hostWindow = host::CreateHostWindow();
}

}  // namespace
