// display_modes.h - overlay and preview as the library's own steps switch
// them: what SetKeloOverlayModeOn and SetKeloPreviewModeOn do once the
// caller's thread is checked, for the steps inside another export (the
// capture connection, the video off, the grab), whose caller was checked.
#ifndef RIVUDAZU_DISPLAY_MODES_H
#define RIVUDAZU_DISPLAY_MODES_H

#include "core/platform.h"
#include "core/result_code.h"

// The results of SetKeloOverlayModeOn but VERR_WRONG_THREAD.
ResultCode SwitchOverlay(DWORD on);
// The results of SetKeloPreviewModeOn but VERR_WRONG_THREAD.
ResultCode SwitchPreview(DWORD on, LONG framesPerSecond);

#endif  // RIVUDAZU_DISPLAY_MODES_H
