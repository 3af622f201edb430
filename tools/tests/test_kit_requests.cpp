// test_kit_requests.cpp - the request lines of "run --script" and "run
// --fault": what each line asks of the kit, and the place and reason of a
// bad one.
#include "tools/rivudazu-ctl/kit_requests.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Kind = KitRequest::Kind;

TEST(KitRequests, EachKindOfLineAsksWhatItSays)
{
    const std::vector<KitRequest> requests = ParseKitRequests(
        "# every kind of request\n"
        "board inSync=0\n"
        "\n"
        "board lastStatusMode=ANSWER\n"
        "  board lastStatusAnswer = 0x80004005  \r\n"
        "slot 3 name=\"My Capture Card\"\n"
        "slot 9 present=1\n"
        "slot 0 width=-320\n"
        "command CHANNEL fails\n"
        "command MUTE fails=2\n"
        "command 95 reply=0\n"
        "command SOURCE status=0x70044007\n"
        "fault CAPTURE_GRAB\n"
        "fault BOARD_COMMAND:3\n"
        "plugin -2 answer=1\n",
        "s.txt");
    ASSERT_EQ(13u, requests.size());
    struct Expected {
        Kind kind;
        int target;
        long long value;
    };
    const Expected expected[] = {
        {Kind::BoardKnob, 0, 0},
        {Kind::BoardKnob, 0, RTD_LAST_STATUS_ANSWER},
        {Kind::BoardKnob, 0, 0x80004005LL},
        {Kind::SlotKnob, 3, 0},
        {Kind::SlotKnob, 9, 1},
        {Kind::SlotKnob, 0, -320},
        {Kind::CommandFails, RTD_BOARD_CMD_CHANNEL, 0},
        {Kind::CommandFailsNext, RTD_BOARD_CMD_MUTE, 2},
        {Kind::CommandReply, RTD_BOARD_CMD_SIGNAL_LOCK, 0},
        {Kind::CommandStatus, RTD_BOARD_CMD_SOURCE, 0x70044007},
        {Kind::Fault, RTD_FAULT_CAPTURE_GRAB, 1},
        {Kind::Fault, RTD_FAULT_BOARD_COMMAND, 3},
        {Kind::PluginAnswer, -2, 1},
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].line);
        EXPECT_EQ(expected[i].kind, requests[i].kind);
        EXPECT_EQ(expected[i].target, requests[i].target);
        EXPECT_EQ(expected[i].value, requests[i].value);
    }
    EXPECT_EQ("My Capture Card", requests[3].text);
    EXPECT_EQ("fault CAPTURE_GRAB:1", requests[10].line);

    // The knobs land in their own fields and nowhere else.
    RTD_BOARD_SCRIPT board;
    std::memset(&board, 0x5A, sizeof board);
    RTD_BOARD_SCRIPT untouched = board;
    for (int i = 0; i < 3; ++i) ApplyKnob(requests[static_cast<size_t>(i)], board);
    EXPECT_EQ(0, board.inSync);
    EXPECT_EQ(RTD_LAST_STATUS_ANSWER, board.lastStatusMode);
    EXPECT_EQ(0x80004005u, board.lastStatusAnswer);
    untouched.inSync = board.inSync;
    untouched.lastStatusMode = board.lastStatusMode;
    untouched.lastStatusAnswer = board.lastStatusAnswer;
    EXPECT_EQ(0, std::memcmp(&untouched, &board, sizeof board));

    RTD_CAPTURE_SLOT slot;
    std::memset(&slot, 'x', sizeof slot);
    ApplyKnob(requests[3], slot);
    ApplyKnob(requests[5], slot);
    EXPECT_STREQ("My Capture Card", slot.name);
    EXPECT_EQ(-320, slot.width);
    EXPECT_EQ('x', slot.version[0]);
}

TEST(KitRequests, ABadLineIsNamedByItsPlaceAndReason)
{
    const struct {
        std::string script;
        const char *message;
    } cases[] = {
        {"board inSync=0\n\nboard inSync=2\n", "s.txt:3: inSync takes 0 or 1, not '2'"},
        {"board noSuchKnob=1", "s.txt:1: the board has no knob 'noSuchKnob' (knobs: refuseOpen,"},
        {"board inSync", "s.txt:1: expected KNOB=VALUE, not 'inSync'"},
        {"board lastStatusMode=4", "lastStatusMode takes BLOCK, ANSWER, FAIL, NO_WRITE or 0 to 3, not '4'"},
        {"board lastStatusAnswer=0x100000000", "lastStatusAnswer takes a number from 0 to 0xFFFFFFFF"},
        {"board videoSizes=-1", "videoSizes takes a number from 0 to 0xFFFFFFFF, not '-1'"},
        {"slot 10 present=1", "s.txt:1: a slot is a number from 0 to 9, not '10'"},
        {"slot 0 bitCount=65536", "bitCount takes a number from 0 to 65535"},
        {"slot 0 name=" + std::string(RTD_NAME_SIZE, 'n'), "name takes at most 79 characters, not 80"},
        {"slot 0 inSync=1", "a capture driver slot has no knob 'inSync'"},
        {"command 256 fails", "a board command is CHANNEL, SOURCE, MUTE, PICTURE, SIGNAL_LOCK or a number"},
        {"command CHANNEL fail", "a command takes fails, fails=N, status=VALUE or reply=VALUE, not 'fail'"},
        {"command CHANNEL answer=1", "a command takes fails, fails=N, status=VALUE or reply=VALUE, not 'answer=1'"},
        {"command CHANNEL fails=0", "the count of fails is a number from 1 up, not '0'"},
        {"command CHANNEL fails=-1", "the count of fails is a number from 1 up, not '-1'"},
        {"fault NO_SUCH_KIND", "unknown fault kind 'NO_SUCH_KIND' (kinds: BOARD_OPEN, "},
        {"fault CAPTURE_GRAB:0", "the count of a fault is a number from 1 up, not '0'"},
        {"fault CAPTURE_GRAB 2", "expected fault KIND[:N], not 'fault CAPTURE_GRAB 2'"},
        {"plugin x answer=1", "a parameter id is a number, not 'x'"},
        {"plugin 3 reply=1", "a plug-in parameter takes answer=VALUE, not 'reply=1'"},
        {"tune 8", "s.txt:1: unknown request 'tune' (board, slot, command, fault or plugin)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        try {
            ParseKitRequests(c.script, "s.txt");
            ADD_FAILURE() << "accepted";
        } catch (const KitRequestError &error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
    }
}

TEST(KitRequests, AFaultArgumentTakesEitherSeparator)
{
    for (const char *argument : {"CAPTURE_CONNECT:2", "CAPTURE_CONNECT=2"}) {
        const KitRequest request = ParseFaultRequest(argument);
        EXPECT_EQ(RTD_FAULT_CAPTURE_CONNECT, request.target);
        EXPECT_EQ(2, request.value);
        EXPECT_EQ("fault CAPTURE_CONNECT:2", request.line);
        // The line the agent is given reads back as the same request.
        const std::vector<KitRequest> again = ParseKitRequests(request.line, "the requests");
        ASSERT_EQ(1u, again.size());
        EXPECT_EQ(request.target, again[0].target);
        EXPECT_EQ(request.value, again[0].value);
    }
    for (const char *argument : {"CAPTURE", "PLUGIN_SET:-1", "PLUGIN_SET=", "no-overlay"}) {
        SCOPED_TRACE(argument);
        EXPECT_THROW(ParseFaultRequest(argument), KitRequestError);
    }
}

}  // namespace
