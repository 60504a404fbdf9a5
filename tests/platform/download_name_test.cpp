// The name a kept download is saved under, on every platform: plain and visible, and
// on Windows also a name Windows creates as an ordinary file in the folder.

#include <gtest/gtest.h>

#include "webview/download_name.h"

namespace cranzel::test {
namespace {

TEST(DownloadNames, AreTheLastComponentOfEitherSeparatorAndNumberBeforeTheExtension) {
    // The last component is ".profile", and its leading dot is dropped so that the saved file is
    // not hidden.
    EXPECT_EQ(platform::PlainDownloadName("C:\\Users\\x\\Downloads\\..\\.profile"), "profile");
    EXPECT_EQ(platform::PlainDownloadName("a/b\\c.zip"), "c.zip");
    // Only the last extension counts: the number lands between "scope.tar" and ".gz". A name
    // without a dot gets it at the end.
    EXPECT_EQ(platform::NumberedDownloadName("scope.tar.gz", 2), "scope.tar (2).gz");
    EXPECT_EQ(platform::NumberedDownloadName("README", 1), "README (1)");
}

TEST(DownloadNames, OnWindowsRefusedCharactersTrailingDotsAndDeviceNamesAreMended) {
    struct Case {
        const char* suggested;
        const char* name;
    };
    for (const Case& c : {
             // The cases run from ordinary names through replaced characters and trailing dots to
             // device names, which get an underscore in front. A device name counts in either
             // case, with an extension or with a space before it, as "AUX .txt" shows. COM10, LPT,
             // CONSOLE.txt and "my CON.txt" only resemble one and must stay as they are, so the
             // match has to cover the whole part before the first dot.
             Case{"scope.png", "scope.png"},
             Case{"C:\\d\\.bashrc", "bashrc"},
             Case{"report.txt:hidden", "report.txt_hidden"},
             Case{"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g"},
             Case{"tab\there", "tab_here"},
             Case{"name. . ", "name"},
             Case{". .", "download"},
             Case{"CON", "_CON"},
             Case{"con.txt", "_con.txt"},
             Case{"Nul.tar.gz", "_Nul.tar.gz"},
             Case{"AUX .txt", "_AUX .txt"},
             Case{"prn", "_prn"},
             Case{"CONIN$", "_CONIN$"},
             Case{"conout$.log", "_conout$.log"},
             Case{"COM1", "_COM1"},
             Case{"com0.x", "_com0.x"},
             Case{"LPT9.doc", "_LPT9.doc"},
             Case{"COM\xC2\xB9.txt", "_COM\xC2\xB9.txt"},
             Case{"COM10", "COM10"},
             Case{"LPT", "LPT"},
             Case{"CONSOLE.txt", "CONSOLE.txt"},
             Case{"my CON.txt", "my CON.txt"},
             Case{"\xE6\x9D\xB1 preset.json", "\xE6\x9D\xB1 preset.json"},
         })
        EXPECT_EQ(platform::WindowsDownloadName(c.suggested), c.name) << c.suggested;
}

}  // namespace
}  // namespace cranzel::test
