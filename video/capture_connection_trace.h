// capture_connection_trace.h - the trace lines of the capture driver search
// and connection that the field tool names a failed bring-up by.  Some are
// formats: the tool reads what their conversions stand for.
#ifndef RIVUDAZU_CAPTURE_CONNECTION_TRACE_H
#define RIVUDAZU_CAPTURE_CONNECTION_TRACE_H

inline constexpr char T_NO_CAPTURE_WINDOW[] = "Could not create the video capture window\n";
inline constexpr char T_NO_DESCRIPTION[] = "RIVUDAZU: No valid Driver Description found in Registry -- ";
inline constexpr char T_NOT_FOUND[] = "RIVUDAZU: Driver '%s' not found\n";
inline constexpr char T_OPENING[] = "Rivudazu:Opening device %d\n";
inline constexpr char T_CONNECTED[] = "Rivudazu: Connected: %s\n";
inline constexpr char T_CONNECT_ERROR[] = "RIVUDAZU: Error connecting to driver.\n";
inline constexpr char T_NO_RESPONSE[] = "Rivudazu: No response from our driver\n";
inline constexpr char T_OVERLAY_FAILED[] = "RIVUDAZU InitKeloWindow:: Set Overlay Mode Failed, trying preview\n";
inline constexpr char T_PREVIEW_FAILED[] = "RIVUDAZU InitKeloWindow:: PREVIEW MODE SET FAILED\n";

#endif  // RIVUDAZU_CAPTURE_CONNECTION_TRACE_H
