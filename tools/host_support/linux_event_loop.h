#pragma once
// EventLoop: a small run loop of the project's own (poll on file descriptors plus
// timers) that implements Steinberg::Linux::IRunLoop. The tests and the tools drive
// the plug-in's UI-thread code through it exactly as a Linux host's run loop would.
//
// All handlers run on the thread that calls Run/RunFor/RunUntil. Registration may
// happen from any thread (hosts create plug-in instances from several threads);
// Quit may be called from any thread.

#include <chrono>
#include <functional>
#include <memory>

#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::platform {

class EventLoop final : public Steinberg::Linux::IRunLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // IRunLoop
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // FUnknown. The loop is owned by whoever created it; reference counting is
    // tracked only so that tests can check nobody holds it after teardown.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::uint32 ReferenceCount() const;  // references taken beyond the owner's

    // [loop thread] Dispatches handlers until Quit.
    void Run();
    // [loop thread] Dispatches handlers for about `duration`, or until Quit.
    void RunFor(std::chrono::milliseconds duration);
    // [loop thread] Dispatches until `done` returns true (checked after every dispatch)
    // or `timeout` passes; returns whether `done` became true.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // [any thread] Makes the running dispatch return, or the next one when none is
    // running (so a Quit from another thread cannot be lost to a race with Run).
    void Quit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cranzel::platform
