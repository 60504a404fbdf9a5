#pragma once
// The functions a VST 3 module exports, and their types for hosts that look them up
// by name. GetPluginFactory itself is declared by the SDK (ipluginbase.h). A Windows
// module exports GetPluginFactory, InitDll and ExitDll; a Linux module ModuleEntry and
// ModuleExit besides (linux_module_entry.cpp).
//
// A host calls ModuleEntry (or InitDll) once after loading the module and ModuleExit
// (or ExitDll) once before unloading it; the calls count, and an exit without a
// matching entry reports false.

#include "pluginterfaces/base/ipluginbase.h"

extern "C" {

// [ui] Counts one more user of the module; the first one publishes the module's
// handle for the framework. Always true.
SMTG_EXPORT_SYMBOL bool InitDll();
// [ui] Counts one user less; false once the count has gone below zero. Releases nothing.
SMTG_EXPORT_SYMBOL bool ExitDll();
// [ui] Linux hosts' entry point: records the module's handle and does what InitDll
// does. `sharedLibraryHandle` is the host's dlopen handle; the module's own handle
// is found from inside the module.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
// [ui] Linux hosts' exit point: what ExitDll does.
SMTG_EXPORT_SYMBOL bool ModuleExit();

}  // extern "C"

namespace cranzel::entry {

using InitDllFunction = bool (*)();
using ExitDllFunction = bool (*)();
using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetPluginFactoryFunction = ::GetFactoryProc;

}  // namespace cranzel::entry
