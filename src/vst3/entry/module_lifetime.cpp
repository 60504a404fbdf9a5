// InitDll / ExitDll: the module's user count, and its own handle published for the
// framework by the first user.

#include <atomic>

#include "vst3/entry/module_exports.h"
#include "vst3/entry/module_handle.h"

namespace cranzel::entry {
namespace {

std::atomic<int> gUserCount{0};
std::atomic<platform::ModuleHandle> gModuleHandle{nullptr};

// Any address inside the module names it.
const char kAddressInsideModule = 0;

}  // namespace

void RecordModuleHandle(platform::ModuleHandle module) noexcept {
    gModuleHandle.store(module, std::memory_order_release);
}

platform::ModuleHandle RecordedModuleHandle() noexcept {
    platform::ModuleHandle handle = gModuleHandle.load(std::memory_order_acquire);
    if (handle == nullptr) {
        handle = platform::ModuleHandleOf(&kAddressInsideModule);
        RecordModuleHandle(handle);
    }
    return handle;
}

}  // namespace cranzel::entry

extern "C" {

SMTG_EXPORT_SYMBOL bool InitDll() {
    using namespace cranzel;
    const platform::ModuleHandle module = entry::RecordedModuleHandle();
    if (entry::gUserCount.fetch_add(1, std::memory_order_acq_rel) + 1 == 1) platform::PublishModuleInstance(module);
    return true;
}

SMTG_EXPORT_SYMBOL bool ExitDll() {
    return cranzel::entry::gUserCount.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0;
}

}  // extern "C"
