#pragma once
// EventLoopClapMain: the host's EventLoop as a CLAP plug-in's timer and descriptor
// support (ClapMainLoop), for the tools and tests that host a CLAP module on Linux.

#include <cstdint>
#include <functional>
#include <map>

#include "clap_instance.h"
#include "linux_event_loop.h"
#include "pluginterfaces/base/smartpointer.h"

namespace cranzel::host {

class EventLoopClapMain final : public ClapMainLoop {
public:
    explicit EventLoopClapMain(platform::EventLoop& loop) : loop_(loop) {}
    ~EventLoopClapMain() override;

    bool AddTimer(uint32_t periodMs, std::function<void()> tick, uint64_t& id) override;
    bool RemoveTimer(uint64_t id) override;
    bool AddFd(int fd, std::function<void()> readable) override;
    bool RemoveFd(int fd) override;

private:
    platform::EventLoop& loop_;
    uint64_t nextId_ = 1;
    std::map<uint64_t, Steinberg::IPtr<Steinberg::Linux::ITimerHandler>> timers_;
    std::map<int, Steinberg::IPtr<Steinberg::Linux::IEventHandler>> fds_;
};

}  // namespace cranzel::host
