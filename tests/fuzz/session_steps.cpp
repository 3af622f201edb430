// session_steps.cpp - turning a seed into host sessions, and steps into text.
#include "tests/fuzz/session_steps.h"
#include "tests/fuzz/fuzz_random.h"

#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"
#include "tuner/board_protocol.h"

#include <climits>
#include <cstdio>

namespace fuzz {

namespace {

const char *const kExportNames[] = {
    "InitKeloVideo",           "DeInitKeloVideo",        "GetKeloCaptureWindow", "GetKeloVideoParentWindow",
    "SetKeloVideoColorKey",    "SetKeloWindowSize",      "SetKeloWindowPos",     "SetKeloToResizeNow",
    "SetKeloOverlayModeOn",    "SetKeloPreviewModeOn",   "SetKeloPreviewRate",   "SetKeloVideoDisable",
    "StartKeloFrameGrab",      "SetKeloVideoDriver",     "SetKeloVideoSource",   "SetKeloVideoChannel",
    "SetKeloAudioMuteOn",      "SetKeloVideoBrightness", "SetKeloVideoContrast", "SetKeloVideoHue",
    "SetKeloVideoSaturation",  "IsSourceSyncd",          "GetKeloMaxChannel",    "GetKeloMinChannel",
    "GetKeloVideoSizesBitmap",
};
static_assert(sizeof(kExportNames) / sizeof(kExportNames[0]) == static_cast<size_t>(Export::Count), "export names");

// How many arguments each export takes (the order of the names above).
const int kExportArity[] = {9, 0, 0, 0, 1, 2, 4, 0, 1, 2, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1};
static_assert(sizeof(kExportArity) / sizeof(kExportArity[0]) == static_cast<size_t>(Export::Count), "arities");

const char *const kWindowRoleNames[] = {
    "NULL",
    "host window",
    "destroyed host window",
    "video parent window",
    "capture window",
    "destroyed library window",
    "garbage handle",
};
static_assert(sizeof(kWindowRoleNames) / sizeof(kWindowRoleNames[0]) == static_cast<size_t>(WindowRole::Count),
              "role names");

const char *const kHostMessageNames[] = {
    "WM_CLOSE",          "WM_SETFOCUS", "WM_QUERYNEWPALETTE",
    "WM_PALETTECHANGED", "WM_SIZE",     "a repaint (invalidate with erasing, update)"};
static_assert(sizeof(kHostMessageNames) / sizeof(kHostMessageNames[0]) == static_cast<size_t>(HostMessage::Count),
              "message names");

const char *const kBoardExtraNames[] = {"failCommand", "commandStatus", "keepStatus", "commandReply",
                                        "failCommandNext"};
static_assert(sizeof(kBoardExtraNames) / sizeof(kBoardExtraNames[0]) ==
                  static_cast<size_t>(BoardField::Count) - static_cast<size_t>(BoardKnob::Count),
              "board field names");

const char *const kCaptureExtraNames[] = {"add driver", "remove driver", "format bytes", "failCreateWindow",
                                          "message fails"};
static_assert(sizeof(kCaptureExtraNames) / sizeof(kCaptureExtraNames[0]) ==
                  static_cast<size_t>(CaptureField::Count) - static_cast<size_t>(CaptureKnob::Count),
              "capture field names");

#define SESSION_FAULT_KIND_NAME(name, what) #name,
const char *const kDeviceFaultNames[] = {RTD_FAULT_KIND_LIST(SESSION_FAULT_KIND_NAME)};
#undef SESSION_FAULT_KIND_NAME
static_assert(sizeof(kDeviceFaultNames) / sizeof(kDeviceFaultNames[0]) == RTD_FAULT_KINDS, "fault kind names");

const char *const kVariantNames[] = {"full", "SetTVParam only", "no SetTVParam"};

enum { DRIVERS_PLACE = 0, TVCONTROL_PLACE = 1, DISPLAY_PLACE = 2 };

const int kBoardCommands[] = {BOARD_CMD_CHANNEL, BOARD_CMD_SOURCE, BOARD_CMD_MUTE, BOARD_CMD_PICTURE,
                              BOARD_CMD_SIGNAL_LOCK};
// The capture messages the library sends, for a driver that refuses them.
const UINT kCaptureMessages[] = {WM_CAP_DRIVER_CONNECT, WM_CAP_DRIVER_DISCONNECT, WM_CAP_DRIVER_GET_CAPS,
                                 WM_CAP_EDIT_COPY,      WM_CAP_GET_VIDEOFORMAT,   WM_CAP_SET_VIDEOFORMAT,
                                 WM_CAP_SET_PREVIEW,    WM_CAP_SET_OVERLAY,       WM_CAP_SET_PREVIEWRATE,
                                 WM_CAP_GRAB_FRAME};
const LONG kPluginIds[] = {TVPARAM_VIDEO_INPUT, TVPARAM_CHANNEL,    TVPARAM_BRIGHTNESS, TVPARAM_CONTRAST,
                           TVPARAM_HUE,         TVPARAM_SATURATION, TVPARAM_AUDIO};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

// A board status: success, success in the low half only, the library's own
// codes, the low half of a refused channel, or anything.
DWORD BoardStatus(Random &random)
{
    return random.EdgeOrAny({0u, 0u, 0x12340000u, 5u, 0x70033003u, 0x00013003u, 0x70044007u, 0x70044014u});
}

std::string HexByte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    return text;
}

std::string Signed(DWORD value) { return std::to_string(static_cast<long>(static_cast<LONG>(value))); }

// How a knob's value reads in a step: a flag as on or off.
std::string KnobSetting(KnobType type, DWORD value)
{
    if (type == KnobType::FLAG || type == KnobType::SYNC) return value ? " on" : " off";
    return " = " + KnobValueText(type, value);
}

// ------------------------------------------------------------- configuration

// Texts that mean something to the value, and texts at the edges of its buffer.
std::string TextFor(Random &random, const std::string &name)
{
    if (name == "CaptureDescription")
        return random.Pick<std::string>({CaptureModel::kStandardDriverName, CaptureModel::kStandardDriverName,
                                         "TEST CAPTURE DRIVER", "Second Driver", "", Repeat('d', 255), Repeat('d', 256),
                                         Repeat('d', 79), Repeat('d', 80)});
    if (name == "TVControlDLL")
        return random.Pick<std::string>({PluginModel::FileName(PluginModel::Variant::Full),
                                         PluginModel::FileName(PluginModel::Variant::SetTVParamOnly),
                                         PluginModel::FileName(PluginModel::Variant::NoSetTVParam), "missing.dll", "",
                                         Repeat('p', 99), Repeat('p', 100)});
    if (name == "biCompression")
        return random.Pick<std::string>(
            {"BI_RGB", "bi_rgb", "YUY2", "ABC", "ABCDE", "", Repeat('c', 29), Repeat('c', 30)});
    if (name == "biBitCount")
        return random.Pick<std::string>(
            {"24", " 24bit", "-8", "0", "abc", "99999999999", "+16", "8", Repeat('7', 29), Repeat('7', 30)});
    if (name == "DisplayBitMask") return random.Pick<std::string>({"1f", "0x7", "0x1f", "7", "", "zz", "fff", "-1"});
    return random.Pick<std::string>({"12", "", Repeat('x', 40)});
}

Step RegistryValueStep(Random &random, int place, const std::string &name)
{
    Step step;
    step.kind = StepKind::RegistryValue;
    step.which = place;
    step.text = name;
    const bool number = name == "MaximumChannel" || name == "MinimumChannel";
    if (number && random.Percent(80)) {
        step.values[0] = random.Percent(80) ? REG_DWORD : random.Pick<DWORD>({REG_SZ, REG_BINARY, REG_NONE});
        DWORD number32 = random.EdgeOrAny({0u, 1u, 99u, 125u, 0x10080u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu});
        size_t size = random.Percent(75) ? 4 : random.Between(0, 8);
        for (size_t i = 0; i < size; ++i) step.data.push_back(i < 4 ? static_cast<BYTE>(number32 >> (8 * i)) : 0x5A);
        return step;
    }
    step.values[0] = random.Percent(80)
                         ? REG_SZ
                         : random.Pick<DWORD>({REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY, REG_NONE, 0x99});
    if (random.Percent(8)) {
        // Bytes of no meaning, of any length the buffers must survive.
        size_t size = random.Between(0, 300);
        for (size_t i = 0; i < size; ++i) step.data.push_back(static_cast<BYTE>(random.Below(256)));
        return step;
    }
    std::string text = TextFor(random, name);
    step.data.assign(text.begin(), text.end());
    // Mostly terminated; sometimes the terminator is left out of the data.
    if (random.Percent(85)) step.data.push_back(0);
    return step;
}

void AddConfiguration(Random &random, Session &session, bool pluginConfigured)
{
    if (random.Percent(85)) session.push_back(RegistryValueStep(random, DRIVERS_PLACE, "CaptureDescription"));
    if (pluginConfigured) {
        Step install;
        install.kind = StepKind::PluginInstall;
        install.which = random.Percent(70) ? 0 : random.Between(1, 2);
        install.detail = random.Percent(10);
        session.push_back(install);
        Step name = RegistryValueStep(random, TVCONTROL_PLACE, "TVControlDLL");
        if (random.Percent(85)) {
            std::string file = PluginModel::FileName(static_cast<PluginModel::Variant>(install.which));
            name.values[0] = REG_SZ;
            name.data.assign(file.begin(), file.end());
            name.data.push_back(0);
        }
        session.push_back(name);
    }
    const int extra = random.Between(0, 5);
    for (int i = 0; i < extra; ++i) {
        int place = random.Between(0, 2);
        static const std::vector<std::string> kDriversNames = {"CaptureDescription", "biCompression",  "biBitCount",
                                                               "MaximumChannel",     "MinimumChannel", "Unrelated"};
        std::string name = place == DRIVERS_PLACE     ? random.Pick(kDriversNames)
                           : place == TVCONTROL_PLACE ? std::string("TVControlDLL")
                                                      : std::string("DisplayBitMask");
        if (random.Percent(5)) {
            Step remove;
            remove.kind = StepKind::RegistryDeleteKey;
            remove.which = place;
            session.push_back(remove);
        } else {
            session.push_back(RegistryValueStep(random, place, name));
        }
    }
    if (random.Percent(30)) {
        Step ini;
        ini.kind = StepKind::IniValue;
        ini.which = random.Between(0, 1);
        ini.detail = random.Percent(15);
        ini.text = random.Pick<std::string>({"1", "0", "abc", "3x", "7", "-1", "255", ""});
        session.push_back(ini);
    }
}

// ------------------------------------------------------------------ devices

// A value for a knob of that type: its edges, or anything.
DWORD KnobStepValue(Random &random, KnobType type)
{
    switch (type) {
    case KnobType::LAST_STATUS:
        return random.Between(RTD_LAST_STATUS_BLOCK, RTD_LAST_STATUS_NO_WRITE);
    case KnobType::STATUS:
        return BoardStatus(random);
    case KnobType::MASK:
        return random.EdgeOrAny({0x1Fu, 0u, 7u, 0xFFFFFFFFu});
    case KnobType::BYTES:
        return random.EdgeOrAny({1u, 39u, 40u, 41u, 48u, 4096u});
    default:
        return random.Percent(70);
    }
}

// The fields a step may set: the fuzzed knobs of a table, then the rest.
template <typename Knob, typename Field>
std::vector<int> StepFields()
{
    std::vector<int> fields;
    for (int i = 0; i < static_cast<int>(Field::Count); ++i)
        if (i >= static_cast<int>(Knob::Count) || FuzzedKnob(InfoOf(static_cast<Knob>(i)).type)) fields.push_back(i);
    return fields;
}

Step BoardStep(Random &random)
{
    static const std::vector<int> fields = StepFields<BoardKnob, BoardField>();
    Step step;
    step.kind = StepKind::BoardScript;
    step.which = random.Pick(fields);
    step.values[0] = static_cast<DWORD>(kBoardCommands[random.Below(5)]);
    if (step.which < static_cast<int>(BoardKnob::Count)) {
        step.values[1] = KnobStepValue(random, InfoOf(static_cast<BoardKnob>(step.which)).type);
        return step;
    }
    switch (static_cast<BoardField>(step.which)) {
    case BoardField::CommandStatus:
        step.values[1] = BoardStatus(random);
        break;
    case BoardField::CommandReply:
        step.values[1] = random.EdgeOrAny({0u, 1u, 2u});
        break;
    case BoardField::FailCommandNext:
        // Now and then an id or a count the kit refuses.
        if (random.Percent(8)) step.values[0] = random.Pick<DWORD>({256u, 0xFFFFFFFFu});
        step.values[1] = random.Percent(8) ? 0xFFFFFFFFu : random.Pick<DWORD>({1u, 1u, 2u, 3u, 0u});
        break;
    default:
        step.values[1] = random.Percent(70);
        break;
    }
    return step;
}

Step CaptureStep(Random &random)
{
    static const std::vector<int> fields = StepFields<CaptureKnob, CaptureField>();
    Step step;
    step.kind = StepKind::CaptureScript;
    step.which = random.Pick(fields);
    step.detail = random.Percent(70) ? 0 : random.Between(1, CaptureModel::SLOTS - 1);
    if (step.which < static_cast<int>(CaptureKnob::Count)) {
        step.values[0] = KnobStepValue(random, InfoOf(static_cast<CaptureKnob>(step.which)).type);
        return step;
    }
    step.values[0] = random.Percent(70);
    switch (static_cast<CaptureField>(step.which)) {
    case CaptureField::AddDriver:
        step.text = random.Pick<std::string>(
            {CaptureModel::kStandardDriverName, "Second Driver", "test capture DRIVER", Repeat('n', 200)});
        step.values[0] = random.EdgeOrAny({320u, 640u, 1u, 0u, 0xFFFFFFFFu});
        step.values[1] = random.EdgeOrAny({240u, 480u, 1u, 0u});
        step.values[2] = random.Pick<DWORD>({16, 24, 8, 32, 0});
        break;
    case CaptureField::MessageFails:
        // Now and then a message outside the capture messages, which the kit refuses.
        step.values[0] = random.Percent(92) ? kCaptureMessages[random.Below(10)]
                                            : random.Pick<DWORD>({WM_CAP_START - 1, WM_CAP_START + 201, WM_PAINT});
        step.values[1] = random.Pick<DWORD>({1u, 1u, 2u, 3u, 0u, 0xFFFFFFFFu});
        break;
    case CaptureField::FormatBytes: {
        size_t size = random.Pick<size_t>({0, 8, 39, 40, 41, 48, 60});
        for (size_t i = 0; i < size; ++i) step.data.push_back(static_cast<BYTE>(random.Below(256)));
        break;
    }
    default:
        break;
    }
    return step;
}

// --------------------------------------------------------------------- calls

DWORD Size(Random &random, bool wide)
{
    return random.EdgeOrAny({wide ? 320u : 240u, wide ? 641u : 481u, 0u, 1u, 0xFFFFFFFFu, 100000u, 0x80000000u, 7u});
}

DWORD Position(Random &random) { return random.EdgeOrAny({0u, 10u, 0xFFFFFFFBu, 300u, 0x7FFFFFFFu, 0x80000000u}); }

DWORD Rate(Random &random) { return random.EdgeOrAny({10u, 30u, 0u, 0xFFFFFFFFu, 1000u, 1001u, 1u, 0x80000000u}); }

DWORD Picture(Random &random)
{
    return random.EdgeOrAny({0u, 128u, 255u, 0xFFFFFFFDu, 0x80000000u, 0x7FFFFFFFu, 0x10080u});
}

WindowRole HostArgument(Random &random)
{
    if (random.Percent(75)) return WindowRole::Host;
    return static_cast<WindowRole>(random.Below(static_cast<uint32_t>(WindowRole::Count)));
}

Step CallStep(Random &random, Export which)
{
    Step step;
    step.kind = StepKind::Call;
    step.which = static_cast<int>(which);
    DWORD *v = step.values;
    switch (which) {
    case Export::InitKeloVideo:
        v[0] = static_cast<DWORD>(HostArgument(random));
        v[1] = Position(random);
        v[2] = Position(random);
        v[3] = Size(random, true);
        v[4] = Size(random, false);
        v[5] = random.Percent(85) ? random.Between(0, 4) : random.EdgeOrAny({5u, 0xFFFFFFFFu});
        v[6] = random.Percent(80) ? 0 : random.EdgeOrAny({1u, 9u, 10u, 0xFFFFFFFFu, 0xFFFFF830u, 0x80000000u});
        v[7] = random.Word();
        v[8] = random.EdgeOrAny({0u, 7u, 16u, 0xFFFFFFFFu, 0x10007u});
        break;
    case Export::SetKeloVideoColorKey:
        v[0] = random.EdgeOrAny({0x0000FF00u, 0x01000005u, 0xFF0000FDu, 0u, 0x00FF00FFu, 0xFFFFFFFFu});
        break;
    case Export::SetKeloWindowPos:
        v[0] = Position(random);
        v[1] = Position(random);
        v[2] = Size(random, true);
        v[3] = Size(random, false);
        break;
    case Export::SetKeloWindowSize:
        v[0] = Size(random, true);
        v[1] = Size(random, false);
        break;
    case Export::SetKeloOverlayModeOn:
        v[0] = random.EdgeOrAny({1u, 0u, 2u, 0xFFFFFFFFu});
        break;
    case Export::SetKeloPreviewModeOn:
        v[0] = random.EdgeOrAny({1u, 0u, 2u, 0xFFFFFFFFu});
        v[1] = Rate(random);
        break;
    case Export::SetKeloPreviewRate:
        v[0] = Rate(random);
        break;
    case Export::SetKeloVideoDriver:
        v[0] = random.EdgeOrAny({0u, 0u, 1u, 9u, 10u, 0xFFFFFFFFu, 0xFFFFEC78u, 0x7FFFFFFFu});
        break;
    case Export::SetKeloVideoSource:
        v[0] = random.Percent(85) ? random.Between(0, 4) : random.Word();
        break;
    case Export::SetKeloVideoChannel:
        v[0] = random.EdgeOrAny({7u, 0u, 0xFFFFFFFFu, 0x10007u, 0x7FFFFFFFu});
        break;
    case Export::SetKeloAudioMuteOn:
        v[0] = random.EdgeOrAny({0u, 1u, 0x10000u, 0xFFFFFFFFu, 2u});
        break;
    case Export::SetKeloVideoBrightness:
    case Export::SetKeloVideoContrast:
    case Export::SetKeloVideoHue:
    case Export::SetKeloVideoSaturation:
        v[0] = Picture(random);
        break;
    case Export::IsSourceSyncd:
    case Export::GetKeloVideoSizesBitmap:
        v[0] = random.Percent(85);
        break;  // 1: an address, 0: NULL
    default:
        break;
    }
    return step;
}

Export PickExport(Random &random)
{
    // Bring-up often, so that sessions get deep; everything else evenly.
    if (random.Percent(14)) return Export::InitKeloVideo;
    if (random.Percent(5)) return Export::DeInitKeloVideo;
    return static_cast<Export>(random.Below(static_cast<uint32_t>(Export::Count)));
}

Step HostStep(Random &random)
{
    Step step;
    switch (random.Below(8)) {
    case 0:
    case 1:
        step.kind = StepKind::Pump;
        break;
    case 2:
        step.kind = StepKind::DestroyHostWindow;
        break;
    case 3:
        step.kind = StepKind::CreateHostWindow;
        break;
    case 4:
        step.kind = StepKind::DestroyLibraryWindow;
        step.which = static_cast<int>(random.Percent(50) ? WindowRole::VideoParent : WindowRole::Capture);
        break;
    default:
        step.kind = StepKind::MessageToWindow;
        step.which = static_cast<int>(random.Pick({WindowRole::VideoParent, WindowRole::Capture, WindowRole::Host}));
        step.detail = random.Percent(40) ? static_cast<int>(HostMessage::Close)
                                         : random.Between(0, static_cast<int>(HostMessage::Count) - 1);
        step.values[0] = random.Percent(30);
        break;
    }
    return step;
}

// The few platform calls a session makes fail.  Keeping them to a few per
// session lets faults that need two failures of different calls meet.
std::vector<int> FaultProfile(Random &random)
{
    std::vector<int> profile;
    const int count = random.Between(1, 3);
    for (int i = 0; i < count; ++i) profile.push_back(random.Below(static_cast<uint32_t>(FaultCalls().size())));
    return profile;
}

Step FaultNextStep(Random &random, const std::vector<int> &profile)
{
    Step step;
    step.kind = StepKind::FaultNext;
    step.which = random.Pick(profile);
    step.values[0] = random.Percent(60) ? 0 : random.Between(1, 4);
    step.values[1] = random.Percent(80) ? 1 : random.Pick<DWORD>({2, 3, 0xFFFFFFFFu});
    return step;
}

// The next one to three requests of a kind the test devices fail, as the
// kit's one-shot faults make them.
Step DeviceFaultStep(Random &random)
{
    Step step;
    step.kind = StepKind::DeviceFault;
    step.which = random.Below(RTD_FAULT_KINDS);
    step.values[0] = random.Percent(70) ? 1 : random.Between(2, 3);
    return step;
}

// An input without a signal or a channel that does not lock (now and then
// back to receiving); the inputs 0 to 4 and the channels the calls tune,
// and now and then an input the kit refuses.
Step SignalStep(Random &random)
{
    Step step;
    step.kind = StepKind::Signal;
    step.which = random.Between(0, static_cast<int>(SignalField::Count) - 1);
    if (step.which == static_cast<int>(SignalField::Input))
        step.values[0] = random.Percent(90) ? random.Between(0, 4) : random.Pick<DWORD>({5u, 0xFFFFFFFFu});
    else
        step.values[0] = random.EdgeOrAny({7u, 0u, 0xFFFFFFFFu, 0x10007u, 0x7FFFFFFFu});
    step.values[1] = random.Percent(25);
    return step;
}

Step PluginAnswerStep(Random &random)
{
    Step answer;
    answer.kind = StepKind::PluginAnswer;
    answer.values[0] = static_cast<DWORD>(kPluginIds[random.Below(7)]);
    answer.values[1] = random.EdgeOrAny({1u, 0xFFFFFFFFu, 0u});
    return answer;
}

Session GenerateSession(Random &random)
{
    Session session;
    const bool pluginConfigured = random.Percent(35);
    AddConfiguration(random, session, pluginConfigured);
    if (pluginConfigured && random.Percent(30)) session.push_back(PluginAnswerStep(random));
    const int devices = random.Percent(50) ? 0 : random.Between(1, 4);
    for (int i = 0; i < devices; ++i) {
        const int dice = random.Below(100);
        session.push_back(dice < 40 ? BoardStep(random) : dice < 80 ? CaptureStep(random) : SignalStep(random));
    }
    const std::vector<int> faults = FaultProfile(random);
    if (random.Percent(45)) {
        for (int call : faults) {
            Step rate;
            rate.kind = StepKind::FaultRate;
            rate.which = call;
            rate.detail = random.Between(1, 10);
            session.push_back(rate);
        }
    }
    if (random.Percent(25)) session.push_back(FaultNextStep(random, faults));
    Step load;
    load.kind = StepKind::Load;
    session.push_back(load);

    const int actions = random.Between(3, 60);
    for (int i = 0; i < actions; ++i) {
        const int dice = random.Below(100);
        if (dice < 68)
            session.push_back(CallStep(random, PickExport(random)));
        else if (dice < 86)
            session.push_back(HostStep(random));
        else if (dice < 91)
            session.push_back(FaultNextStep(random, faults));
        else if (dice < 94)
            session.push_back(DeviceFaultStep(random));
        else if (dice < 96)
            session.push_back(BoardStep(random));
        else if (dice < 97)
            session.push_back(CaptureStep(random));
        else if (dice < 98 && pluginConfigured)
            // With video up: a plug-in that starts refusing what it took at bring-up.
            session.push_back(PluginAnswerStep(random));
        else
            session.push_back(SignalStep(random));
    }
    for (Step &step : session) step.salt = random.Word();
    return session;
}

std::string DescribeData(const Step &step)
{
    const std::vector<BYTE> &data = step.data;
    bool text = !data.empty();
    for (size_t i = 0; i < data.size(); ++i) {
        const BYTE c = data[i];
        const bool last = i + 1 == data.size();
        if (!((c >= 0x20 && c < 0x7F) || (c == 0 && last))) text = false;
    }
    std::string out;
    if (text) {
        const bool terminated = data.back() == 0;
        std::string body(data.begin(), data.end() - (terminated ? 1 : 0));
        if (body.size() > 24 && body.find_first_not_of(body[0]) == std::string::npos)
            out = "\"" + std::string(1, body[0]) + "\" x " + std::to_string(body.size());
        else
            out = "\"" + body + "\"";
        out += terminated ? " (terminated)" : " (not terminated)";
    } else {
        out = "bytes";
        for (size_t i = 0; i < data.size() && i < 12; ++i) out += " " + HexByte(data[i]);
        if (data.size() > 12) out += " ...";
    }
    return out + ", " + std::to_string(data.size()) + " byte(s)";
}

std::string TypeName(DWORD type)
{
    switch (type) {
    case REG_NONE:
        return "REG_NONE";
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    default:
        return "type " + Hex(type);
    }
}

std::string DescribeCall(const Step &step)
{
    const Export which = static_cast<Export>(step.which);
    std::string out = std::string("call ") + ExportName(which) + "(";
    const DWORD *v = step.values;
    switch (which) {
    case Export::InitKeloVideo:
        out += std::string(WindowRoleName(static_cast<WindowRole>(v[0]))) + ", " + Signed(v[1]) + ", " + Signed(v[2]) +
               ", " + Signed(v[3]) + ", " + Signed(v[4]) + ", " + Signed(v[5]) + ", " + Signed(v[6]) + ", " +
               Hex(v[7]) + ", " + Signed(v[8]);
        break;
    case Export::SetKeloVideoColorKey:
    case Export::SetKeloAudioMuteOn:
    case Export::SetKeloOverlayModeOn:
        out += Hex(v[0]);
        break;
    case Export::SetKeloPreviewModeOn:
        out += Hex(v[0]) + ", " + Signed(v[1]);
        break;
    case Export::IsSourceSyncd:
    case Export::GetKeloVideoSizesBitmap:
        out += v[0] ? "&variable" : "NULL";
        break;
    default:
        for (int i = 0; i < kExportArity[step.which]; ++i) out += (i ? ", " : "") + Signed(v[i]);
        break;
    }
    return out + ")";
}

}  // namespace

bool FuzzedKnob(KnobType type)
{
    // A delay changes no answer, it only slows the session down.
    return type != KnobType::TEXT && type != KnobType::FORMAT_WIDTH && type != KnobType::FORMAT_HEIGHT &&
           type != KnobType::FORMAT_BITS && type != KnobType::MILLISECONDS;
}

const char *ExportName(Export which) { return kExportNames[static_cast<int>(which)]; }

const char *WindowRoleName(WindowRole role) { return kWindowRoleNames[static_cast<int>(role)]; }

const std::vector<RegistryPlace> &RegistryPlaces()
{
    static const std::vector<RegistryPlace> places = {
        {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Orvak\\Vendalore\\Drivers"},
        {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Orvak\\Vendalore\\TVControl"},
        {HKEY_CLASSES_ROOT, "HKCR", "Vendalore.Display"},
    };
    return places;
}

const std::vector<const char *> &FaultCalls()
{
    // FreeLibrary is left out: an injected failure keeps the plug-in loaded,
    // which no library could undo; the plug-in model's freeFails covers a
    // failure report.
    static const std::vector<const char *> calls = {
        "RegisterClassA",
        "CreateWindowExA",
        "LocalAlloc",
        "CreatePalette",
        "CreateSolidBrush",
        "GetWindowDC",
        "RegOpenKeyExA",
        "RegQueryValueExA",
        "CreateFileA",
        "DeviceIoControl",
        "LoadLibraryA",
        "GetProcAddress",
        "GlobalAlloc",
        "GlobalLock",
        "SetClassLongA",
        "capCreateCaptureWindowA",
        "capGetDriverDescriptionA",
    };
    return calls;
}

std::vector<Session> GenerateSessions(uint64_t seed, size_t steps)
{
    Random random(seed);
    std::vector<Session> sessions;
    size_t total = 0;
    while (total < steps) {
        Session session = GenerateSession(random);
        if (session.size() > steps - total) session.resize(steps - total);
        total += session.size();
        sessions.push_back(session);
    }
    return sessions;
}

std::string Describe(const Step &step)
{
    const std::vector<RegistryPlace> &places = RegistryPlaces();
    switch (step.kind) {
    case StepKind::RegistryValue:
        return std::string("registry ") + places[step.which].rootName + "\\" + places[step.which].path + " \"" +
               step.text + "\" = " + TypeName(step.values[0]) + " " + DescribeData(step);
    case StepKind::RegistryDeleteKey:
        return std::string("registry: delete key ") + places[step.which].rootName + "\\" + places[step.which].path;
    case StepKind::IniValue: {
        std::string entry = step.which ? "[Reruzuv] ValidSize" : "[ReruZuv] dddebug";
        return "SYSTEM.INI " + entry + (step.detail ? " removed" : " = \"" + step.text + "\"");
    }
    case StepKind::BoardScript: {
        if (step.which < static_cast<int>(BoardKnob::Count)) {
            const KnobInfo &knob = InfoOf(static_cast<BoardKnob>(step.which));
            return "board: " + std::string(knob.name) + KnobSetting(knob.type, step.values[1]);
        }
        std::string field = kBoardExtraNames[step.which - static_cast<int>(BoardKnob::Count)];
        switch (static_cast<BoardField>(step.which)) {
        case BoardField::CommandStatus:
        case BoardField::CommandReply:
            return "board: " + field + "[" + std::to_string(step.values[0]) + "] = " + Hex(step.values[1]);
        case BoardField::FailCommandNext:
            return "board: the next " + Signed(step.values[1]) + " request(s) of command " + Signed(step.values[0]) +
                   " fail";
        default:
            return "board: " + field + " command " + std::to_string(step.values[0]) + (step.values[1] ? " on" : " off");
        }
    }
    case StepKind::CaptureScript: {
        std::string slot = "capture slot " + std::to_string(step.detail) + ": ";
        if (step.which < static_cast<int>(CaptureKnob::Count)) {
            const KnobInfo &knob = InfoOf(static_cast<CaptureKnob>(step.which));
            return slot + knob.name + KnobSetting(knob.type, step.values[0]);
        }
        switch (static_cast<CaptureField>(step.which)) {
        case CaptureField::AddDriver:
            return slot + "driver \"" + (step.text.size() > 30 ? step.text.substr(0, 30) + "..." : step.text) + "\" " +
                   Signed(step.values[0]) + " x " + Signed(step.values[1]) + " at " + std::to_string(step.values[2]) +
                   " bits";
        case CaptureField::RemoveDriver:
            return slot + "no driver";
        case CaptureField::MessageFails:
            return "capture: the next " + (static_cast<LONG>(step.values[1]) < 0 ? "every" : Signed(step.values[1])) +
                   " message(s) " + Hex(step.values[0]) + " answered 0";
        case CaptureField::FormatBytes:
            return slot + "format of " + std::to_string(step.data.size()) + " random byte(s)";
        default:
            return std::string("capture: window creation fails ") + (step.values[0] ? "on" : "off");
        }
    }
    case StepKind::PluginInstall:
        return std::string("plug-in installed: ") + kVariantNames[step.which] +
               (step.detail ? ", its free reports failure" : "");
    case StepKind::PluginAnswer:
        return "plug-in answers SetTVParam(" + std::to_string(step.values[0]) + ", ...) with " + Signed(step.values[1]);
    case StepKind::FaultRate:
        return std::string("fault: ") + FaultCalls()[step.which] + " fails at " + std::to_string(step.detail) +
               " % from here on";
    case StepKind::FaultNext:
        return std::string("fault: in the next step ") + FaultCalls()[step.which] + " fails after " +
               std::to_string(step.values[0]) + " call(s), " +
               (step.values[1] == 0xFFFFFFFFu ? std::string("for ever") : std::to_string(step.values[1]) + " time(s)");
    case StepKind::DeviceFault:
        return std::string("device fault: the next ") + std::to_string(step.values[0]) + " " +
               kDeviceFaultNames[step.which] + " request(s) fail";
    case StepKind::Signal:
        return (step.which == static_cast<int>(SignalField::Input) ? "input " : "channel ") + Signed(step.values[0]) +
               (step.which == static_cast<int>(SignalField::Input)
                    ? (step.values[1] ? " has a signal" : " has no signal")
                    : (step.values[1] ? " locks" : " does not lock"));
    case StepKind::Load:
        return "host loads Rivudazu.dll";
    case StepKind::Call:
        return DescribeCall(step);
    case StepKind::Pump:
        return "host pumps its messages";
    case StepKind::DestroyHostWindow:
        return "host destroys its window";
    case StepKind::CreateHostWindow:
        return "host creates a new window";
    case StepKind::DestroyLibraryWindow:
        return std::string("host destroys the ") + WindowRoleName(static_cast<WindowRole>(step.which));
    case StepKind::MessageToWindow:
        return std::string("host ") + (step.values[0] ? "posts " : "sends ") + kHostMessageNames[step.detail] +
               " to the " + WindowRoleName(static_cast<WindowRole>(step.which)) + (step.values[0] ? " and pumps" : "");
    }
    return "?";
}

}  // namespace fuzz
