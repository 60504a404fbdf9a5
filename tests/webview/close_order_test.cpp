// Either side may end an editor first. A host closing a session destroys its
// windows with the editors still in them, and only then ends the editors; an LV2 UI's
// cleanup closes the browser and destroys the window it lives in at once, before the
// helper has let go of it. In every order, with one browser or three sharing the
// helper, and with pages that draw every frame, the helper (and the engine's
// processes beside it) write nothing into the host's standard error: not one
// warning or critical of the toolkit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "standard_error_capture.h"
#include "toolkit_complaints.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

// How long opening the editors may take: now and then the engine never starts to load
// a fresh view, and the watchdog ends its process after 10 s for the page to come back;
// with the sanitized helper on a loaded machine every step takes longer.
constexpr std::chrono::milliseconds kOpening = 60s;

// One editor of the host: its window and the browser's owner.
struct Editor {
    std::unique_ptr<X11ParentWindow> window = std::make_unique<X11ParentWindow>(480, 320);
    std::unique_ptr<RecordingWebView> view = std::make_unique<RecordingWebView>();
};

enum class First { kWindow, kWindowThenWait, kEditor, kEditorThenWait };

struct Ending {
    const char* what;
    First first;
};

class CloseOrder : public BrowserTest {
protected:
    // A page that draws a new picture every frame, as the editor's scope does.
    void WriteDrawingPage() {
        WriteFile(
            "index.html",
            "<!doctype html><html><body style='margin:0'><canvas id='c' width='480' height='320'></canvas>"
            "<script>const g = document.getElementById('c').getContext('2d'); let frame = 0;"
            "function draw() { g.fillStyle = 'hsl(' + (frame * 7 % 360) + ',80%,50%)'; g.fillRect(0, 0, 480, 320);"
            " if (++frame === 3) IPlugSendMsg({msg: 'drawing'}); requestAnimationFrame(draw); }"
            "requestAnimationFrame(draw);</script></body></html>");
    }

    // `count` editors open on the drawing page, each drawing.
    bool OpenEditors(std::vector<Editor>& editors, int count) {
        editors.resize(static_cast<std::size_t>(count));
        for (Editor& editor : editors) {
            if (!editor.window->Valid()) return false;
            editor.view->Browser().SetHelperPath(CRANZEL_WEBVIEW_HELPER);
            editor.view->OpenBrowser(editor.window->Handle());
        }
        for (Editor& editor : editors) {
            if (!WaitFor([&] { return editor.view->Count("ready") == 1; }, kOpening)) return false;
            editor.view->NavigateToFile((folder / "index.html").string());
        }
        return WaitFor(
            [&] {
                for (const Editor& editor : editors)
                    if (editor.view->Texts("message").empty()) return false;
                return true;
            },
            kOpening);
    }

    // Ends every editor of `editors` in the order `first` says.
    bool End(std::vector<Editor>& editors, First first) {
        const bool windowFirst = first == First::kWindow || first == First::kWindowThenWait;
        const bool wait = first == First::kWindowThenWait || first == First::kEditorThenWait;
        for (Editor& editor : editors) windowFirst ? editor.window.reset() : editor.view->CloseBrowser();
        // Window first: the helper lets go of each editor, and the plug-in sees it.
        // Editor first: the helper takes its window out of each editor's.
        const auto letGo = [&] {
            for (const Editor& editor : editors)
                if (windowFirst ? editor.view->Browser().BrowserExists() : !editor.window->Children().empty())
                    return false;
            return true;
        };
        if (wait && !WaitFor(letGo)) return false;
        for (Editor& editor : editors) windowFirst ? editor.view->CloseBrowser() : editor.window.reset();
        editors.clear();
        return true;
    }
};

TEST_F(CloseOrder, WhicheverSideEndsFirstTheHelperSaysNothing) {
    StandardErrorCapture capture(scratch / "stderr.txt");
    ASSERT_TRUE(capture.Valid());
    WriteDrawingPage();
    const std::vector<Ending> endings = {
        {"window destroyed, then the browser closed at once", First::kWindow},
        {"window destroyed, the browser closed once the helper let go", First::kWindowThenWait},
        {"browser closed, then the window destroyed at once", First::kEditor},
        {"browser closed, the window destroyed once the helper let go", First::kEditorThenWait},
    };
    for (const int count : {1, 3}) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::to_string(count) + " editors, " + ending.what);
            const std::size_t before = capture.Text().size();
            std::vector<Editor> editors;
            ASSERT_TRUE(OpenEditors(editors, count));
            ASSERT_TRUE(End(editors, ending.first));
            // Each helper ends with its last browser here: all it had to say is written.
            ASSERT_TRUE(WaitForHelpersReaped());
            EXPECT_EQ(ToolkitComplaints(capture.Text().substr(before)), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace cranzel::test
