#include "webview/win_missing_runtime_notice.h"

#include "platform/win_display_dpi.h"

namespace cranzel::platform {

namespace {

constexpr int kReferenceDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kTextPoints = 11;

}  // namespace

const wchar_t kMissingRuntimeText[] =
    L"The Cranzel editor needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
    L"computer.\r\n\r\n"
    L"Microsoft offers it at https://developer.microsoft.com/microsoft-edge/webview2/ (the Evergreen "
    L"Runtime). Install it, then open the editor again.\r\n\r\n"
    L"The sound of Cranzel does not need it.";

bool MeansNoWebViewRuntime(HRESULT result) { return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); }

MissingRuntimeNotice::~MissingRuntimeNotice() { Hide(); }

void MissingRuntimeNotice::Show(HWND parent) {
    Hide();
    RECT area{};
    if (!parent || !GetClientRect(parent, &area)) return;
    // A static control draws its text and wraps it at word boundaries; no
    // window class of the module's own is needed, so nothing outlives an unload.
    window_ =
        CreateWindowExW(0, L"STATIC", kMissingRuntimeText, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, area.left,
                        area.top, area.right - area.left, area.bottom - area.top, parent, nullptr, nullptr, nullptr);
    if (!window_) return;
    const unsigned dpi = WindowDpi(parent);
    font_ = CreateFontW(-MulDiv(kTextPoints, dpi > 0 ? static_cast<int>(dpi) : kReferenceDpi, kPointsPerInch), 0, 0, 0,
                        FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
    if (font_) SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void MissingRuntimeNotice::Place(const RECT& bounds) {
    if (!window_ || bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
    MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void MissingRuntimeNotice::Hide() {
    // The host may have destroyed its window, and this child with it, already.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    if (font_) DeleteObject(font_);
    font_ = nullptr;
}

}  // namespace cranzel::platform
