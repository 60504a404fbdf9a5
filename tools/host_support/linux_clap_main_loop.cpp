/*
 * Adapts plain callbacks to the run loop's handler interfaces: each is wrapped in a
 * reference-counted handler, registered with the loop and kept in a map, so that the same object
 * can be unregistered later. Timers are keyed by ids handed out here, descriptors by their own
 * number. The loop is held by reference and must outlive this object, whose destructor unregisters
 * what is left.
 */
#include "linux_clap_main_loop.h"

#include "ref_counted.h"

namespace cranzel::host {
namespace {

class Tick final : public RefCounted<Tick, Steinberg::Linux::ITimerHandler> {
public:
    explicit Tick(std::function<void()> call) : call_(std::move(call)) {}
    void PLUGIN_API onTimer() override { call_(); }

private:
    std::function<void()> call_;
};

class Readable final : public RefCounted<Readable, Steinberg::Linux::IEventHandler> {
public:
    explicit Readable(std::function<void()> call) : call_(std::move(call)) {}
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override { call_(); }

private:
    std::function<void()> call_;
};

}  // namespace

EventLoopClapMain::~EventLoopClapMain() {
    for (const auto& [id, timer] : timers_) loop_.unregisterTimer(timer);
    for (const auto& [fd, handler] : fds_) loop_.unregisterEventHandler(handler);
}

bool EventLoopClapMain::AddTimer(uint32_t periodMs, std::function<void()> tick, uint64_t& id) {
    auto handler = MakeHostObject<Tick>(std::move(tick));
    if (loop_.registerTimer(handler, periodMs) != Steinberg::kResultOk) return false;
    // Taken only after the loop accepted the timer: a refusal uses up no id and leaves the
    // caller's value untouched.
    id = nextId_++;
    timers_.emplace(id, handler);
    return true;
}

bool EventLoopClapMain::RemoveTimer(uint64_t id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return false;
    loop_.unregisterTimer(found->second);
    timers_.erase(found);
    return true;
}

bool EventLoopClapMain::AddFd(int fd, std::function<void()> readable) {
    // One handler per descriptor: a second call fails and the first registration stays.
    if (fds_.count(fd)) return false;
    auto handler = MakeHostObject<Readable>(std::move(readable));
    if (loop_.registerEventHandler(handler, fd) != Steinberg::kResultOk) return false;
    fds_.emplace(fd, handler);
    return true;
}

bool EventLoopClapMain::RemoveFd(int fd) {
    const auto found = fds_.find(fd);
    if (found == fds_.end()) return false;
    loop_.unregisterEventHandler(found->second);
    fds_.erase(found);
    return true;
}

}  // namespace cranzel::host
