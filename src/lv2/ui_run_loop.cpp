#include "lv2/ui_run_loop.h"

#include "platform/run_loop.h"

namespace cranzel {

platform::EventLoop& Lv2UiRunLoop() {
    static platform::EventLoop loop;
    // Offered at every use: the platform keeps it only while timers run, and a timer
    // started later (a new instance) must find it again.
    platform::OfferHostRunLoop(&loop);
    return loop;
}

}  // namespace cranzel
