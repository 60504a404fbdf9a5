#include "bundle_under_test.h"

#include <dlfcn.h>

namespace cranzel::test {

std::filesystem::path BundlePath() { return CRANZEL_BUNDLE_DIR; }

std::filesystem::path ModulePath() { return host::Vst3Module::LibraryPathOf(BundlePath()); }

void KeepModuleMapped() {
    static void* const resident = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    (void)resident;
}

LoadedBundle LoadBundle(std::string& error) {
    KeepModuleMapped();
    LoadedBundle bundle;
    bundle.module = host::Vst3Module::Load(BundlePath(), error);
    bundle.context = host::MakeHostObject<host::HostApplication>(kTestHostName);
    return bundle;
}

}  // namespace cranzel::test
