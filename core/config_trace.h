// config_trace.h - the trace texts of reading the configuration that more
// than one file uses: the library's readers write them, and the field tool
// looks for them in what a bring-up traced.
#ifndef RIVUDAZU_CONFIG_TRACE_H
#define RIVUDAZU_CONFIG_TRACE_H

// Opening the TV control key, written both when the library loads and when
// a bring-up loads the plug-in.
inline constexpr char T_LOOK_TV_CONTROL_KEY[] = "Looking for TV Control DLL Registry Key\n";
inline constexpr char T_FOUND_TV_CONTROL_KEY[] = "Found TV Control DLL Registry Key\n";

// Followed by the description and the line end.
inline constexpr char T_DESCRIPTION_IS[] = "Capture Driver Description = ";

#endif  // RIVUDAZU_CONFIG_TRACE_H
