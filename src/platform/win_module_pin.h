#pragma once
// Keeps the module that holds this code loaded while work of it is still due.
//
// A host may unload the module as soon as its last plug-in instance is gone, while a
// timer or a completion handler of the module's own is still to run (the shared web
// view environment waits a while after its last editor, webview/win_web_view_environment.h):
// the system would then call into code no longer mapped. A ModulePin is a reference
// the module holds on itself, so that the host's FreeLibrary leaves it loaded.
//
// The module's own code cannot drop that last reference and then return into the
// module. Letting a pin go therefore hands the reference to a thread of its own: the
// thread waits until the pinning thread has taken a message from its queue (it is
// then back in its message loop, out of the module's code) and ends through
// FreeLibraryAndExitThread, which never returns into the module.

#include <windows.h>

namespace cranzel::platform {

class ModulePin {
public:
    // [ui] A reference on the module that holds this code; none when that module is
    // the program itself, which is never unloaded.
    ModulePin();
    // [ui] Lets the reference go once the calling thread next runs its message loop.
    // Should that hand-over fail, the module stays loaded for the rest of the
    // process: never unloaded under running code.
    ~ModulePin();
    ModulePin(const ModulePin&) = delete;
    ModulePin& operator=(const ModulePin&) = delete;

private:
    HMODULE module_ = nullptr;
};

}  // namespace cranzel::platform
