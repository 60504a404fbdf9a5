// The built Windows module's editor, end to end: a copy of the bundle in a folder with
// a non-ASCII name, with the test loader as its WebView2Loader.dll, loaded as a host
// loads it (LoadLibraryW, InitDll, the factory) and its view attached to a real
// window. What the plug-in asks of WebView2 is read from the test environment's log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include "effect_instance.h"
#include "fake_webview2.h"
#include "fake_webview2_checks.h"
#include "host_application.h"
#include "webview/browser_linger.h"
#include "webview/win_web_view_environment.h"
#include "vst3_module.h"
#include "win_message_loop.h"
#include "win_wide_text.h"

namespace cranzel::test {
namespace {

using fake_webview2::Control;

std::filesystem::path TestBundle() { return std::filesystem::path(u8"" CRANZEL_TEST_BUNDLE_DIR); }

class EditorBundle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        comInitialized_ = true;
        const std::filesystem::path loaderPath = TestBundle() / "Contents" / "x86_64-win" / "WebView2Loader.dll";
        // The very file the module loads by its full path: the same library instance.
        loader_ = LoadLibraryW(loaderPath.c_str());
        ASSERT_NE(loader_, nullptr) << "no test loader at " << loaderPath.string();
        auto control = reinterpret_cast<fake_webview2::ControlFunction>(
            reinterpret_cast<void*>(GetProcAddress(loader_, fake_webview2::kControlFunctionName)));
        ASSERT_NE(control, nullptr);
        fake = control();
        fake->Reset({});
        // The module's environment lingers a second after the last editor, not the
        // ten seconds a user's does: long enough for the host to unload the module
        // while it lingers, as TearDown does.
        ASSERT_TRUE(SetEnvironmentVariableW(platform::kWebViewLingerVariable, L"1000"));

        parent = CreateWindowExW(0, L"STATIC", L"Cranzel bundle host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                 1100, 700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!parent) GTEST_SKIP() << "no window (an X display is needed under Wine)";

        std::string error;
        module = host::Vst3Module::Load(TestBundle(), error);
        ASSERT_TRUE(module) << error;
        context = Steinberg::owned(new host::HostApplication("Cranzel Bundle Tests"));
        instance = host::EffectInstance::Create(*module, context, error);
        ASSERT_TRUE(instance) << error;
    }

    void TearDown() override {
        if (view) {
            view->removed();
            view = nullptr;
        }
        instance.reset();
        if (fake) {
            Pump([] { return false; }, std::chrono::milliseconds(20));
            // The handlers are checked while the module, whose code they are, is loaded.
            ExpectHandlersReleased(*fake, "module");
        }
        const std::filesystem::path moduleFile = module ? module->LibraryPath() : std::filesystem::path();
        module.reset();  // unloaded as a host unloads it, maybe while the environment lingers
        if (fake) {
            // The module keeps the shared environment for the linger, and itself loaded
            // until then; after it, nothing of either is left.
            const auto moduleGone = [&] { return moduleFile.empty() || !GetModuleHandleW(moduleFile.c_str()); };
            EXPECT_TRUE(Pump([&] { return fake->LiveObjects() == 0 && moduleGone(); },
                             platform::kBrowserLinger + std::chrono::seconds(5)))
                << fake->LiveObjects() << " WebView2 objects still referenced after the linger";
        }
        if (parent) DestroyWindow(parent);
        if (comInitialized_) CoUninitialize();
    }

    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return PumpMessagesUntil(done, timeout);
    }

    // The first logged call that starts with `prefix`, or empty.
    std::string CallStartingWith(const std::string& prefix) const {
        for (const std::string& call : fake->Calls())
            if (call.rfind(prefix, 0) == 0) return call;
        return {};
    }
    int CountStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const std::string& call : fake->Calls()) count += call.rfind(prefix, 0) == 0;
        return count;
    }

    // Opens the editor and waits until the page has loaded and received its parameters.
    void OpenEditor() {
        Steinberg::IPlugView* created = instance->Controller()->createView("editor");
        ASSERT_NE(created, nullptr);
        view = Steinberg::owned(created);
        ASSERT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeHWND), Steinberg::kResultTrue);
        ASSERT_EQ(view->attached(parent, Steinberg::kPlatformTypeHWND), Steinberg::kResultTrue);
        ASSERT_TRUE(Pump([&] { return !CallStartingWith("WebView.ExecuteScript(").empty(); }))
            << "the page never received anything";
    }

    Control* fake = nullptr;
    HWND parent = nullptr;
    std::unique_ptr<host::Vst3Module> module;
    Steinberg::IPtr<host::HostApplication> context;
    std::unique_ptr<host::EffectInstance> instance;
    Steinberg::IPtr<Steinberg::IPlugView> view;

private:
    HMODULE loader_ = nullptr;
    bool comInitialized_ = false;
};

TEST_F(EditorBundle, OpensThePageOfItsOwnBundleThroughTheVirtualHost) {
    OpenEditor();
    const std::string mapping = CallStartingWith("WebView3.SetVirtualHostNameToFolderMapping(");
    ASSERT_FALSE(mapping.empty()) << ::testing::PrintToString(fake->Calls());
    EXPECT_NE(mapping.find("Jos\xC3\xA9"
                           "e"),
              std::string::npos)
        << mapping;
    EXPECT_NE(mapping.find("\\Contents\\Resources\\web, 2)"), std::string::npos) << mapping;
    EXPECT_TRUE(!CallStartingWith("WebView.Navigate(https://cranzel.example/index.html)").empty());
    // The startup step sizes the browser to the editor at the window's DPI (96 here).
    EXPECT_FALSE(CallStartingWith("Controller.SetBoundsAndZoomFactor(0,0,1025,628, 1)").empty());
    const std::string created = CallStartingWith("CreateCoreWebView2EnvironmentWithOptions(null, ");
    const std::string tail = "\\orlinvex\\WebViewCache)";
    ASSERT_GT(created.size(), tail.size());
    EXPECT_EQ(created.substr(created.size() - tail.size()), tail) << created;
}

TEST_F(EditorBundle, APageEditChangesTheParameter) {
    OpenEditor();
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"BPCFUI\",\"paramIdx\":3}"));
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.25}"));
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"EPCFUI\",\"paramIdx\":3}"));
    EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(3), 0.25);
}

TEST_F(EditorBundle, DownloadsFollowThePluginsAnswers) {
    OpenEditor();
    int scriptsBefore = CountStartingWith("WebView.ExecuteScript(");
    const fake_webview2::DownloadResult html = fake->RaiseDownloadStarting(L"text/html", L"C:\\d\\page.html");
    EXPECT_TRUE(html.cancelled);
    EXPECT_EQ(CountStartingWith("WebView.ExecuteScript("), scriptsBefore + 1) << "the page hears it failed";

    // The plug-in keeps the proposal: a new file in the user's Downloads folder (inside
    // the tests' Wine prefix), which the test removes again; a file of that name
    // already there stays and the download gets a numbered name.
    PWSTR folder = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &folder)));
    const std::string downloads = Narrow(folder);
    CoTaskMemFree(folder);
    const std::wstring proposed = L"C:\\Users\\Jos\u00e9\\Downloads\\cranzel-bundle-test \u6771.png";
    const fake_webview2::DownloadResult image = fake->RaiseDownloadStarting(L"image/png", proposed);
    EXPECT_FALSE(image.cancelled);
    EXPECT_TRUE(image.handled);
    const std::string stem = downloads + "\\cranzel-bundle-test \xE6\x9D\xB1";
    EXPECT_EQ(image.resultPath.rfind(stem, 0), 0u) << image.resultPath;
    EXPECT_EQ(image.resultPath.substr(image.resultPath.size() - 4), ".png") << image.resultPath;
    const std::filesystem::path saved(std::u8string(image.resultPath.begin(), image.resultPath.end()));
    EXPECT_TRUE(std::filesystem::exists(saved));
    scriptsBefore = CountStartingWith("WebView.ExecuteScript(");
    EXPECT_TRUE(fake->RaiseDownloadState(image.id, COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED));
    EXPECT_EQ(CountStartingWith("WebView.ExecuteScript("), scriptsBefore + 1) << "the page hears of the download";
    if (image.resultPath.rfind(stem, 0) == 0) std::filesystem::remove(saved);
}

// The plug-in allows every navigation (the web view's default answer): the host itself
// keeps the page on its origin, hears no other, and lets WebView2 open no window.
TEST_F(EditorBundle, NothingOffThePagesOriginIsShownOrHeard) {
    OpenEditor();
    EXPECT_TRUE(fake->RaiseNavigationStarting(L"https://evil.example/").cancelled);
    EXPECT_TRUE(fake->RaiseFrameNavigationStarting(L"https://evil.example/frame.html").cancelled);
    const double before = instance->Controller()->getParamNormalized(3);
    for (const wchar_t* json :
         {L"{\"msg\":\"BPCFUI\",\"paramIdx\":3}", L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.25}",
          L"{\"msg\":\"EPCFUI\",\"paramIdx\":3}"})
        EXPECT_TRUE(fake->RaiseWebMessageFrom(L"https://evil.example/", json));
    EXPECT_EQ(instance->Controller()->getParamNormalized(3), before);
    EXPECT_FALSE(fake->RaiseNewWindowRequested(L"javascript:alert(1)", false).runtimeWindowOpened);
}

TEST_F(EditorBundle, RemovingTheViewClosesTheBrowserAndReleasesEverything) {
    OpenEditor();
    view->removed();
    EXPECT_EQ(fake->Calls().back(), "Controller.Close");
    view = nullptr;
    // TearDown checks that nothing of either side is still referenced.
}

// Two instances' editors in one host process: the module starts one environment and
// makes each editor's controller from it.
TEST_F(EditorBundle, TwoEditorsShareOneEnvironment) {
    OpenEditor();
    std::string error;
    std::unique_ptr<host::EffectInstance> other = host::EffectInstance::Create(*module, context, error);
    ASSERT_TRUE(other) << error;
    HWND otherParent = CreateWindowExW(0, L"STATIC", L"Cranzel second editor", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                                       0, 1100, 700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(otherParent, nullptr);
    auto otherView = Steinberg::owned(other->Controller()->createView("editor"));
    ASSERT_TRUE(otherView);
    ASSERT_EQ(otherView->attached(otherParent, Steinberg::kPlatformTypeHWND), Steinberg::kResultTrue);
    EXPECT_TRUE(Pump([&] { return CountStartingWith("WebView.Navigate(https://cranzel.example/index.html)") == 2; }));
    EXPECT_EQ(CountStartingWith("CreateCoreWebView2EnvironmentWithOptions("), 1);
    EXPECT_EQ(fake->ControllerSources(), (std::vector<int>{1, 1}));

    // The first editor closing leaves the second's page working.
    view->removed();
    view = nullptr;
    const double before = other->Controller()->getParamNormalized(3);
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"BPCFUI\",\"paramIdx\":3}"));
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.25}"));
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"EPCFUI\",\"paramIdx\":3}"));
    EXPECT_DOUBLE_EQ(other->Controller()->getParamNormalized(3), 0.25);
    EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(3), before) << "only the page's own instance moves";

    EXPECT_EQ(otherView->removed(), Steinberg::kResultOk);
    otherView = nullptr;
    other.reset();
    DestroyWindow(otherParent);
}

// One scale decides the view's size and the browser's bounds and zoom: the host's
// content scale factor when it set one. The browser's bounds then hold the view's
// size (right and bottom one pixel beyond, as everywhere).
TEST_F(EditorBundle, TheHostsContentScaleSizesTheViewAndTheBrowserAlike) {
    Steinberg::IPlugView* created = instance->Controller()->createView("editor");
    ASSERT_NE(created, nullptr);
    view = Steinberg::owned(created);
    Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(view);
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->setContentScaleFactor(1.5f), Steinberg::kResultOk);
    Steinberg::ViewRect size;
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), 1536);
    EXPECT_EQ(size.getHeight(), 941);
    ASSERT_EQ(view->attached(parent, Steinberg::kPlatformTypeHWND), Steinberg::kResultTrue);
    ASSERT_TRUE(Pump([&] { return !CallStartingWith("WebView.Navigate(").empty(); }));
    EXPECT_FALSE(CallStartingWith("Controller.SetBoundsAndZoomFactor(0,0,1537,942, 1.5)").empty())
        << ::testing::PrintToString(fake->Calls());

    // A new factor while the editor is open: the view and the page follow.
    fake->ClearCalls();
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), Steinberg::kResultOk);
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), 2048);
    EXPECT_EQ(size.getHeight(), 1254);
    EXPECT_FALSE(CallStartingWith("Controller.SetBoundsAndZoomFactor(0,0,2049,1255, 2)").empty())
        << ::testing::PrintToString(fake->Calls());
}

// The shipped bundle, with the SDK's own loader: there is no WebView2 runtime under
// Wine, so the editor's area says in a native child window what the editor needs and
// where Microsoft offers it; opening and closing it must neither crash nor disturb the
// host, and closing takes the notice away.
TEST(ShippedBundle, WithoutARuntimeTheEditorSaysWhatItNeeds) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    HWND parent = CreateWindowExW(0, L"STATIC", L"Cranzel bundle host", WS_OVERLAPPEDWINDOW, 0, 0, 1100, 700, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!parent) GTEST_SKIP() << "no window (an X display is needed under Wine)";
    {
        std::string error;
        std::unique_ptr<host::Vst3Module> module =
            host::Vst3Module::Load(std::filesystem::path(u8"" CRANZEL_BUNDLE_DIR), error);
        ASSERT_TRUE(module) << error;
        auto context = Steinberg::owned(new host::HostApplication("Cranzel Bundle Tests"));
        std::unique_ptr<host::EffectInstance> instance = host::EffectInstance::Create(*module, context, error);
        ASSERT_TRUE(instance) << error;
        for (int round = 0; round < 2; ++round) {
            auto view = Steinberg::owned(instance->Controller()->createView("editor"));
            ASSERT_TRUE(view);
            EXPECT_EQ(view->attached(parent, Steinberg::kPlatformTypeHWND), Steinberg::kResultTrue);
            PumpMessagesFor(std::chrono::milliseconds(300));
            const std::filesystem::path shippedLoader =
                std::filesystem::path(u8"" CRANZEL_BUNDLE_DIR) / "Contents" / "x86_64-win" / "WebView2Loader.dll";
            EXPECT_NE(GetModuleHandleW(shippedLoader.c_str()), nullptr) << "the shipped loader was not loaded";

            HWND notice = GetWindow(parent, GW_CHILD);
            ASSERT_NE(notice, nullptr) << "the editor area stayed empty";
            EXPECT_EQ(GetWindow(notice, GW_HWNDNEXT), nullptr) << "one child only: no browser window";
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(notice)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(notice, text.data(), static_cast<int>(text.size()))));
            EXPECT_NE(text.find(L"needs the Microsoft Edge WebView2 Runtime"), std::wstring::npos) << Narrow(text);
            EXPECT_NE(text.find(L"https://developer.microsoft.com/microsoft-edge/webview2/"), std::wstring::npos)
                << Narrow(text);
            RECT area{}, covered{};
            GetClientRect(parent, &area);
            GetClientRect(notice, &covered);
            EXPECT_EQ(covered.right - covered.left, area.right - area.left) << "the notice fills the view";
            EXPECT_EQ(covered.bottom - covered.top, area.bottom - area.top);
            EXPECT_TRUE(GetWindowLongW(notice, GWL_STYLE) & WS_VISIBLE) << "shown with its host window";

            EXPECT_EQ(view->removed(), Steinberg::kResultOk);
            EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr) << "closing the editor takes the notice away";
        }
    }
    DestroyWindow(parent);
    CoUninitialize();
}

}  // namespace
}  // namespace cranzel::test
