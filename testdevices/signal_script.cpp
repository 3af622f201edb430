// signal_script.cpp - signal per input and lock per channel.
#include "testdevices/signal_script.h"

#include "rivudazu.h"

SignalScript &TheSignals()
{
    static SignalScript script;
    return script;
}

bool SignalScript::Receives(int input, long channel) const
{
    if (inputsWithoutSignal.count(input)) return false;
    // Only a tuner has a channel to lock on.
    const bool tuner = input == static_cast<int>(VS_TUNER_ANTENNA) || input == static_cast<int>(VS_TUNER_CABLE);
    return !tuner || Locks(channel);
}
