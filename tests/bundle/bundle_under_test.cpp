#include "bundle_under_test.h"

#include "alloc_counter.h"

namespace cranzel::test {

std::filesystem::path BundlePath() { return CRANZEL_BUNDLE_DIR; }

std::filesystem::path ModulePath() { return host::Vst3Module::LibraryPathOf(BundlePath()); }

LoadedBundle LoadBundle(std::string& error) {
    LoadedBundle bundle;
    bundle.module = host::Vst3Module::Load(BundlePath(), error);
    // The allocation suites count inside the module too (a Windows DLL has its own runtime).
    if (bundle.module) CountAllocationsOf(bundle.module->LibraryHandle());
    bundle.context = host::MakeHostObject<host::HostApplication>(kTestHostName);
    return bundle;
}

}  // namespace cranzel::test
