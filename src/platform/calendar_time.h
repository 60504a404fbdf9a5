#pragma once
// Broken-down calendar times without the C library's shared buffer: hosts call into
// the plug-in from several threads, and the plain localtime/gmtime return one static
// object that another thread may overwrite at any time.

#include <ctime>

namespace cranzel::platform {

// [any thread] `time` as local time; false when the system cannot convert it.
bool LocalCalendarTime(std::time_t time, std::tm& out) noexcept;

// [any thread] `time` as UTC; false when the system cannot convert it.
bool UtcCalendarTime(std::time_t time, std::tm& out) noexcept;

}  // namespace cranzel::platform
