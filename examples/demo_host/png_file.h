// png_file.h - writes an RGB picture as a PNG file.
#ifndef DEMO_HOST_PNG_FILE_H
#define DEMO_HOST_PNG_FILE_H

#include "testdevices/test_pattern.h"

#include <string>

// False (with a message on stderr) when the file cannot be written.
bool WritePng(const std::string &path, const RgbImage &image);

#endif  // DEMO_HOST_PNG_FILE_H
