#include "framework/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace cranzel {
namespace {
// The sink is a test hook. The flag keeps the common case (no sink) lock-free.
std::atomic<bool> gSinkInstalled{false};
std::mutex gSinkMutex;
TraceSink gSink;
}  // namespace

void TraceMessage(const char* function, int line, const char* format, ...) noexcept {
    (void)line;
    if (!gSinkInstalled.load(std::memory_order_acquire)) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard lock(gSinkMutex);
    if (gSink) gSink(function, text);
}

void SetTraceSink(TraceSink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
    gSinkInstalled.store(static_cast<bool>(gSink), std::memory_order_release);
}

}  // namespace cranzel
