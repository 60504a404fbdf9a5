/*
 * Environment changes go through setenv and unsetenv, and the program's path is read from the
 * kernel's /proc/self/exe link.
 */
#include <cstdlib>
#include <ctime>

#include "process_environment.h"

namespace cranzel::test {

// The 1 overwrites an existing value; an empty string still leaves the variable set, unlike
// nullopt.
void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

void ReloadTimeZone() { ::tzset(); }

std::filesystem::path ProgramPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace cranzel::test
