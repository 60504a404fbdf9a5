#pragma once
// Lv2IdleRunLoop: the run loop the LV2 UIs of this module lend their hosts' idle
// calls to.
//
// LV2 hosts offer no run loop; they call each UI's idle on their UI thread, about as
// often as they redraw. The editor's channel to the web view helper and the
// framework's UI-thread timers are written against a Steinberg::Linux::IRunLoop
// (what Linux VST 3 hosts offer), so this loop implements one whose Dispatch serves,
// without waiting, whatever is due: readable descriptors, then timers past their time.
//
// The platform's timer registry keeps the first run loop offered for as long as any
// timer runs, the plug-in objects' idle timers included, so there is one loop for the
// module's whole life (Lv2UiRunLoop), served by whichever UI's idle comes.
//
// Registration may come from any thread (instances are made on the host's
// instantiation thread); handlers run on the thread that calls Dispatch, and may
// register and unregister handlers, themselves included, while they run.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace cranzel {

class Lv2IdleRunLoop final : public Steinberg::Linux::IRunLoop {
public:
    Lv2IdleRunLoop() = default;
    ~Lv2IdleRunLoop();
    Lv2IdleRunLoop(const Lv2IdleRunLoop&) = delete;
    Lv2IdleRunLoop& operator=(const Lv2IdleRunLoop&) = delete;

    // IRunLoop [any thread]
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // FUnknown. The loop lives as long as the module; references are only counted.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // [ui, idle] Serves what is due now and returns; never waits.
    void Dispatch();

private:
    using Clock = std::chrono::steady_clock;
    struct FdEntry {
        uint64_t serial;
        Steinberg::Linux::IEventHandler* handler;  // one reference held
        Steinberg::Linux::FileDescriptor fd;
    };
    struct TimerEntry {
        uint64_t serial;
        Steinberg::Linux::ITimerHandler* handler;  // one reference held
        Clock::duration interval;
        Clock::time_point due;
    };
    bool FdRegistered(uint64_t serial);
    // The handler of a timer still registered and due, with a reference for the
    // caller (and its next time set), or null.
    Steinberg::Linux::ITimerHandler* TakeDueTimer(uint64_t serial, Clock::time_point now);

    std::mutex mutex_;
    std::vector<FdEntry> fds_;
    std::vector<TimerEntry> timers_;
    uint64_t nextSerial_ = 1;
    std::atomic<Steinberg::uint32> references_{0};
};

// [ui] The module's loop, offered to the platform at every use: the platform keeps it
// only while timers run, and timers started later must find it again.
Lv2IdleRunLoop& Lv2UiRunLoop();

}  // namespace cranzel
