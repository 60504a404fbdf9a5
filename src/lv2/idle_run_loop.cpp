/*
 * Runs poll rounds with a zero timeout on one function-local loop, offered again at each access.
 */
#include "lv2/idle_run_loop.h"

#include "platform/linux_run_loop.h"

namespace cranzel {

void Lv2IdleRunLoop::Dispatch() { DispatchRound(0); }

Lv2IdleRunLoop& Lv2UiRunLoop() {
    static Lv2IdleRunLoop loop;
    platform::OfferHostRunLoop(&loop);
    return loop;
}

}  // namespace cranzel
