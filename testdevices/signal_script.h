// signal_script.h - which inputs have a signal and which channels lock.
// The board's signal-lock answer, the plug-in's answer to a tune and the
// picture follow the input and channel the device accepted last; the
// device-wide script (the board's inSync) answers wherever this one finds
// a signal.
#ifndef TESTDEVICES_SIGNAL_SCRIPT_H
#define TESTDEVICES_SIGNAL_SCRIPT_H

#include <set>

class SignalScript {
public:
    // --- script (Reset() restores these defaults: every input and channel receives)
    std::set<int> inputsWithoutSignal;   // host input codes (VS_...)
    std::set<long> channelsWithoutLock;  // channels as the device received them

    void Reset() { *this = SignalScript(); }
    // Whether a channel locks, wherever it is tuned.
    bool Locks(long channel) const { return !channelsWithoutLock.count(channel); }
    // Whether the device receives a picture on that input (-1: none yet) and,
    // on a tuner input, that channel.
    bool Receives(int input, long channel) const;
};

SignalScript &TheSignals();

#endif  // TESTDEVICES_SIGNAL_SCRIPT_H
