// test_picture.cpp - brightness, contrast, hue and saturation: what the plug-in
// and the board receive for the host's values, and what the host is told.
#include "tests/tuner_fixture.h"

#include <climits>
#include <string>
#include <vector>

namespace {

enum class Control { Brightness, Contrast, Hue, Saturation };

struct ControlInfo {
    Control control;
    const char *name;
    LONG pluginParam;
    const char *trace;
    const char *errorTrace;
};
const ControlInfo kControls[] = {
    {Control::Brightness, "brightness", TVPARAM_BRIGHTNESS, "Change BRIGHTNESS\n", "Error from BRIGHTNESS change\n"},
    {Control::Contrast, "contrast", TVPARAM_CONTRAST, "Change CONTRAST\n", "Error from CONTRAST change\n"},
    {Control::Hue, "hue", TVPARAM_HUE, "Change HUE\n", "Error from HUE change\n"},
    {Control::Saturation, "saturation", TVPARAM_SATURATION, "Change SATURATION\n", "Error from SATURATION change\n"},
};

RIVUDAZU_RESULT Set(const host::Library &lib, Control control, LONG value)
{
    switch (control) {
    case Control::Brightness:
        return lib.SetKeloVideoBrightness(value);
    case Control::Contrast:
        return lib.SetKeloVideoContrast(value);
    case Control::Hue:
        return lib.SetKeloVideoHue(value);
    case Control::Saturation:
        return lib.SetKeloVideoSaturation(value);
    }
    return 0xFFFFFFFFu;
}

// What the board receives: the sub-code in the low half of the parameter, the
// converted value's low 16 bits in the high half.
struct BoardCase {
    Control control;
    LONG value;
    DWORD parameter;
};
const BoardCase kBoardCases[] = {
    // brightness: as is
    {Control::Brightness, 0, 0x00000000},
    {Control::Brightness, 100, 0x00640000},
    {Control::Brightness, -1, 0xFFFF0000},
    {Control::Brightness, 0x12345, 0x23450000},
    {Control::Brightness, INT_MIN, 0x00000000},
    {Control::Brightness, INT_MAX, 0xFFFF0000},
    // contrast: halved, toward zero
    {Control::Contrast, 255, 0x007F0004},
    {Control::Contrast, 254, 0x007F0004},
    {Control::Contrast, 1, 0x00000004},
    {Control::Contrast, -1, 0x00000004},
    {Control::Contrast, -3, 0xFFFF0004},
    {Control::Contrast, -65537, 0x80000004},
    {Control::Contrast, INT_MIN, 0x00000004},
    {Control::Contrast, INT_MAX, 0xFFFF0004},
    // saturation: the same halving
    {Control::Saturation, 255, 0x007F0003},
    {Control::Saturation, -3, 0xFFFF0003},
    {Control::Saturation, -65537, 0x80000003},
    {Control::Saturation, INT_MIN, 0x00000003},
    {Control::Saturation, INT_MAX, 0xFFFF0003},
    // hue: less 128, which the host's extremes must survive
    {Control::Hue, 128, 0x00000002},
    {Control::Hue, 0, 0xFF800002},
    {Control::Hue, 127, 0xFFFF0002},
    {Control::Hue, 255, 0x007F0002},
    {Control::Hue, 0x10080, 0x00000002},
    {Control::Hue, INT_MIN, 0xFF800002},
    {Control::Hue, INT_MIN + 127, 0xFFFF0002},
    {Control::Hue, INT_MAX, 0xFF7F0002},
};

const char *NameOf(Control control)
{
    for (const ControlInfo &info : kControls)
        if (info.control == control) return info.name;
    return "?";
}

class PictureTest : public TunerTest {};

TEST_F(PictureTest, TheBoardReceivesTheConvertedValueAsSixteenBits)
{
    BringUpOnBoard();
    for (const BoardCase &c : kBoardCases) {
        SCOPED_TRACE(std::string(NameOf(c.control)) + " " + std::to_string(c.value));
        TheBoard().commands.clear();
        EXPECT_RESULT(0u, Set(lib, c.control, c.value));
        EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_PICTURE, c.parameter}}), PostedCommands());
    }
    EXPECT_TRUE(Pieces().empty()) << "the board route traces nothing: " << Trace();
}

TEST_F(PictureTest, OnTheBoardTheHostIsToldTheDriversAnswer)
{
    BringUpOnBoard();
    for (const ControlInfo &info : kControls) {
        SCOPED_TRACE(info.name);
        TheBoard().commandStatus[BOARD_CMD_PICTURE] = 0x00000050;
        EXPECT_EQ(0x00000050u, Set(lib, info.control, 10));
        TheBoard().commandStatus.clear();
        TheBoard().failCommand.insert(BOARD_CMD_PICTURE);
        EXPECT_RESULT(VERR_BOARD_CALL, Set(lib, info.control, 10));
        TheBoard().failCommand.clear();
    }
}

// No precondition of their own: without a board block they are refused, and
// with one they work even where no capture window exists.
TEST_F(PictureTest, PictureControlsNeedTheBoardButNoCaptureWindow)
{
    LoadLibrary();
    for (const ControlInfo &info : kControls)
        EXPECT_RESULT(VERR_BOARD_NOT_OPEN, Set(lib, info.control, 128)) << info.name;
    EXPECT_TRUE(TheBoard().requests.empty());

    TheCapture().failCreateWindow = true;
    ASSERT_RESULT(VERR_CAPTURE_WINDOW, BringUp());
    TheBoard().commands.clear();
    for (const ControlInfo &info : kControls) EXPECT_RESULT(0u, Set(lib, info.control, 128)) << info.name;
    EXPECT_EQ((std::vector<Posted>{{BOARD_CMD_PICTURE, 0x00800000},
                                   {BOARD_CMD_PICTURE, 0x00400004},
                                   {BOARD_CMD_PICTURE, 0x00000002},
                                   {BOARD_CMD_PICTURE, 0x00400003}}),
              PostedCommands());
}

TEST_F(PictureTest, ThePluginReceivesTheHostsValueUnchanged)
{
    BringUpOnPlugin();
    for (const ControlInfo &info : kControls) {
        for (LONG value : {0, 128, -3, 255, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(std::string(info.name) + " " + std::to_string(value));
            ThePlugin().calls.clear();
            host::ClearTrace();
            EXPECT_RESULT(0u, Set(lib, info.control, value));
            EXPECT_EQ((std::vector<Sent>{{info.pluginParam, value}}), SentToPlugin());
            EXPECT_EQ((std::vector<std::string>{info.trace}), Pieces());
        }
    }
    EXPECT_TRUE(TheBoard().requests.empty());
}

TEST_F(PictureTest, APluginRefusalIsTracedButTheHostIsToldZero)
{
    BringUpOnPlugin();
    for (const ControlInfo &info : kControls) {
        SCOPED_TRACE(info.name);
        ThePlugin().answers[info.pluginParam] = 1;
        host::ClearTrace();
        EXPECT_RESULT(0u, Set(lib, info.control, 77));
        EXPECT_EQ((std::vector<std::string>{info.trace, info.errorTrace}), Pieces());
    }
}

}  // namespace
