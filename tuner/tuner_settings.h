// tuner_settings.h - the input, the channel and the mute as the library's own
// steps set them: what the exports do once the caller's thread is checked,
// for the steps inside another export (the bring-up, the driver switch, the
// mute around a channel change), whose caller was checked.
#ifndef RIVUDAZU_TUNER_SETTINGS_H
#define RIVUDAZU_TUNER_SETTINGS_H

#include "core/platform.h"
#include "core/result_code.h"

// The results of SetKeloVideoSource but VERR_WRONG_THREAD.
ResultCode SelectVideoSource(DWORD source);
// The results of SetKeloVideoChannel but VERR_WRONG_THREAD.
ResultCode TuneChannel(LONG channel);
// The results of SetKeloAudioMuteOn but VERR_WRONG_THREAD.
ResultCode SwitchAudioMute(DWORD on);

#endif  // RIVUDAZU_TUNER_SETTINGS_H
