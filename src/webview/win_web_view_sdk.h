#pragma once
// The WebView2 SDK's interface declarations, as every web view source includes them.

#include <windows.h>
#include <objbase.h>

#include <WebView2.h>
