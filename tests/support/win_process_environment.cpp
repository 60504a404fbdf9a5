#include <windows.h>

#include <cstdlib>
#include <string>
#include <ctime>

#include "process_environment.h"

namespace cranzel::test {

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    // An empty value removes the variable from the C runtime's environment.
    _putenv_s(name, value ? value->c_str() : "");
}

void ReloadTimeZone() { _tzset(); }

std::filesystem::path ProgramPath() {
    std::wstring name(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    name.resize(length);
    return name;
}

}  // namespace cranzel::test
