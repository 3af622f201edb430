// tv_plugin.h - the library's use of the TV control plug-in: loading, freeing
// and calling it (the plug-in's own definitions are in plugin_protocol.h).
#ifndef RIVUDAZU_TV_PLUGIN_H
#define RIVUDAZU_TV_PLUGIN_H

#include "core/platform.h"
#include "core/result_code.h"
#include "core/video_state.h"
#include "tuner/plugin_protocol.h"

// Loads the plug-in named by "TVControlDLL" and looks up its entry points.
// Always 0: an unusable plug-in leaves the board driver in charge.
ResultCode LoadTvControlPlugin(void);
// Frees the plug-in if loaded and clears its fields.
void UnloadTvControlPlugin(void);
// True while a plug-in is loaded: the setters then send every request to it.
// plugin and pfnSetTVParam are set and cleared together; the setters look at
// the entry point they are about to call.  Inline, as CallSetTVParam: they are
// on every setter's path.
inline bool PluginServes(void) { return g_video.pfnSetTVParam != 0; }
// Calls the loaded plug-in's SetTVParam (pfnSetTVParam must be set); 0 is
// acceptance, anything else a refusal.
inline LONG CallSetTVParam(TVParamId id, LONG value) { return g_video.pfnSetTVParam(id, value); }

#endif  // RIVUDAZU_TV_PLUGIN_H
