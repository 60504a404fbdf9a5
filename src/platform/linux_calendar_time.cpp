/*
 * Converts a time to local or UTC calendar fields through libc's reentrant calls, returning false
 * on failure.
 */
#include "platform/calendar_time.h"

namespace cranzel::platform {

bool LocalCalendarTime(std::time_t time, std::tm& out) noexcept { return localtime_r(&time, &out) != nullptr; }

bool UtcCalendarTime(std::time_t time, std::tm& out) noexcept { return gmtime_r(&time, &out) != nullptr; }

}  // namespace cranzel::platform
