// InitDll / ExitDll and the Linux entry and exit points: the module's user count and
// its own handle.

#include <atomic>

#include "platform/module_path.h"
#include "vst3/entry/module_exports.h"

namespace cranzel::entry {
namespace {

std::atomic<int> gUserCount{0};
std::atomic<platform::ModuleHandle> gModuleHandle{nullptr};

// Any address inside the module names it.
const char kAddressInsideModule = 0;

// Windows tells a module its handle when the process attaches it; here the module
// asks the loader itself, on the first entry call that needs it.
platform::ModuleHandle RecordModuleHandle() noexcept
{
    platform::ModuleHandle handle = gModuleHandle.load(std::memory_order_acquire);
    if (handle == nullptr) {
        handle = platform::ModuleHandleOf(&kAddressInsideModule);
        gModuleHandle.store(handle, std::memory_order_release);
    }
    return handle;
}

}  // namespace
}  // namespace cranzel::entry

extern "C" {

SMTG_EXPORT_SYMBOL bool InitDll()
{
    using namespace cranzel;
    const platform::ModuleHandle module = entry::RecordModuleHandle();
    if (entry::gUserCount.fetch_add(1, std::memory_order_acq_rel) + 1 == 1)
        platform::PublishModuleInstance(module);
    return true;
}

SMTG_EXPORT_SYMBOL bool ExitDll()
{
    return cranzel::entry::gUserCount.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
{
    cranzel::entry::RecordModuleHandle();
    return InitDll();
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return ExitDll();
}

}  // extern "C"
