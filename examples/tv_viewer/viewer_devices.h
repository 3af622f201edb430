// viewer_devices.h - the viewer's stand-ins for the board on a machine
// without one (such as Wine): the test devices in front of Rivudazu.dll and a
// painted test pattern where the board would overlay its picture.
#ifndef TV_VIEWER_VIEWER_DEVICES_H
#define TV_VIEWER_VIEWER_DEVICES_H

#include <windows.h>

// Puts the board driver and capture driver models in front of the loaded
// Rivudazu.dll and configures the capture driver's description.  Returns
// null, or what went wrong.
const char *InstallViewerTestDevices();

// With the test devices in place, paints the overlay test pattern (input
// name and channel) into the capture window; does nothing otherwise.
void ShowViewerPicture(DWORD input, LONG channel);

#endif  // TV_VIEWER_VIEWER_DEVICES_H
