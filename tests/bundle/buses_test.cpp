// The buses a host scans after initialize: one stereo main input, one stereo main
// output, no event buses, and the answers to indexes and media types that name none.

#include <gtest/gtest.h>

#include <string>

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "bundle_test.h"
#include "host_text.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// Asks the component for bus counts, descriptions and activation, and the processor for speaker
// arrangements, on one initialized instance that has not been started. The two interfaces must
// tell the same story: two channels from one, kStereo from the other, and the same refusal for an
// index that names no bus.
class Buses : public InstanceTest {
protected:
    Vst::IComponent& Component() { return instance_->Component(); }
};

TEST_F(Buses, OneStereoMainBusEachWayAndNoEventBuses) {
    EXPECT_EQ(Component().getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(Component().getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(Component().getBusCount(Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ(Component().getBusCount(Vst::kEvent, Vst::kOutput), 0);
    // Asking for a count with an unknown media type gives zero, not an error; asking for a bus of
    // that type is what gets kInvalidArgument.
    EXPECT_EQ(Component().getBusCount(2, Vst::kInput), 0) << "a media type that does not exist";
}

TEST_F(Buses, DescribeThemselves) {
    struct Expected {
        Vst::BusDirection direction;
        const char* name;
    };
    for (const Expected& expected : {Expected{Vst::kInput, "Input"}, Expected{Vst::kOutput, "Output"}}) {
        SCOPED_TRACE(expected.name);
        // Starts zeroed, so a channel count, name or flag that the effect does not fill in fails
        // the checks below.
        Vst::BusInfo info{};
        ASSERT_EQ(Component().getBusInfo(Vst::kAudio, expected.direction, 0, info), kResultOk);
        EXPECT_EQ(info.mediaType, Vst::kAudio);
        EXPECT_EQ(info.direction, expected.direction);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(Narrow(info.name), expected.name);
        EXPECT_EQ(info.busType, Vst::kMain);
        // Compared as a whole value, so any flag besides kDefaultActive fails too.
        EXPECT_EQ(info.flags, static_cast<uint32>(Vst::BusInfo::kDefaultActive));

        Vst::SpeakerArrangement arrangement = 0;
        EXPECT_EQ(instance_->Processor().getBusArrangement(expected.direction, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo);
    }
}

TEST_F(Buses, IndexesAndTypesThatNameNoBusAreInvalid) {
    struct Case {
        const char* what;
        Vst::MediaType media;
        Vst::BusDirection direction;
        int32 index;
    };
    // With one audio bus each way, index 1 is the first past the end, and -1 catches a check that
    // tests only the upper bound. Event index 0 is invalid because there are no event buses, and
    // direction 2 is one past kOutput.
    const Case cases[] = {
        {"audio input 1", Vst::kAudio, Vst::kInput, 1},
        {"audio output 1", Vst::kAudio, Vst::kOutput, 1},
        {"audio input -1", Vst::kAudio, Vst::kInput, -1},
        {"event input 0", Vst::kEvent, Vst::kInput, 0},
        {"event output 0", Vst::kEvent, Vst::kOutput, 0},
        {"media type 2", 2, Vst::kInput, 0},
        {"direction 2", Vst::kAudio, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vst::BusInfo info{};
        EXPECT_EQ(Component().getBusInfo(c.media, c.direction, c.index, info), kInvalidArgument);
        // Activation must apply the same checks as the description, for the same media type,
        // direction and index.
        EXPECT_EQ(Component().activateBus(c.media, c.direction, c.index, true), kInvalidArgument);
    }
    Vst::SpeakerArrangement arrangement = 0;
    EXPECT_EQ(instance_->Processor().getBusArrangement(Vst::kInput, 1, arrangement), kInvalidArgument);
    EXPECT_EQ(instance_->Processor().getBusArrangement(Vst::kOutput, -1, arrangement), kInvalidArgument);
}

TEST_F(Buses, ActivateAndDeactivate) {
    for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput}) {
        // The order is off, on, on: the second activation finds the bus already active and must
        // succeed all the same, and the bus is left active.
        EXPECT_EQ(Component().activateBus(Vst::kAudio, direction, 0, false), kResultOk);
        EXPECT_EQ(Component().activateBus(Vst::kAudio, direction, 0, true), kResultOk);
        EXPECT_EQ(Component().activateBus(Vst::kAudio, direction, 0, true), kResultOk) << "again";
    }
}

TEST_F(Buses, NoRoutingAndNoIoModes) {
    Vst::RoutingInfo in{}, out{};
    // kNotImplemented tells the host that the call is not supported, as opposed to
    // kInvalidArgument, which would blame what it passed.
    EXPECT_EQ(Component().getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(Component().setIoMode(Vst::kAdvanced), kNotImplemented);
}

}  // namespace
}  // namespace cranzel::test
