#pragma once
// The parameter IDs a CLAP host sees: a plug-in parameter's ID is its index, and the
// bypass has the ID the VST 3 binding gives it. Hosts store them in projects and
// automation, so they never change.

#include <clap/id.h>

namespace cranzel {

inline constexpr clap_id kClapBypassParamId = 0x10000;

}  // namespace cranzel
