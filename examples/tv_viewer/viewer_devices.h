// viewer_devices.h - the viewer's test mode, for a machine without the board
// (such as Wine): the kit's test devices (RivudazuTestDevices.dll, beside the
// viewer) put in front of Rivudazu.dll.  The test capture window paints the
// test picture where the board would overlay its video, answering every
// control.
#ifndef TV_VIEWER_VIEWER_DEVICES_H
#define TV_VIEWER_VIEWER_DEVICES_H

// Loads RivudazuTestDevices.dll, points the library's configuration at its
// test capture driver and puts its devices in front of the loaded
// Rivudazu.dll.  Returns null, or what went wrong.
const char *InstallViewerTestDevices();

// Puts the registry back as the test mode found it (nothing without the
// test mode).
void RemoveViewerTestDevices();

#endif  // TV_VIEWER_VIEWER_DEVICES_H
