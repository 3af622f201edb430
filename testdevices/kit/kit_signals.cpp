// kit_signals.cpp - which inputs have a signal and which channels lock.
#include "rivudazu_testdevices.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/signal_script.h"

#include "rivudazu.h"

RTD_RESULT RTD_CALL RtdInputSignal(int input, int hasSignal)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (input < static_cast<int>(VS_BASEBAND_COMPOSITE) || input > static_cast<int>(VS_TUNER_CABLE))
        return RTD_ERR_OUT_OF_RANGE;
    if (hasSignal)
        TheSignals().inputsWithoutSignal.erase(input);
    else
        TheSignals().inputsWithoutSignal.insert(input);
    return RTD_OK;
}

RTD_RESULT RTD_CALL RtdChannelLock(LONG channel, int locks)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (locks)
        TheSignals().channelsWithoutLock.erase(channel);
    else
        TheSignals().channelsWithoutLock.insert(channel);
    return RTD_OK;
}
