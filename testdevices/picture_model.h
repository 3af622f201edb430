// picture_model.h - what the test pattern shows, taken from what the board
// driver or the plug-in received and accepted: the input, the channel, the
// mute and the four picture controls, with the sync answer the board is
// scripted to give, and the count of frames grabbed.
//
// A request the device refused (a failed or non-zero-status board command, a
// SetTVParam answered non-zero) leaves the picture as it was: the board
// would not have applied it.  So does an input code the device has no input
// for, and an audio value that is neither quiet nor sound.
#ifndef TESTDEVICES_PICTURE_MODEL_H
#define TESTDEVICES_PICTURE_MODEL_H

#include "core/platform.h"
#include "testdevices/test_pattern.h"

// The largest width and height the pattern is rendered at.  A capture
// window larger than that shows it at this size in its top-left corner.
const int kLargestPictureSide = 4096;

class PictureModel {
public:
    // Back to the picture before anything was received.
    void Reset();
    // The pattern's state now.  The sync is whether the input and channel
    // have a signal (signal_script.h) and, without a test plug-in loaded
    // (the library then asks nobody), the board's scripted reply: the answer
    // the signal-lock query would get now.
    PatternState Current() const;
    // What the device has accepted (inSync as constructed).
    const PatternState &Received() const { return received_; }
    // The pattern for the current state (what the capture window paints and
    // a frame grab copies).
    RgbImage Render(int width, int height) const { return RenderTestPattern(Current(), width, height); }

    // An accepted board command, with the parameter as the driver found it.
    void OnBoardCommand(int commandId, DWORD parameter);
    // An accepted SetTVParam.
    void OnPluginCall(LONG id, LONG value);
    // The driver grabbed a frame: the next one is shown.
    void OnFrameGrabbed();

private:
    void Changed();
    PatternState received_;  // inSync is worked out when asked
};

PictureModel &ThePicture();

#endif  // TESTDEVICES_PICTURE_MODEL_H
