// test_kit_install.cpp - RtdInstall on the sim: the results for each point in
// the library's life.
#include "tests/fixture.h"
#include "tests/result_expect.h"

#include <rivudazu_testdevices.h>

using KitInstallTest = HostTest;

// The fixture's LoadLibrary counts as an install; these load the library bare.
TEST_F(KitInstallTest, ResultFollowsTheLoadedLibrary)
{
    EXPECT_EQ(RtdInstall(), RTD_ERR_NOT_LOADED);
    ASSERT_TRUE(host::Load(lib));
    EXPECT_EQ(RtdInstall(), RTD_OK);
    EXPECT_EQ(RtdInstall(), RTD_ERR_ALREADY_INSTALLED);
    host::Unload(lib);
    EXPECT_EQ(RtdInstall(), RTD_ERR_NOT_LOADED);
    ASSERT_TRUE(host::Load(lib));
    // The install went with the freed library: the new load waits for its own.
    EXPECT_EQ(RtdFailNext(RTD_FAULT_BOARD_OPEN, 1), RTD_ERR_NOT_INSTALLED);
    EXPECT_EQ(RtdInstall(), RTD_OK);
    EXPECT_EQ(RtdFailNext(RTD_FAULT_BOARD_OPEN, 0), RTD_OK);
    EXPECT_EQ(RtdInstall(), RTD_ERR_ALREADY_INSTALLED);
}

// The devices start from their defaults: a script left by an earlier user goes.
TEST_F(KitInstallTest, ResetsTheDevices)
{
    TheBoard().refuseOpen = true;
    ThePlugin().calls.push_back({1, 2, 0});
    ASSERT_TRUE(host::Load(lib));
    ASSERT_EQ(RtdInstall(), RTD_OK);
    EXPECT_FALSE(TheBoard().refuseOpen);
    EXPECT_TRUE(ThePlugin().calls.empty());
    ConfigureCaptureDriver();
    EXPECT_RESULT(BringUp(), RIVUDAZU_OK);
}
