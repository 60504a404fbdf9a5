// What a Windows host gives the editor: an HWND; nothing else is taken from it.

#include <gtest/gtest.h>

#include <cstring>

#include "vst3/vst3_host.h"

namespace cranzel::test {
namespace {

TEST(WindowsHost, TheEditorWindowIsAnHwnd) {
    EXPECT_STREQ(vst3::EditorWindowType(), "HWND");
    vst3::OfferHostContext(nullptr);
    vst3::OfferViewFrame(nullptr);
}

}  // namespace
}  // namespace cranzel::test
