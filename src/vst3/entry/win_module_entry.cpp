// The DLL entry point: Windows tells the module its handle when the process attaches
// it. Nothing else happens here (the loader lock is held): no allocation, no factory.

#include <windows.h>

#include "vst3/entry/module_handle.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) cranzel::entry::RecordModuleHandle(instance);
    return TRUE;
}
