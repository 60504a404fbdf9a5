/*
 * Prepares and takes down the surroundings in which tests drive the browser host, and offers
 * helpers that run the message loop and read the fake's call log. SetUp reaches the fake through a
 * function exported by the loader DLL, then puts in the shell replacements, the window and the
 * view. Each step may end SetUp early, so TearDown checks what exists before it undoes it. The
 * view has to go first there, because the environment is released only after its editors have
 * closed.
 */
#include "win_browser_fixture.h"

#include <shlobj.h>
#include <wininet.h>

#include "fake_webview2_checks.h"
#include "webview/browser_linger.h"
#include "webview/win_web_view_environment.h"
#include "webview/win_web_view_loader.h"
#include "webview/win_web_view_system.h"
#include "win_message_loop.h"

namespace cranzel::test {

namespace {

constexpr wchar_t kParentClass[] = L"CranzelTestEditorParent";

// The initializer of a local static runs once per process, while SetUp calls this for each test. A
// second RegisterClassW with the same name would fail.
void RegisterParentClass() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kParentClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

void WinBrowserTest::SetUp() {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // CoUninitialize must balance each successful CoInitializeEx and no failed one, so TearDown
    // goes by this flag.
    comInitialized_ = true;

    // The same library instance the host loads: the loader beside this program.
    HMODULE loader = LoadLibraryW(platform::WebViewLoaderPath().c_str());
    ASSERT_NE(loader, nullptr) << "the test loader is not beside the test program";
    // The step through void* avoids compiler warnings about a cast between unrelated function
    // types.
    auto control = reinterpret_cast<fake_webview2::ControlFunction>(
        reinterpret_cast<void*>(GetProcAddress(loader, fake_webview2::kControlFunctionName)));
    ASSERT_NE(control, nullptr) << "WebView2Loader.dll beside the test program is not the test loader";
    fake = control();
    fake->Reset({});
    // Each editor here starts and releases an environment of its own, as an editor
    // alone does once the linger is over; the tests of the shared environment set a
    // linger of theirs.
    platform::SetWebViewEnvironmentLinger(std::chrono::milliseconds(0));

    ASSERT_TRUE(scratch_.Valid());
    downloads = scratch_.Path() / L"Jos\u00e9e \u6771" / L"Downloads";
    std::filesystem::create_directories(downloads);
    downloadsUtf8 = Narrow(downloads.wstring());

    // The functions capture this fixture, so TearDown has to replace them before the object is
    // destroyed.
    platform::ReplaceShellCalls({
        [this](DWORD* flags) -> BOOL {
            ++shell.connectionChecks;
            if (flags) *flags = INTERNET_CONNECTION_LAN;
            return shell.connected ? TRUE : FALSE;
        },
        [this](HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
               const wchar_t* directory, int show) -> INT_PTR {
            // A call for the parent window with verb open, file x, no parameters, no directory and
            // show 1 is recorded as "parent|open|x|null|null|1". The member `parent` is read at
            // the time of the call, so it may be set after this function is put in place.
            shell.opened.push_back(std::wstring(owner == parent ? L"parent" : L"other") + L"|" +
                                   (verb ? verb : L"null") + L"|" + (file ? file : L"null") + L"|" +
                                   (parameters ? parameters : L"null") + L"|" + (directory ? directory : L"null") +
                                   L"|" + std::to_wstring(show));
            return shell.shellResult;
        },
        [this] { return downloads.wstring(); },
    });

    RegisterParentClass();
    parent = CreateWindowExW(0, kParentClass, L"Cranzel test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1100,
                             700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The skip leaves `view` null, and TearDown still runs.
    if (!parent) GTEST_SKIP() << "no window (an X display is needed under Wine)";

    view = std::make_unique<RecordingWebView>();
}

void WinBrowserTest::TearDown() {
    view.reset();
    // Null when SetUp stopped before it reached the fake; then there is nothing to wait for or
    // check.
    if (fake) {
        PumpFor(std::chrono::milliseconds(20));  // whatever is still posted runs now
        // The shared environment goes when its linger is over.
        PumpUntil([&] { return fake->EnvironmentsHeld() == 0; });
        ExpectEverythingReleased(*fake, "host");
    }
    platform::SetWebViewEnvironmentLinger(platform::kBrowserLinger);
    platform::ReplaceShellCalls({});
    if (parent) DestroyWindow(parent);
    parent = nullptr;
    if (comInitialized_) CoUninitialize();
}

bool WinBrowserTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return PumpMessagesUntil(done, timeout);
}

void WinBrowserTest::PumpFor(std::chrono::milliseconds duration) { PumpMessagesFor(duration); }

// Any earlier ready event satisfies the wait, so on a view that was ready before it returns at
// once. A test that reopens such a view has to wait for the higher count itself.
bool WinBrowserTest::OpenAndWaitReady() {
    view->OpenBrowser(parent);
    return PumpUntil([&] { return view->Count("ready") > 0; });
}

bool WinBrowserTest::Called(const std::string& call) const {
    for (const std::string& entry : fake->Calls())
        if (entry == call) return true;
    return false;
}

// For a log of A, B1, C and the prefix B the result is B1, C; without a match it is empty. The log
// is held in one local vector so that both iterators belong to the same object.
std::vector<std::string> WinBrowserTest::CallsFrom(const std::string& prefix) const {
    const std::vector<std::string> calls = fake->Calls();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return {calls.begin() + static_cast<std::ptrdiff_t>(i), calls.end()};
    return {};
}

std::string WinBrowserTest::ExpectedUserDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return Narrow(folder) + "\\orlinvex\\WebViewCache";
}

// Tells only whether the handle is a live window, so expected log entries do not depend on its
// value.
std::string WinBrowserTest::WindowText(HWND window) { return IsWindow(window) ? "window" : "no window"; }

}  // namespace cranzel::test
