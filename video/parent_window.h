// parent_window.h - the video parent window: class, creation, window procedure.
#ifndef RIVUDAZU_PARENT_WINDOW_H
#define RIVUDAZU_PARENT_WINDOW_H

#include "core/platform.h"
#include "core/result_code.h"

// Registers "TAMBRILClass"; 1 when registered, 0 when not.
BOOL RegisterVideoWindowClass(HINSTANCE instance);

// At the library's unload: removes "TAMBRILClass", whose window procedure
// goes with the library, unless a video parent window still lives (the class
// cannot go before its windows, and the host never took the video down).
void UnregisterVideoWindowClass(HINSTANCE instance);

// Creates (or reuses for the same host) the hidden video parent window and
// makes the one-entry palette.  0 or VERR_PARENT_WINDOW.  A parent window in
// another host is the caller's to take down first.
ResultCode PrepareParentWindow(HWND host, LONG x, LONG y, LONG width, LONG height);

// Traces that no parent window can be made in that host: VERR_PARENT_WINDOW.
ResultCode RefuseHost(void);

// True for the video parent window, the capture window and any window inside
// them: a host window that would go down with the video.
bool IsVideoWindow(HWND window);

// The class's window procedure: focus back to the host, capture window kept in
// place on paint, erase in the colour key, palette messages passed on.
LRESULT CALLBACK VideoParentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif  // RIVUDAZU_PARENT_WINDOW_H
