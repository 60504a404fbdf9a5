#pragma once
// Run-loop handlers for the platform tests: they count references the way a host's
// objects would and run a test-supplied action on every call.

#include <atomic>
#include <functional>

#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::test {

template <typename Interface>
class CountingHandlerBase : public Interface {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Owned by the test (on its stack): the count only shows who holds references.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references_; }
    Steinberg::uint32 PLUGIN_API release() override { return --references_; }
    int References() const { return references_.load(); }
    int Calls() const { return calls_.load(); }

protected:
    std::atomic<int> references_{1};
    std::atomic<int> calls_{0};
};

class CountingTimerHandler final : public CountingHandlerBase<Steinberg::Linux::ITimerHandler> {
public:
    std::function<void()> action;
    void PLUGIN_API onTimer() override {
        ++calls_;
        if (action) action();
    }
};

class CountingEventHandler final : public CountingHandlerBase<Steinberg::Linux::IEventHandler> {
public:
    std::function<void(int fd)> action;
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override {
        ++calls_;
        if (action) action(fd);
    }
};

}  // namespace cranzel::test
