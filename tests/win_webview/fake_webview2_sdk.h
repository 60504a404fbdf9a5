#pragma once
// The WebView2 SDK header as the fake environment sees it.

#include <windows.h>
#include <objbase.h>

#include <WebView2.h>
