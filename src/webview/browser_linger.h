#pragma once
// How long the browser that serves every editor of a host process (the helper
// program on Linux, the web view environment on Windows) stays after its last
// editor closes, so that an editor reopened soon after starts warm. Both platforms
// wait the same time.

#include <chrono>

namespace cranzel::platform {

inline constexpr std::chrono::milliseconds kBrowserLinger{10'000};

}  // namespace cranzel::platform
