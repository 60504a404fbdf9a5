#pragma once
// The WebView2 loader: the small library that finds the installed browser runtime and
// creates its environment.
//
// The module ships the SDK package's WebView2Loader.dll beside itself (in the bundle's
// architecture folder) and loads exactly that file, by its full path: never through
// the DLL search path, where a host's folder or the current directory could supply a
// different library. Its dependencies are looked for only in its own folder and in the
// system folder. Once loaded it stays for the life of the process: the environments it
// creates call back into it long after any one editor has closed.

#include <string>

#include "webview/win_web_view_sdk.h"

namespace cranzel::platform {

using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

inline constexpr wchar_t kWebViewLoaderFileName[] = L"WebView2Loader.dll";

// [ui] CreateCoreWebView2EnvironmentWithOptions of the loader beside the module that
// holds this code; null when that file is missing or is no loader. A failed attempt is
// made again on the next call.
CreateEnvironmentFunction WebViewEnvironmentFunction();

// [ui] The full path of the loader WebViewEnvironmentFunction loads; empty when the
// module's own path cannot be found.
std::wstring WebViewLoaderPath();

}  // namespace cranzel::platform
