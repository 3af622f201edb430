// board_driver_trace.h - the trace lines of opening the board driver that
// the field tool names a failed bring-up by.
#ifndef RIVUDAZU_BOARD_DRIVER_TRACE_H
#define RIVUDAZU_BOARD_DRIVER_TRACE_H

inline constexpr char T_CANNOT_OPEN[] = "Cannot open VxD\n";
inline constexpr char T_NO_BLOCK[] = "Can't Get VxDControl Pointer\n";
inline constexpr char T_CORRUPTED[] = "VxD Control Structure Corrupted\n";

#endif  // RIVUDAZU_BOARD_DRIVER_TRACE_H
