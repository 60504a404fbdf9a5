// The loader: the WebView2Loader.dll beside the module, loaded by its full path and
// never from the DLL search path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "webview/win_web_view_loader.h"
#include "recording_web_view.h"
#include "win_message_loop.h"

namespace cranzel::test {
namespace {

// Tells the two roles of the second test apart: the process that launches the copy sets it, and
// the copy finds it in its inherited environment.
constexpr wchar_t kChildVariable[] = L"CRANZEL_LOADERLESS_CHILD";

// The buffer of 32768 characters leaves room for paths well beyond MAX_PATH. GetModuleFileNameW
// returns the length without the terminating null, so the resize cuts the string to exactly the
// path; a failed call returns 0 and gives an empty one.
std::wstring OwnPath() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// Asks which loaded module contains the address. The unchanged-refcount flag means the handle adds
// no reference, so no FreeLibrary is owed. An address outside every module gives an empty path.
std::wstring ModuleFileOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

TEST(WebViewLoader, IsTheFileBesideTheModuleLoadedByItsFullPath) {
    const std::filesystem::path own(OwnPath());
    EXPECT_EQ(std::filesystem::path(platform::WebViewLoaderPath()), own.parent_path() / L"WebView2Loader.dll");
    const platform::CreateEnvironmentFunction create = platform::WebViewEnvironmentFunction();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(std::filesystem::path(ModuleFileOf(reinterpret_cast<const void*>(create))),
              own.parent_path() / L"WebView2Loader.dll");
    EXPECT_EQ(platform::WebViewEnvironmentFunction(), create) << "looked up once and kept";
}

// Run in a copy of this program in a folder without a loader, started with the test
// loader's folder as its current directory and on its PATH: a host that looked on the
// search path would find it there.
TEST(WebViewLoader, WithoutALoaderBesideTheModuleTheEditorAreaStaysEmpty) {
    // With no buffer the call returns the size needed, terminating null included: 2 for the value
    // "1", and 0 when the variable is not set.
    if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0) {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        // A skipped test still ends the child with exit code 0, so the launching process passes as
        // well.
        if (!parent) GTEST_SKIP() << "no window (an X display is needed under Wine)";
        {
            // The inner scope destroys the view while its parent window and the COM apartment
            // still exist.
            RecordingWebView view;
            EXPECT_EQ(view.OpenBrowser(parent), parent);
            PumpMessagesFor(std::chrono::milliseconds(200));
            EXPECT_TRUE(view.events.empty());
            EXPECT_FALSE(view.Browser().BrowserExists());
            view.RunScript("1", [](const std::string&) { ADD_FAILURE() << "no browser, no result"; });
            view.CloseBrowser();
        }
        // GetModuleHandleW finds only modules that are already loaded, so this check cannot bring
        // the loader in itself.
        EXPECT_EQ(GetModuleHandleW(L"WebView2Loader.dll"), nullptr) << "a loader was taken from the search path";
        EXPECT_EQ(platform::WebViewEnvironmentFunction(), nullptr);
        DestroyWindow(parent);
        CoUninitialize();
        return;
    }

    const std::filesystem::path own(OwnPath());
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id in the name keeps runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::path(temp) / (L"cranzel-loaderless-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / own.filename();
    std::filesystem::copy_file(own, copy, std::filesystem::copy_options::overwrite_existing);
    ASSERT_FALSE(std::filesystem::exists(folder / L"WebView2Loader.dll"));

    // CreateProcessW gets no environment block below, so the child inherits this process's
    // variables. Both are therefore changed before the start and put back right after it, ahead of
    // the assertion that may leave the test.
    SetEnvironmentVariableW(kChildVariable, L"1");
    std::wstring path(32768, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    SetEnvironmentVariableW(L"PATH", (own.parent_path().wstring() + L";" + path).c_str());
    std::wstring command = L"\"" + copy.wstring() +
                           L"\" --gtest_filter=WebViewLoader.WithoutALoaderBesideTheModuleTheEditorAreaStaysEmpty";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        own.parent_path().c_str(), &startup, &process);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    SetEnvironmentVariableW(L"PATH", path.c_str());
    ASSERT_TRUE(started);
    // If the minute passes without an end, the exit code read below is STILL_ACTIVE (259), so that
    // check fails too.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u) << "the loaderless copy failed (its output is above)";
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace cranzel::test
