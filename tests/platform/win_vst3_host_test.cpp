// What a Windows host gives the editor: an HWND; nothing else is taken from it.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/vst3_host.h"

namespace cranzel::test {
namespace {

TEST(WindowsHost, TheEditorWindowIsAnHwnd) {
    EXPECT_STREQ(platform::EditorWindowType(), "HWND");
    platform::OfferHostContext(nullptr);
    platform::OfferViewFrame(nullptr);
}

}  // namespace
}  // namespace cranzel::test
