/*
 * Construction installs a sink that appends each message's text under a mutex, Lines returns a
 * copy taken under the same mutex, and destruction installs an empty sink.
 */
#pragma once
// Collects what the framework's trace calls say while it lives.

#include <mutex>
#include <string>
#include <vector>

#include "framework/trace.h"

namespace cranzel::test {

class TraceCapture {
public:
    TraceCapture() {
        SetTraceSink([this](std::string_view, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text);
        });
    }
    ~TraceCapture() { SetTraceSink({}); }
    // The installed sink holds this object's address, so the object must stay in place.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace cranzel::test
