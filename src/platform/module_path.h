#pragma once
// Where the plug-in module lives on disk, as the platform seam knows it.
//
// A module handle names one loaded module the way Windows' HMODULE does: on Linux it
// is the address the module is mapped at, found with dladdr on any address inside
// it. The module entry points record the plug-in module's own handle and the first
// InitDll publishes it here; the editor bootstrap later reads the published handle
// to find the bundle around the module file.

#include <atomic>
#include <string>

namespace cranzel::platform {

using ModuleHandle = void*;

// [any thread] The handle of the module that contains `addressInsideModule`, or null
// when no loaded module contains it.
ModuleHandle ModuleHandleOf(const void* addressInsideModule) noexcept;

// [any thread] The full UTF-8 path of the file of `module`. A null handle names the
// host application itself (its own executable), as the system reports for the
// process's main module; a handle that names no loaded module gives the empty path.
std::string ModulePath(ModuleHandle module);

namespace detail {
inline std::atomic<ModuleHandle> publishedModuleInstance{nullptr};
}  // namespace detail

// [any thread] Makes `module` the module-instance handle the framework reads.
inline void PublishModuleInstance(ModuleHandle module) noexcept {
    detail::publishedModuleInstance.store(module, std::memory_order_release);
}

// [any thread] The module-instance handle published by InitDll; null until then.
inline ModuleHandle PublishedModuleInstance() noexcept {
    return detail::publishedModuleInstance.load(std::memory_order_acquire);
}

}  // namespace cranzel::platform
