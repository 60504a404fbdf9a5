#include "platform/win_module_pin.h"

#include <memory>

namespace cranzel::platform {

namespace {

struct HandOver {
    HMODULE module;
    HWND window;  // a window of the pinning thread whose procedure is the system's
};

// The hand-over's own thread: waits for the pinning thread, then drops the pin.
DWORD WINAPI DropWhenBackInMessageLoop(void* parameter) {
    HandOver handOver{};
    {
        const std::unique_ptr<HandOver> owned(static_cast<HandOver*>(parameter));
        handOver = *owned;
    }
    // Returns once the pinning thread looks at its messages again, in its message loop
    // and out of the module's code (or has ended, which destroys the window).
    SendMessageW(handOver.window, WM_NULL, 0, 0);
    PostMessageW(handOver.window, WM_CLOSE, 0, 0);  // only its own thread may destroy it
    FreeLibraryAndExitThread(handOver.module, 0);
}

}  // namespace

ModulePin::ModulePin() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&DropWhenBackInMessageLoop), &module))
        return;
    if (module == GetModuleHandleW(nullptr)) {
        FreeLibrary(module);  // the program itself: nothing to keep
        return;
    }
    module_ = module;
}

ModulePin::~ModulePin() {
    if (!module_) return;
    // A message-only window of a system class: nothing of this module answers it.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return;
    auto handOver = std::make_unique<HandOver>(HandOver{module_, window});
    HANDLE thread = CreateThread(nullptr, 0, &DropWhenBackInMessageLoop, handOver.get(), 0, nullptr);
    if (!thread) {
        DestroyWindow(window);
        return;
    }
    handOver.release();  // the thread's now
    CloseHandle(thread);
}

}  // namespace cranzel::platform
