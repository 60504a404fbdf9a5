#pragma once
// The environment options object handed to the WebView2 loader.
//
// It carries the same defaults as the options object of the SDK's own helper header
// (which needs a COM template library that mingw-w64 does not have): the target
// compatible browser version of the SDK this module is built with, every flag at the
// SDK's default, no extra browser arguments, no language, no custom schemes.

#include "webview/win_web_view_com.h"
#include "webview/win_web_view_sdk.h"

namespace cranzel::platform {

// The browser version the SDK the module is built with was made for.
inline constexpr wchar_t kTargetCompatibleBrowserVersion[] = L"131.0.2903.40";

// [ui] A new options object with the defaults; the reference is the caller's.
ComRef<ICoreWebView2EnvironmentOptions> MakeEnvironmentOptions();

}  // namespace cranzel::platform
