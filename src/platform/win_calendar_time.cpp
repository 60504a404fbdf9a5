/*
 * Breaks a time into local or UTC calendar fields.
 */
#include "platform/calendar_time.h"

namespace cranzel::platform {

// Microsoft's version takes the output first; zero means success.
bool LocalCalendarTime(std::time_t time, std::tm& out) noexcept { return localtime_s(&out, &time) == 0; }

bool UtcCalendarTime(std::time_t time, std::tm& out) noexcept { return gmtime_s(&out, &time) == 0; }

}  // namespace cranzel::platform
