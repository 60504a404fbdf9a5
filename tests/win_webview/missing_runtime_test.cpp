// The editor without a WebView2 runtime: the loader's "no runtime" answer puts a
// native notice in the editor's area, sized to it and following its bounds; any other
// failure leaves the area empty as before, and closing or a browser that does come
// takes the notice away.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using fake_webview2::EnvironmentAnswer;
using fake_webview2::Switches;
using MissingRuntime = WinBrowserTest;

// The extra character is for the terminator, which the returned count leaves out: a text of 5 gets
// a buffer of 6 and is cut back to 5.
std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The area starts out zeroed, so a failed call gives a size of 0 by 0.
SIZE ClientSize(HWND window) {
    RECT area{};
    GetClientRect(window, &area);
    return SIZE{area.right - area.left, area.bottom - area.top};
}

TEST_F(MissingRuntime, TheEditorAreaSaysWhatTheEditorNeedsAndFollowsTheBounds) {
    fake->Settings().environment = EnvironmentAnswer::kNoCall;
    view->OpenBrowser(parent);
    PumpFor(std::chrono::milliseconds(50));
    // The notice is looked up as the parent's topmost child window; null means there is none.
    HWND notice = GetWindow(parent, GW_CHILD);
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(TextOf(notice).find(L"Microsoft Edge WebView2 Runtime"), std::wstring::npos) << Narrow(TextOf(notice));
    // Until bounds are set, the notice fills the parent's client area.
    EXPECT_EQ(ClientSize(notice).cx, ClientSize(parent).cx);
    EXPECT_EQ(ClientSize(notice).cy, ClientSize(parent).cy);

    view->SetBrowserBounds(0, 0, 400, 300, 1);  // at 96 DPI: right and bottom one beyond
    // The 400 by 300 passed in become 401 by 301, and the notice takes the new size without any
    // pumping.
    EXPECT_EQ(ClientSize(notice).cx, 401);
    EXPECT_EQ(ClientSize(notice).cy, 301);
    EXPECT_TRUE(view->events.empty()) << "nothing reaches the owner";

    view->CloseBrowser();
    // The notice is destroyed within CloseBrowser, so no pumping is needed before looking.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

TEST_F(MissingRuntime, ARuntimeInstalledMeanwhileReplacesTheNoticeWithTheBrowser) {
    fake->Settings().environment = EnvironmentAnswer::kNoCall;
    view->OpenBrowser(parent);
    // Checked without pumping: the notice is already there when OpenBrowser returns.
    ASSERT_NE(GetWindow(parent, GW_CHILD), nullptr);
    // The fake now delivers an environment, and the view is opened again without a CloseBrowser
    // between.
    fake->Settings().environment = EnvironmentAnswer::kEnvironment;
    ASSERT_TRUE(OpenAndWaitReady());
    // The fake's browser adds no child window, as the Ready case below also shows, so any child
    // found here would be the leftover notice.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

// A start that must not show the notice, whether it succeeds or fails in another way.
struct OtherStart {
    const char* name;
    Switches switches;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
void PrintTo(const OtherStart& c, std::ostream* out) { *out << c.name; }

class OtherStarts : public WinBrowserTest, public ::testing::WithParamInterface<OtherStart> {};

TEST_P(OtherStarts, ShowNoNotice) {
    fake->Reset(GetParam().switches);
    view->OpenBrowser(parent);
    // Gives the later steps time to run, so a notice put up by a completion would be seen too.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    view->CloseBrowser();
}

// Default switches give a working start. NoEnvironment differs from the notice tests only in using
// kNothing instead of kNoCall, so a missing environment alone must not bring up the notice.
INSTANTIATE_TEST_SUITE_P(MissingRuntime, OtherStarts,
                         ::testing::Values(OtherStart{"Ready", Switches{}},
                                           OtherStart{"NoEnvironment",
                                                      Switches{.environment = EnvironmentAnswer::kNothing}},
                                           OtherStart{"NoController", Switches{.deliverController = false}}),
                         [](const ::testing::TestParamInfo<OtherStart>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cranzel::test
