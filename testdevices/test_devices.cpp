// test_devices.cpp - what the bindings of both platforms share.
#include "testdevices/test_devices.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/one_shot_faults.h"
#include "testdevices/picture_model.h"
#include "testdevices/plugin_model.h"
#include "testdevices/signal_script.h"
#include "testdevices/trace_record.h"

void ResetTestDevices()
{
    TheBoard().Reset();
    TheCapture().Reset();
    ThePlugin().Reset();
    ThePicture().Reset();
    TheSignals().Reset();
    TheFaults().Reset();
    TheTrace().Reset();
}
