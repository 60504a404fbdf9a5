#pragma once
// The process's environment and the C runtime's idea of the time zone, for tests that
// change them for a while.

#include <filesystem>
#include <optional>
#include <string>

namespace cranzel::test {

// [any thread, while no other runs] Sets `name` to `value`, or removes it when `value` is empty (nothing).
void SetEnvironment(const char* name, const std::optional<std::string>& value);
// [any thread, while no other runs] The C runtime reads the TZ variable again.
void ReloadTimeZone();
// [any thread] The test program's own file, as the system names it.
std::filesystem::path ProgramPath();

}  // namespace cranzel::test
