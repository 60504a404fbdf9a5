// The external UI's window title: the plug-in's name, and the instance's as the host
// names it, made fit for a title bar.

#include <gtest/gtest.h>

#include <string>

#include "lv2/external_editor_ui.h"

namespace cranzel {
namespace {

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(ExternalUiTitle, NamesThePlugInAndTheInstance) {
    struct Case {
        const char* what;
        const char* instance;
        std::string title;
    };
    const std::string longName = "x" + Repeated("\xC3\xA9", 150);  // 301 bytes
    const Case cases[] = {
        {"no host feature", nullptr, "CRANZEL"},
        {"no name", "", "CRANZEL"},
        {"blanks only", " \t\n", "CRANZEL"},
        {"a track's name", "Track 1", "CRANZEL - Track 1"},
        {"a name that names the plug-in", "Cranzel (Track 2)", "Cranzel (Track 2)"},
        {"control characters", "Bus\n1\x7F", "CRANZEL - Bus 1 "},
        {"beyond ASCII", "Pista \xC3\xB1", "CRANZEL - Pista \xC3\xB1"},
        // Cut at 200 bytes, back to where the character that byte belongs to begins.
        {"too long", longName.c_str(), "CRANZEL - x" + Repeated("\xC3\xA9", 99)},
    };
    for (const Case& c : cases) EXPECT_EQ(Lv2ExternalEditorUi::Title("CRANZEL", c.instance), c.title) << c.what;
}

}  // namespace
}  // namespace cranzel
