// The built bundle in a host facing a hostile page and a hostile helper: messages far
// over the bound, deep nesting, lines without end and floods leave the host
// answering and its memory nearly where it was, and the page (or helper) is still
// heard afterwards; values and gestures from the page reach the host only as a host
// may trust them.

#include "e2e_fixture.h"
#include "webview/json_limits.h"
#include "linux_process_usage.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the host may cost while it is attacked: every answer comes within this time,
// and its resident memory grows by less than this. The time is a bound on stalling
// (unbounded input once held the host for seconds), not a speed goal, so it leaves
// room for a machine busy with other tests (an answer took 157 ms there) and a
// sanitizer build, where every instruction costs several times as much, gets it scaled.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 10;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerSlowdown = 5;
#else
constexpr int kSanitizerSlowdown = 1;
#endif
constexpr auto kLongestAnswer = 500ms * kSanitizerSlowdown;
constexpr long kMostGrowthKb = 64 * 1024;
// What the browser helper may grow by while a page floods it, and the helper with
// the browser's own processes: most of theirs is the page's own garbage (a page
// making the same strings without posting them grows its web process by some
// 300 MB), so that bound only catches a flood held somewhere on its way.
constexpr long kMostHelperGrowthKb = 64 * 1024;
constexpr long kMostHelperTreeGrowthKb = 1024 * 1024;

// The address sanitizer keeps freed blocks in quarantine; for a count of resident
// memory the host must give them back at once.
std::pair<std::string, std::string> NoQuarantine() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS", std::string(options ? options : "") + ":quarantine_size_mb=0"};
}

class HostileEndToEnd : public EditorEndToEnd {
protected:
    // A page folder holding `html` as its index.html.
    fs::path WritePage(const std::string& html) {
        const fs::path page = scratch / "hostile_page";
        fs::create_directories(page);
        std::ofstream(page / "index.html") << html;
        return page;
    }

    struct Watched {
        bool done = false;
        Clock::duration longestAnswer{};
        long growthKb = 0;
        std::vector<std::string> events;
    };

    // Asks the host for its handler's events again and again until `done` holds for
    // them, timing every answer and following the host's resident memory from `baseKb`.
    // `sample` runs after every answer.
    Watched WatchHost(long baseKb, const std::function<bool(const std::vector<std::string>&)>& done,
                      std::chrono::milliseconds timeout = 60s, const std::function<void()>& sample = {}) {
        Watched watched;
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            const auto asked = Clock::now();
            const CommandResult events = host->Command("events");
            watched.longestAnswer = std::max(watched.longestAnswer, Clock::now() - asked);
            watched.growthKb = std::max(watched.growthKb, ResidentKb(host->Pid()) - baseKb);
            if (sample) sample();
            watched.events = events.lines;
            if (!events.ok) break;
            if (done(events.lines)) {
                watched.done = true;
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        return watched;
    }

    // Opens the editor, waits until the page has heard from the plug-in, and returns the
    // host's resident memory then (-1 when that never happened).
    long OpenAndSettle() {
        if (!Open()) return -1;
        if (!WaitForTitle([](const std::string& title) { return title.rfind("ready", 0) == 0; })) return -1;
        return ResidentKb(host->Pid());  // the page attacks a second later
    }
};

bool EndsWithTheGesture(const std::vector<std::string>& events) {
    return std::find(events.begin(), events.end(), "event end 3") != events.end();
}

const std::vector<std::string> kTheGesture = {"event begin 3", "event perform 3 0.75", "event end 3"};

// A stand-in for the page script: plays `attack` once the plug-in has described its
// parameters, then the gesture on parameter 3.
std::string AttackingPage(const std::string& attack) {
    return "<title>loading</title><script>"
           "function SPVFD() {} function SCVFD() {} function SCMFD() {} function SMMFD() {}"
           "let played = false;"
           "function SAMFD(tag) {"
           " if (tag !== -1 || played) return; played = true; document.title = 'ready';"
           " setTimeout(() => {" +
           attack +
           "  IPlugSendMsg({msg: 'BPCFUI', paramIdx: 3});"
           "  IPlugSendMsg({msg: 'SPVFUI', paramIdx: 3, value: 0.75});"
           "  IPlugSendMsg({msg: 'EPCFUI', paramIdx: 3});"
           "  document.title = 'ready, attacked';"
           " }, 1000); }"
           "</script>";
}

TEST_F(HostileEndToEnd, AHugeNestedMessageAndAFloodFromThePageLeaveTheHostAnswering) {
    const fs::path bundle = CopyBundle(WritePage(AttackingPage(
        // The nested 60 MB message, through every way a page script has; a deep
        // structure small enough to pass the size bound; a flood.
        "const nested = '['.repeat(6e7);"
        "IPlugSendMsg(nested); window.chrome.webview.postMessage(nested);"
        "try { window.webkit.messageHandlers.cranzel.postMessage(nested); } catch (e) {}"
        "IPlugSendMsg(JSON.parse('['.repeat(5000) + ']'.repeat(5000)));"
        "for (let i = 0; i < 100000; ++i) IPlugSendMsg({msg: 'flood', i});")));
    ASSERT_TRUE(StartHost(bundle, {NoQuarantine()}));
    const long base = OpenAndSettle();
    ASSERT_GT(base, 0);
    const Watched watched = WatchHost(base, EndsWithTheGesture);
    ASSERT_TRUE(watched.done) << "the page's gesture never arrived";
    EXPECT_EQ(watched.events, kTheGesture);
    EXPECT_LT(watched.longestAnswer, kLongestAnswer)
        << std::chrono::duration_cast<std::chrono::milliseconds>(watched.longestAnswer).count() << " ms";
    EXPECT_LT(watched.growthKb, kMostGrowthKb);
}

// A page that posts the largest messages there are as fast as it can, for seconds:
// the plug-in reads far slower than that, so the helper must let go of what it cannot
// pass on rather than hold it (or give up on the plug-in and close the editor).
TEST_F(HostileEndToEnd, AFloodOfTheLargestMessagesLeavesTheEditorOpenAndItsMemoryBounded) {
    // The largest message: a string whose text with its quotes is the bound. What the
    // plug-in cannot take is dropped, the oldest first, so the gesture right after the
    // flood still arrives; then the page shows what the plug-in sends it.
    const std::string flood = "const largest = 'x'.repeat(" + std::to_string(kMaxPageMessageBytes - 2) +
                              ");"
                              "const until = Date.now() + 5000;"
                              "while (Date.now() < until) IPlugSendMsg(largest);"
                              "SPVFD = (index, value) => { document.title = 'value ' + index + ' ' + value; };";
    const fs::path bundle = CopyBundle(WritePage(AttackingPage(flood)));
    ASSERT_TRUE(StartHost(bundle, {NoQuarantine()}));
    const long base = OpenAndSettle();
    ASSERT_GT(base, 0);
    const std::vector<std::string> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 1u);
    const pid_t helper = PidOf(helpers[0]);
    const long helperBaseKb = ResidentKb(helper);
    const long treeBaseKb = TreeResidentKb(helper);
    long treePeakKb = treeBaseKb;
    long helperPeakKb = helperBaseKb;

    const Watched watched = WatchHost(base, EndsWithTheGesture, 60s, [&] {
        helperPeakKb = std::max(helperPeakKb, PeakResidentKb(helper));
        treePeakKb = std::max(treePeakKb, TreeResidentKb(helper));
    });
    ::testing::Test::RecordProperty("helperPeakGrowthKb", std::to_string(helperPeakKb - helperBaseKb));
    ::testing::Test::RecordProperty("helperTreePeakGrowthKb", std::to_string(treePeakKb - treeBaseKb));
    ::testing::Test::RecordProperty(
        "hostLongestAnswerMs",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(watched.longestAnswer).count()));
    ASSERT_TRUE(watched.done) << "the page's gesture never arrived";
    EXPECT_EQ(watched.events, kTheGesture);
    EXPECT_LT(watched.longestAnswer, kLongestAnswer)
        << std::chrono::duration_cast<std::chrono::milliseconds>(watched.longestAnswer).count() << " ms";
    EXPECT_LT(watched.growthKb, kMostGrowthKb);
    EXPECT_LT(helperPeakKb - helperBaseKb, kMostHelperGrowthKb) << "the helper held what it could not pass on";
    EXPECT_LT(treePeakKb - treeBaseKb, kMostHelperTreeGrowthKb) << "the browser's processes held the flood";

    // The same editor, still working both ways. The helper is known by its process id:
    // the rest of its line (its state among them) changes with the machine's load.
    const std::vector<std::string> helpersAfter = Helpers();
    ASSERT_EQ(helpersAfter.size(), 1u);
    EXPECT_EQ(PidOf(helpersAfter[0]), helper);
    ASSERT_TRUE(host->Command("set 2 0.5").ok);
    EXPECT_TRUE(WaitForTitle([](const std::string& title) { return title == "value 2 0.5"; })) << Title();
}

TEST_F(HostileEndToEnd, AHelperSendingLinesWithoutEndNestingAndFloodsLeavesTheHostAnswering) {
    const fs::path bundle = CopyBundle(WritePage("<title>page</title>"));
    // The helper replaced by a script that says it is ready on the editor's socket,
    // waits for the word to go (given once the host's memory before the attack is
    // known), then attacks over the socket, then speaks one gesture as a page would.
    const fs::path helper = bundle / "Contents" / "x86_64-linux" / "cranzel-webview";
    fs::remove(helper);
    const fs::path go = helper.parent_path() / "go";
    const fs::path gesture = scratch / "gesture.txt";
    std::ofstream(gesture) << R"({"kind":"message","json":"{\"msg\":\"BPCFUI\",\"paramIdx\":3}"})"
                              "\n"
                           << R"({"kind":"message","json":"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.75}"})"
                              "\n"
                           << R"({"kind":"message","json":"{\"msg\":\"EPCFUI\",\"paramIdx\":3}"})"
                              "\n";
    std::ofstream(helper.string() + ".sh") << "#!/bin/sh\n"
                                              "printf '{\"kind\":\"ready\"}\\n' >&3\n"
                                              "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.01; done\n"
                                              // 100 MB without a newline, ended at last
                                              "head -c 100000000 /dev/zero | tr '\\000' x >&3\n"
                                              "printf '\\n' >&3\n"
                                              // the nested 60 MB line
                                              "head -c 60000000 /dev/zero | tr '\\000' '[' >&3\n"
                                              // a nested page message inside the line bound
                                              "printf '\\n{\"kind\":\"message\",\"json\":\"' >&3\n"
                                              "head -c 400000 /dev/zero | tr '\\000' '[' >&3\n"
                                              "printf '\"}\\n' >&3\n"
                                              // a flood
                                              "yes '"
                                              R"({"kind":"message","json":"{\"msg\":\"flood\"}"})"
                                              "' | head -n 300000 >&3\n"
                                              "cat '" +
                                                  gesture.string() +
                                                  "' >&3\n"
                                                  "exec cat <&3 >/dev/null\n";
    // The stand-in takes the editor's socket from the control socket and runs the script on it.
    fs::copy_file(CRANZEL_EDITOR_SOCKET_TAKER, helper);
    fs::permissions(helper, fs::perms::owner_all);
    ASSERT_TRUE(StartHost(bundle, {NoQuarantine()}));
    ASSERT_TRUE(Open());
    const long base = ResidentKb(host->Pid());
    std::ofstream{go};
    const Watched watched = WatchHost(base, EndsWithTheGesture);
    ASSERT_TRUE(watched.done) << "the helper's gesture never arrived";
    EXPECT_EQ(watched.events, kTheGesture);
    EXPECT_LT(watched.longestAnswer, kLongestAnswer)
        << std::chrono::duration_cast<std::chrono::milliseconds>(watched.longestAnswer).count() << " ms";
    EXPECT_LT(watched.growthKb, kMostGrowthKb);
    EXPECT_TRUE(Close());
}

// A host records what it is given as automation: values stay in [0, 1], a gesture
// ends only once it has begun, and closing the editor ends what the page left open.
TEST_F(HostileEndToEnd, ThePageGivesTheHostOnlyNormalizedValuesAndPairedGestures) {
    const fs::path bundle = CopyBundle(WritePage(
        AttackingPage("IPlugSendMsg({msg: 'BPCFUI', paramIdx: 0});"
                      "IPlugSendMsg({msg: 'SPVFUI', paramIdx: 0, value: 5});"
                      "IPlugSendMsg({msg: 'SPVFUI', paramIdx: 1, value: -1e308});"
                      "IPlugSendMsg({msg: 'SPVFUI', paramIdx: 2, value: Infinity});"  // null in JSON: read as nothing
                      "IPlugSendMsg({msg: 'EPCFUI', paramIdx: 2});"                   // never begun
                      "IPlugSendMsg({msg: 'EPCFUI', paramIdx: 0});"
                      "IPlugSendMsg({msg: 'EPCFUI', paramIdx: 0});"  // ended already
                      "IPlugSendMsg({msg: 'BPCFUI', paramIdx: 4});"
                      "IPlugSendMsg({msg: 'BPCFUI', paramIdx: 4});"                   // begun already
                      "IPlugSendMsg({msg: 'SPVFUI', paramIdx: 4, value: 0.25});")));  // and left open
    ASSERT_TRUE(StartHost(bundle));
    ASSERT_GT(OpenAndSettle(), 0);
    const Watched watched = WatchHost(0, EndsWithTheGesture);
    ASSERT_TRUE(watched.done);
    EXPECT_EQ(watched.events, (std::vector<std::string>{"event begin 0", "event perform 0 1", "event perform 1 0",
                                                        "event end 0", "event begin 4", "event perform 4 0.25",
                                                        "event begin 3", "event perform 3 0.75", "event end 3"}));
    EXPECT_EQ(host->Command("get 0").lines, std::vector<std::string>{"value 0 1"});
    EXPECT_EQ(host->Command("get 1").lines, std::vector<std::string>{"value 1 0"});

    ASSERT_TRUE(host->Command("clear").ok);
    ASSERT_TRUE(Close());
    EXPECT_EQ(host->Command("events").lines, std::vector<std::string>{"event end 4"});
}

}  // namespace
}  // namespace cranzel::test
