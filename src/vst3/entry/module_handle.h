#pragma once
// The module's own handle, as the entry points learn it.

#include "platform/module_path.h"

namespace cranzel::entry {

// [any thread, as the module loads] Records the handle the system gave the module (Windows: DllMain at
// process attach). Does no other work.
void RecordModuleHandle(platform::ModuleHandle module) noexcept;

// [ui] The recorded handle; when the system gave none (Linux hosts load the module
// with dlopen and call ModuleEntry or InitDll), the module finds and records its own.
platform::ModuleHandle RecordedModuleHandle() noexcept;

}  // namespace cranzel::entry
