// tv_plugin_trace.h - the trace pieces of loading the TV control plug-in
// that the field tool names the plug-in's state by.
#ifndef RIVUDAZU_TV_PLUGIN_TRACE_H
#define RIVUDAZU_TV_PLUGIN_TRACE_H

inline constexpr char T_BAD_FORMAT[] = "Bad Format for TV Control DLL Name Entry";
// Followed by the plug-in's name and the line end.
inline constexpr char T_FOUND_NAME[] = "Found TV Control DLL Name ";
inline constexpr char T_LOAD_ERROR[] = "Error loading TV Control DLL!!";
inline constexpr char T_NO_SET_TV_PARAM[] = "Cannot find \"SetTVParam\" func in TV DLL!!";
inline constexpr char T_FOUND_SET_TV_PARAM[] = "Found \"SetTVParam\" func in TV DLL\n";

#endif  // RIVUDAZU_TV_PLUGIN_TRACE_H
