#pragma once
// The checks every test against the test WebView2 environment ends with, once the
// editor is closed and what was still posted has run.

#include <gtest/gtest.h>

#include "fake_webview2.h"

namespace cranzel::test {

// Lets the environment drop its own references, then expects no handler object of
// `holder` (the side whose handlers the environment held: "host" or "module") still
// referenced and every call to have come on the UI thread.
inline void ExpectHandlersReleased(fake_webview2::Control& fake, const char* holder) {
    fake.DropOwnReferences();
    EXPECT_EQ(fake.HostObjectsHeld(), 0) << "handler objects of the " << holder << " still referenced";
    EXPECT_EQ(fake.CallsOffThread(), 0) << "calls made off the UI thread";
}

// The same, and no WebView2 object still referenced either.
inline void ExpectEverythingReleased(fake_webview2::Control& fake, const char* holder) {
    ExpectHandlersReleased(fake, holder);
    EXPECT_EQ(fake.LiveObjects(), 0) << "WebView2 objects still referenced after the editor closed";
}

}  // namespace cranzel::test
