// one_shot_faults.h - requests of a kind that fail for a while: the next
// `count` requests of that kind fail as the matching scripted knob makes them
// fail, then the device works again as scripted.  Each model takes a fault
// where it handles a request of that kind; ResetTestDevices clears them.
#ifndef TESTDEVICES_ONE_SHOT_FAULTS_H
#define TESTDEVICES_ONE_SHOT_FAULTS_H

// The kinds, numbered as the kit's RTD_FAULT_... values.
enum class FaultKind {
    BoardOpen,        // opening the device (refuseOpen)
    BoardGetBlock,    // the control-block request (failGetBlock)
    BoardCommand,     // any command request (failCommand)
    BoardLastStatus,  // the last-status request (LastStatus::Fail)
    BoardVideoSizes,  // the video-sizes request (failVideoSizes)
    CaptureWindow,    // creating a capture window (failCreateWindow)
    CaptureConnect,   // connecting a capture driver (connects = false)
    CaptureGetCaps,   // the capabilities request (getCapsFails)
    CaptureFormat,    // reading or setting the format (getFormatFails, setFormatRefused)
    CaptureOverlay,   // the overlay switch (overlayRefused)
    CapturePreview,   // the preview switch or rate (previewRefused, previewRateRefused)
    CaptureGrab,      // grabbing a frame or copying it (grabFails, copyFails)
    PluginSet,        // SetTVParam answers 1 (refused)
};

class OneShotFaults {
public:
    enum { KINDS = static_cast<int>(FaultKind::PluginSet) + 1 };

    // The next `count` requests of that kind fail (0 cancels).
    void FailNext(FaultKind kind, int count) { pending_[Index(kind)] = count > 0 ? count : 0; }
    int Pending(FaultKind kind) const { return pending_[Index(kind)]; }
    // Called by a model for each request of that kind it handles: true when
    // this one must fail (and one failure fewer is left).
    bool Take(FaultKind kind);
    void Reset();

private:
    static int Index(FaultKind kind) { return static_cast<int>(kind); }
    int pending_[KINDS] = {};
};

OneShotFaults &TheFaults();

#endif  // TESTDEVICES_ONE_SHOT_FAULTS_H
