// capture_connection.h - creating the capture window and connecting a driver.
#ifndef RIVUDAZU_CAPTURE_CONNECTION_H
#define RIVUDAZU_CAPTURE_CONNECTION_H

#include "core/platform.h"
#include "core/result_code.h"

// Creates the capture window, finds the configured driver at or after
// startIndex, connects it, sets the format and starts the picture.
ResultCode ConnectCaptureDriver(LONG startIndex);

#endif  // RIVUDAZU_CAPTURE_CONNECTION_H
