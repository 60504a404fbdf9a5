#pragma once
// The run loop the LV2 UIs of this module lend their hosts' idle calls to.
//
// LV2 hosts offer no run loop of their own; they call each UI's idle on their UI
// thread. The editor's web view channel and the framework's UI-thread timers need a
// run loop, and the timer registry keeps the first one it is offered for as long as
// any timer runs (the plug-in objects' idle timers included), so the loop lives as
// long as the module: one per process, served by whichever UI's idle comes.

#include "platform/linux_event_loop.h"

namespace cranzel {

// [ui] The module's loop, offered to the platform on first use.
platform::EventLoop& Lv2UiRunLoop();

}  // namespace cranzel
