// picture_controls_trace.h - the trace lines of a picture control the
// plug-in refused (the export still returns 0), which the field tool names
// a refusal by.
#ifndef RIVUDAZU_PICTURE_CONTROLS_TRACE_H
#define RIVUDAZU_PICTURE_CONTROLS_TRACE_H

inline constexpr char T_BRIGHTNESS_ERROR[] = "Error from BRIGHTNESS change\n";
inline constexpr char T_CONTRAST_ERROR[] = "Error from CONTRAST change\n";
inline constexpr char T_HUE_ERROR[] = "Error from HUE change\n";
inline constexpr char T_SATURATION_ERROR[] = "Error from SATURATION change\n";

#endif  // RIVUDAZU_PICTURE_CONTROLS_TRACE_H
