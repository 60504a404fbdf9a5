#pragma once
// The editor's default size in pixels at a scale of 1, the size the page is designed
// at. The configuration record takes it (and its limits, a third and three times it)
// from here, as does the windowed test host; the page's copy (web/js/editor_size.js,
// web/styles/editor_size.css) is written from the configuration record by
// cranzel-page-fixtures. No other includes, so programs outside the plug-in can use it.

#include <cstdint>

namespace cranzel {

inline constexpr int32_t kCranzelEditorWidth = 1024;
inline constexpr int32_t kCranzelEditorHeight = 627;

}  // namespace cranzel
