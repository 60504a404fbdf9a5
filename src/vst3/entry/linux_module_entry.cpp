// The entry and exit points Linux hosts call besides InitDll and ExitDll.

#include "vst3/entry/module_exports.h"
#include "vst3/entry/module_handle.h"

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) {
    cranzel::entry::RecordedModuleHandle();
    return InitDll();
}

SMTG_EXPORT_SYMBOL bool ModuleExit() { return ExitDll(); }

}  // extern "C"
