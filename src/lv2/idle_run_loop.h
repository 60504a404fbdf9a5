#pragma once
// Lv2IdleRunLoop: the run loop the LV2 UIs of this module lend their hosts' idle
// calls to.
//
// LV2 hosts offer no run loop; they call each UI's idle on their UI thread, about as
// often as they redraw. The editor's channel to the web view helper and the
// framework's UI-thread timers are written against a Steinberg::Linux::IRunLoop
// (what Linux VST 3 hosts offer), so this loop implements one whose Dispatch serves,
// without waiting, whatever is due: readable descriptors, then timers past their time.
// The registrations and how a round serves them are PollRunLoop's.
//
// The platform's timer registry keeps the first run loop offered for as long as any
// timer runs, the plug-in objects' idle timers included, so there is one loop for the
// module's whole life (Lv2UiRunLoop), served by whichever UI's idle comes.

#include "platform/linux_poll_run_loop.h"

namespace cranzel {

class Lv2IdleRunLoop final : public platform::PollRunLoop {
public:
    // [ui, idle] Serves what is due now and returns; never waits.
    void Dispatch();
};

// [ui] The module's loop, offered to the platform at every use: the platform keeps it
// only while timers run, and timers started later must find it again.
Lv2IdleRunLoop& Lv2UiRunLoop();

}  // namespace cranzel
