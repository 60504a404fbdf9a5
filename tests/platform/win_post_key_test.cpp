// The space bar handed back to the host: a key-down posted to the host's window
// arrives there through its message loop. Ordinary windows need the X display the
// test command starts.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/post_key.h"
#include "win_message_loop.h"

namespace cranzel::test {
namespace {
using namespace std::chrono_literals;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Received> gReceived;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) gReceived.push_back({message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// A host's editor window: a real top-level window of its own class.
class HostWindow {
public:
    HostWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CranzelTestHostWindow";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, L"CranzelTestHostWindow", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~HostWindow() {
        if (window_) DestroyWindow(window_);
    }
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

TEST(WindowsPostKey, TheKeyDownArrivesAtTheWindowWithNothingElse) {
    HostWindow host;
    ASSERT_NE(host.Handle(), nullptr) << "no window: is there an X display?";
    gReceived.clear();
    platform::PostKeyDownToWindow(host.Handle(), VK_SPACE);
    EXPECT_TRUE(gReceived.empty()) << "posted, not sent: nothing arrives before the loop runs";
    ASSERT_TRUE(PumpMessagesUntil([] { return !gReceived.empty(); }, 5s));
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].wParam, static_cast<WPARAM>(VK_SPACE));
    EXPECT_EQ(gReceived[0].lParam, 0);
}

TEST(WindowsPostKey, AWindowThatIsGoneIsNoHarm) {
    HWND gone = nullptr;
    {
        HostWindow host;
        gone = host.Handle();
    }
    platform::PostKeyDownToWindow(gone, VK_SPACE);
    platform::PostKeyDownToWindow(nullptr, VK_SPACE);
    PumpMessagesFor(std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace cranzel::test
