#pragma once
// The editor without the Microsoft Edge WebView2 Runtime: when the loader reports that
// Windows has no runtime, the editor's area shows a short native text saying what the
// editor needs and where Microsoft offers it, instead of staying an empty window. The
// plug-in's audio does not need the runtime; only the page does.

#include <windows.h>

namespace cranzel::platform {

// The notice, as the user reads it.
extern const wchar_t kMissingRuntimeText[];

// [any thread] Whether `result`, returned by the loader's
// CreateCoreWebView2EnvironmentWithOptions, means that no runtime is installed.
bool MeansNoWebViewRuntime(HRESULT result);

// The notice's child window over the editor's area. Owned by the web view host; it
// removes its window when it goes.
class MissingRuntimeNotice {
public:
    MissingRuntimeNotice() = default;
    ~MissingRuntimeNotice();
    MissingRuntimeNotice(const MissingRuntimeNotice&) = delete;
    MissingRuntimeNotice& operator=(const MissingRuntimeNotice&) = delete;

    // [ui] Shows the notice in `parent`, covering its client area (the editor's view),
    // in a font sized for the window's DPI. A notice already shown is replaced.
    void Show(HWND parent);
    // [ui] Covers `bounds` (physical pixels of the parent) instead, while shown: the
    // editor was resized. An empty rectangle changes nothing.
    void Place(const RECT& bounds);
    // [ui] Removes the notice; nothing when none is shown.
    void Hide();

private:
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace cranzel::platform
