// The editor as an LV2 UI in jalv (the GTK 3 host), under an X server of the test's
// own and an audio server of its own (JACK on its dummy driver), with a tone on the
// plug-in's inputs: the page paints inside jalv's window, its scope and meter follow
// the DSP through instance access, and a control turned with the pointer on the page
// reaches the plug-in's port (the audio it renders changes).

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "background_process.h"
#include "child_process.h"
#include "file_text.h"
#include "linux_process_usage.h"
#include "lilv_host.h"
#include "scratch_folder.h"
#include "page_geometry.h"
#include "private_display.h"
#include "screen_image.h"
#include "sound_file.h"
#include "toolkit_complaints.h"
#include "x_observer.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kJackClient = "cranzel_ui";
// `name` looked up on PATH, as a shell finds it; the name itself when it is not there.
std::string ProgramPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return name;
}

double Rms(const Sound& sound) {
    double sum = 0.0;
    for (const float s : sound.samples) sum += static_cast<double>(s) * s;
    return sound.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(sound.samples.size()));
}

class JalvUi : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef CRANZEL_SANITIZED_MODULE
        GTEST_SKIP() << "jalv cannot load a sanitized module; this runs in the release flavour";
#endif
        ASSERT_TRUE(scratch_.Valid());
        ASSERT_TRUE(display_.Valid()) << "no Xvfb";
        server_ = "cranzel-lv2-ui-" + std::to_string(getpid());
        jackEnv_ = {"JACK_DEFAULT_SERVER=" + server_, "JACK_NO_START_SERVER=1", "JACK_NO_AUDIO_RESERVATION=1"};
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const auto* process : {jackd_.get(), tone_.get(), jalv_.get()})
                if (process) std::fprintf(stderr, "---\n%s\n", process->Log().c_str());
        }
        jalv_.reset();
        tone_.reset();
        jackd_.reset();
        if (HasFailure()) scratch_.Keep();  // the logs and images stay for a look
    }

    ChildResult Jack(std::vector<std::string> arguments) const {
        arguments[0] = ProgramPath(arguments[0]);
        return RunChild(arguments, folder_, jackEnv_);
    }

    // The plug-in's output for about `seconds`, as JACK's recorder writes it.
    std::optional<Sound> Record(const std::string& name, int seconds) const {
        const auto path = folder_ / name;
        const ChildResult recorded = Jack({"jack_rec", "-f", path.string(), "-d", std::to_string(seconds),
                                           std::string(kJackClient) + ":out_l", std::string(kJackClient) + ":out_r"});
        if (!recorded.exited || recorded.exitCode != 0) return std::nullopt;
        return ReadSound(path);
    }

    ScratchFolder scratch_{"cranzel-jalv-test"};
    const std::filesystem::path folder_ = scratch_.Path();
    PrivateDisplay display_{1280, 800};
    std::string server_;
    std::vector<std::string> jackEnv_;
    std::unique_ptr<BackgroundProcess> jackd_, tone_, jalv_;
};

TEST_F(JalvUi, PagePaintsAndAPageValueReachesThePort) {
    jackd_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"jackd", "-n", server_, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"},
        jackEnv_, folder_ / "jackd.log");
    ASSERT_TRUE(jackd_->Started());
    const ChildResult waited = Jack({"jack_wait", "-s", server_, "-w", "-t", "20"});
    ASSERT_TRUE(waited.exited && waited.exitCode == 0) << waited.out << waited.err << jackd_->Log();
    tone_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{"jack_simple_client"}, jackEnv_,
                                                folder_ / "tone.log");
    std::vector<std::string> hostEnv = jackEnv_;
    hostEnv.push_back("DISPLAY=" + display_.Name());
    hostEnv.push_back("LV2_PATH=" + TestLv2Path());
    jalv_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"jalv.gtk3", "--jack-name", kJackClient, "-x", kCranzelLv2Uri}, hostEnv,
        folder_ / "jalv.log");
    ASSERT_TRUE(jalv_->Started());

    XObserver x(display_.Name());
    ASSERT_TRUE(x.Valid());
    Display* display = XOpenDisplay(display_.Name().c_str());
    ASSERT_TRUE(display);
    // The browser window: named after the page's title, inside the UI's window inside jalv's.
    Window browser = 0;
    ASSERT_TRUE(x.WaitFor(
        [&] {
            int depth = 0;
            browser = FindDeepest(display, DefaultRootWindow(display), "CRANZEL", 0, depth);
            return browser != 0 && depth >= 4;
        },
        60s))
        << "no page inside jalv\n"
        << jalv_->Log();
    XCloseDisplay(display);

    // A tone into the plug-in.
    ASSERT_TRUE(x.WaitFor([&] {
        return Jack({"jack_connect", "jack_simple_client:output1", std::string(kJackClient) + ":in_l"}).exitCode == 0 &&
               Jack({"jack_connect", "jack_simple_client:output2", std::string(kJackClient) + ":in_r"}).exitCode == 0;
    })) << tone_->Log();

    // The page painted its controls (Gate Rate at 0 lights nothing), and the scope drew
    // the tone it reads from the DSP.
    const auto litIn = [](const ScreenImage& image, int column) { return image.Count(Lit, RingBand(column)); };
    ScreenImage loaded;
    ASSERT_TRUE(x.WaitFor([&] {
        loaded = x.Capture(browser);
        return !loaded.Empty() && litIn(loaded, 0) > 500 && litIn(loaded, 4) > 500 && loaded.Count(Lit, kScope) > 200;
    })) << "the page did not paint its controls and scope";
    loaded.SavePng(folder_ / "loaded.png");
    EXPECT_LT(litIn(loaded, 2), 50);

    const auto before = Record("before.wav", 1);
    ASSERT_TRUE(before);
    const double loud = Rms(*before);
    ASSERT_GT(loud, 0.01) << "the tone does not come through";

    // Volume down with the pointer: from the knob's centre, a long drag downwards.
    ASSERT_TRUE(x.HasXTest());
    const PixelRect ring = loaded.Bounds(Lit, RingBand(4));
    ASSERT_GT(ring.width, 80) << "no Volume knob";
    const int cx = ring.x + ring.width / 2;
    const int cy = ring.y + ring.width / 2;
    ASSERT_GT(LitWithin(loaded, cx, cy, ring.width / 2 + 2), 500);
    for (int i = 0; i < 3; ++i) x.Drag(browser, cx, cy, cx, cy + 200, 20);
    ScreenImage turned;
    const bool turnedDown = x.WaitFor([&] {
        turned = x.Capture(browser);
        return !turned.Empty() && LitWithin(turned, cx, cy, ring.width / 2 + 2) < 50;
    });
    turned.SavePng(folder_ / "turned.png");
    ASSERT_TRUE(turnedDown) << "the page did not turn Volume down";

    std::this_thread::sleep_for(300ms);  // the host's ring to the plug-in, and the gain's glide
    const auto after = Record("after.wav", 1);
    ASSERT_TRUE(after);
    EXPECT_LT(Rms(*after), loud * 0.05) << "Volume set on the page did not reach the plug-in's port";
    EXPECT_TRUE(jalv_->Running()) << jalv_->Log();

    // jalv ends its UI as it quits (asked to, as its window's close button asks it), in
    // its own order; the helper, which writes into jalv's output, says nothing of it.
    const std::vector<ListedProcess> helpers = ChildrenNamed(jalv_->Pid(), "cranzel-webview");
    EXPECT_EQ(helpers.size(), 1u);
    const std::filesystem::path log = folder_ / "jalv.log";
    jalv_.reset();
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    for (const ListedProcess& helper : helpers)
        while (!ProcessEnded(helper.pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    std::vector<std::string> fromHelper;
    for (const std::string& line : ToolkitComplaints(ReadFile(log)))
        if (line.find("cranzel-webview") != std::string::npos || line.find("WebKit") != std::string::npos)
            fromHelper.push_back(line);
    EXPECT_EQ(fromHelper, std::vector<std::string>{});
}

}  // namespace
}  // namespace cranzel::test
