// viewer_devices.h - the viewer's stand-ins for the board on a machine
// without one (such as Wine): the test devices in front of Rivudazu.dll.  The
// test capture window paints their test pattern where the board would
// overlay its picture, answering every control.
#ifndef TV_VIEWER_VIEWER_DEVICES_H
#define TV_VIEWER_VIEWER_DEVICES_H

#include <windows.h>

// Puts the board driver and capture driver models in front of the loaded
// Rivudazu.dll and configures the capture driver's description.  Returns
// null, or what went wrong.
const char *InstallViewerTestDevices();

#endif  // TV_VIEWER_VIEWER_DEVICES_H
