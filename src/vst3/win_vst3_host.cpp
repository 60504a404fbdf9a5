// Windows side of what the VST 3 host offers: the editor's parent is an HWND, and the
// UI thread's own message loop delivers timers and window messages, so neither the
// host context nor the view's frame carries anything the platform needs.

#include "vst3/vst3_host.h"

namespace cranzel::vst3 {

Steinberg::FIDString EditorWindowType() noexcept { return Steinberg::kPlatformTypeHWND; }

void OfferHostContext(Steinberg::FUnknown*) {}

void OfferViewFrame(Steinberg::IPlugFrame*) {}

}  // namespace cranzel::vst3
