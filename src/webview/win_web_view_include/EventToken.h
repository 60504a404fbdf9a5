// The WebView2 SDK header includes this file by its Windows SDK spelling; mingw-w64
// ships the same declarations under a lower-case name, which a case-sensitive file
// system does not find.
#pragma once
#include <eventtoken.h>
