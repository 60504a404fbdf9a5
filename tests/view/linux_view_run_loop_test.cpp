// The run loop a Linux host's frame offers reaches the platform before the editor
// opens in the view.

#include <gtest/gtest.h>

#include "linux_event_loop.h"
#include "platform/linux_run_loop.h"
#include "view_fixtures.h"

namespace cranzel::test {
namespace {
using Steinberg::kResultOk;
using Steinberg::kResultTrue;

TEST(ViewLifetime, TheFramesRunLoopIsOfferedBeforeTheEditorOpens) {
    platform::EventLoop loop;
    {
        auto plug = EditorRecordingCranzel::Make();  // its idle timer waits for a run loop
        ASSERT_EQ(platform::HostRunLoop().get(), nullptr);
        Steinberg::IPtr<Steinberg::Linux::IRunLoop> loopAtOpen;
        plug->onOpen = [&] { loopAtOpen = platform::HostRunLoop(); };
        auto frame = host::MakeHostObject<RecordingFrame>(&loop);
        auto view = MakeView(*plug);
        view->setFrame(frame);
        int window = 0;
        EXPECT_EQ(view->attached(&window, Steinberg::kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ(loopAtOpen.get(), &loop);
        loopAtOpen = nullptr;
        ASSERT_EQ(plug->openedIn.size(), 1u);
        EXPECT_EQ(plug->openedIn[0], &window);
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(plug->closes, 1);
        view->setFrame(nullptr);
    }
    // The last timer went with the plug-in, and the loop's reference with it.
    EXPECT_EQ(platform::HostRunLoop().get(), nullptr);
    EXPECT_EQ(loop.ReferenceCount(), 0u);
}

}  // namespace
}  // namespace cranzel::test
