#pragma once
// Runs the calling thread's message loop for a while, as a Windows host's UI thread
// does: window-less timers tick from it and posted messages reach their windows.

#include <windows.h>

#include <chrono>
#include <functional>

namespace cranzel::test {

// [any thread] Dispatches the calling thread's messages until `done` returns true
// (checked after every message and at least every 10 ms) or `timeout` passes;
// whether `done` became true.
inline bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            // A test may look at the state the very message it waited for left behind.
            if (done()) return true;
        }
    }
}

// [any thread] Dispatches the calling thread's messages for about `duration`.
inline void PumpMessagesFor(std::chrono::milliseconds duration) {
    PumpMessagesUntil([] { return false; }, duration);
}

}  // namespace cranzel::test
