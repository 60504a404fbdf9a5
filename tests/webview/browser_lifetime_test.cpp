// The browser's lifetime in a host: opening, embedding, closing, reopening, a helper
// that dies or never starts, and what the host process keeps (descriptors, children,
// libraries) afterwards.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "browser_fixture.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;
using BrowserLifetime = BrowserTest;

TEST_F(BrowserLifetime, OpenReturnsTheParentAtOnceAndReadyFollows) {
    EXPECT_EQ(view->OpenBrowser(parent->Handle()), parent->Handle());
    EXPECT_EQ(view->Count("ready"), 0);
    EXPECT_FALSE(view->Browser().BrowserExists());
    ASSERT_TRUE(WaitFor([&] { return view->Count("ready") == 1; }));
    EXPECT_TRUE(view->Browser().BrowserExists());
    EXPECT_EQ(view->Browser().ParentWindow(), parent->Handle());
}

}  // namespace
}  // namespace cranzel::test
