// Several instances in one host process, as a DAW runs them: each instance's editor
// shows in its own window with its own page, which hears only its own instance and
// speaks only to it, and closing one editor leaves the others working.

#include "e2e_fixture.h"

namespace cranzel::test {
namespace {

class SeveralInstances : public EditorEndToEnd {
protected:
    SeveralInstances() { screenWidth = 2048; }

    std::vector<std::string> Lines(const std::string& command) { return host->Command(command).lines; }
};

TEST_F(SeveralInstances, EachEditorSpeaksOnlyWithItsOwnInstance) {
    ASSERT_TRUE(StartHost(ProbeBundle(), {}, {"--instances", "2"}));
    ASSERT_EQ(host->Windows().size(), 2u);
    EXPECT_EQ(host->Windows()[0], host->Window());
    EXPECT_NE(host->Windows()[0], host->Windows()[1]);
    ASSERT_TRUE(host->Command("@2 set 0 0.125").ok) << "set before the editor opens";
    ASSERT_TRUE(OpenAndLoad(1));
    ASSERT_TRUE(OpenAndLoad(2));

    // Each page played its part once, and each instance heard one gesture: its own.
    const std::vector<std::string> gesture{"event begin 3", "event perform 3 0.80000000000000004", "event end 3"};
    EXPECT_EQ(Lines("@1 events"), gesture);
    EXPECT_EQ(Lines("@2 events"), gesture);
    EXPECT_EQ(Lines("events"), gesture) << "a command without an instance goes to the first";
    EXPECT_EQ(ProbeStateIn(HostWindowOf(1))["values"]["0"], 0.5);
    EXPECT_EQ(ProbeStateIn(HostWindowOf(2))["values"]["0"], 0.125);

    // A value the host sets on one instance reaches its page only.
    ASSERT_TRUE(host->Command("@2 set 2 0.25").ok);
    const nlohmann::json second =
        WaitForProbeIn(HostWindowOf(2), [](const nlohmann::json& s) { return s["values"]["2"] == 0.25; });
    EXPECT_EQ(second["values"]["2"], 0.25) << second.dump();
    EXPECT_EQ(ProbeStateIn(HostWindowOf(1))["values"]["2"], 0.0);
    EXPECT_EQ(Lines("@1 get 2"), std::vector<std::string>{"value 2 0"});
}

TEST_F(SeveralInstances, ClosingOneEditorLeavesTheOtherWorking) {
    ASSERT_TRUE(StartHost(ProbeBundle(), {}, {"--instances", "2"}));
    ASSERT_TRUE(OpenAndLoad(1));
    ASSERT_TRUE(OpenAndLoad(2));
    ASSERT_EQ(Helpers().size(), 1u);

    ASSERT_TRUE(host->Command("@1 close").ok);
    ASSERT_TRUE(x->WaitFor([&] { return x->Children(static_cast<Window>(HostWindowOf(1))).empty(); }))
        << "the first editor's browser is gone from its window";
    ASSERT_TRUE(host->Command("@2 set 1 0.75").ok);
    const nlohmann::json second =
        WaitForProbeIn(HostWindowOf(2), [](const nlohmann::json& s) { return s["values"]["1"] == 0.75; });
    EXPECT_EQ(second["values"]["1"], 0.75) << "the second editor still hears its instance: " << second.dump();

    ASSERT_TRUE(OpenAndLoad(1)) << "the first editor opens again";
    EXPECT_EQ(ProbeStateIn(HostWindowOf(1))["values"]["1"], 0.5);
}

TEST_F(SeveralInstances, CommandsForAnInstanceThatIsNotThereFail) {
    ASSERT_TRUE(StartHost(ProbeBundle(), {}, {"--instances", "2"}));
    for (const char* command : {"@0 ping", "@3 open", "@x open", "@-1 get 0"}) {
        const CommandResult result = host->Command(command);
        EXPECT_FALSE(result.ok) << command;
        EXPECT_NE(result.last.find("no such instance"), std::string::npos) << result.last;
    }
    EXPECT_TRUE(host->Command("@2 ping").ok);
}

}  // namespace
}  // namespace cranzel::test
