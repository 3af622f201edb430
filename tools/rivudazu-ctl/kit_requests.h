// kit_requests.h - what "run --script FILE" and "run --fault" ask of the test
// devices, one request a line, in the kit's own names: checked by the tool
// before the host starts, then carried out by the agent inside the host once
// the devices are installed.  Pure text work: the agent makes the kit calls.
//
//   board KNOB=VALUE           a knob of the board's script (RTD_BOARD_SCRIPT_KNOBS)
//   slot N KNOB=VALUE          a knob of capture driver slot N (RTD_CAPTURE_SLOT_KNOBS)
//   command ID fails           the board command fails (RtdBoardCommandFails)
//   command ID fails=N         its next N requests fail (RtdBoardCommandFailsNext)
//   command ID status=VALUE    the status the driver leaves after it (RtdBoardCommandStatus)
//   command ID reply=VALUE     the value it writes into the parameter (RtdBoardCommandReply)
//   fault KIND[:N]             the next N requests of that kind fail (RtdFailNext)
//   plugin ID answer=VALUE     what SetTVParam answers for parameter ID (RtdPluginAnswer)
#ifndef RIVUDAZU_CTL_KIT_REQUESTS_H
#define RIVUDAZU_CTL_KIT_REQUESTS_H

#include <rivudazu_testdevices.h>

#include <stdexcept>
#include <string>
#include <vector>

struct KitRequest {
    enum class Kind {
        BoardKnob,
        SlotKnob,
        CommandFails,
        CommandFailsNext,
        CommandStatus,
        CommandReply,
        Fault,
        PluginAnswer
    };
    Kind kind;
    int knob = 0;    // BoardKnob, SlotKnob: the line of the knob's table
    int target = 0;  // the slot, the command id, the fault kind or the plug-in's parameter id
    long long value = 0;
    std::string text;  // a TEXT knob's value
    std::string line;  // the request as a script line (a --fault as "fault KIND:N")
};

// "SOURCE:LINE: what is wrong" (or the --fault argument and what is wrong).
struct KitRequestError : std::runtime_error {
    explicit KitRequestError(const std::string &message) : std::runtime_error(message) {}
};

// Every request of a script; blank lines and lines starting with '#' are
// skipped.  source names the script in messages.  A KitRequestError at the
// first bad line.
std::vector<KitRequest> ParseKitRequests(const std::string &text, const std::string &source);

// One --fault argument: a kind of RTD_FAULT_KIND_LIST, KIND, KIND:N or KIND=N.
KitRequest ParseFaultRequest(const std::string &argument);

// A knob request written into the struct read from the kit.
void ApplyKnob(const KitRequest &request, RTD_BOARD_SCRIPT &script);
void ApplyKnob(const KitRequest &request, RTD_CAPTURE_SLOT &slot);

// The requests, their knobs and their fault kinds, for --help.
std::string KitRequestHelp();

#endif  // RIVUDAZU_CTL_KIT_REQUESTS_H
