// The buses the plug-in declares from its channel configurations, and the layouts
// it accepts from the host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_application.h"
#include "host_fixtures.h"
#include "pluginterfaces/base/ustring.h"
#include "test_plug.h"
#include "vst3/speaker_arrangement.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

struct ExpectedBus {
    Vst::MediaType media;
    Vst::BusDirection direction;
    std::string name;
    int channels;
    Vst::BusType type;
    Steinberg::uint32 flags;
};

// Reads the declared buses back as a host would. The order is audio inputs, audio outputs, event
// inputs, event outputs, and the expected lists below must follow it because the vectors are
// compared element by element.
std::vector<ExpectedBus> DeclaredBuses(TestPlug& plug) {
    std::vector<ExpectedBus> buses;
    for (Vst::MediaType media : {Vst::kAudio, Vst::kEvent}) {
        for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput}) {
            for (int i = 0; i < plug.getBusCount(media, direction); ++i) {
                Vst::BusInfo info{};
                // EXPECT rather than ASSERT, since ASSERT can only be used in a function that
                // returns void.
                EXPECT_EQ(plug.getBusInfo(media, direction, i, info), kResultOk);
                // The host-side name is UTF-16; it is narrowed here so that the tables can use
                // plain literals.
                buses.push_back({info.mediaType, info.direction, Steinberg::String(info.name).text8(),
                                 info.channelCount, info.busType, info.flags});
            }
        }
    }
    return buses;
}

// Lets EXPECT_EQ compare whole vectors of buses; each field counts, including the flags.
bool operator==(const ExpectedBus& a, const ExpectedBus& b) {
    return a.media == b.media && a.direction == b.direction && a.name == b.name && a.channels == b.channels &&
           a.type == b.type && a.flags == b.flags;
}

// GoogleTest calls this to print a bus when a comparison fails, instead of dumping its bytes.
void PrintTo(const ExpectedBus& bus, std::ostream* os) {
    *os << (bus.media == Vst::kAudio ? "audio " : "event ") << (bus.direction == Vst::kInput ? "in " : "out ") << '"'
        << bus.name << "\" " << bus.channels << "ch type " << bus.type << " flags " << bus.flags;
}

constexpr auto kMain = Vst::kMain;
constexpr auto kAux = Vst::kAux;
constexpr Steinberg::uint32 kActive = Vst::BusInfo::kDefaultActive;

// One plug-in description and the buses it should declare. In `channelIo` a dash separates inputs
// from outputs, a dot separates buses and a space separates configurations: "2.2-2" is two stereo
// inputs and one stereo output.
struct BusCase {
    const char* channelIo;
    int effectKind;
    bool midiIn;
    bool midiOut;
    std::vector<ExpectedBus> buses;
};

// Each case builds a fresh plug-in, since the buses follow from its spec. The names depend on the
// number of buses: a lone input is "Input", two are "Main" and "Aux", while several outputs are
// numbered from 0.
TEST(Buses, DeclaredFromTheConfigurationsWithTheMostBuses) {
    const BusCase cases[] = {
        {"2-2",
         0,
         false,
         false,
         {{Vst::kAudio, Vst::kInput, "Input", 2, kMain, kActive},
          {Vst::kAudio, Vst::kOutput, "Output", 2, kMain, kActive}}},
        // A side chain: "Main" and "Aux", only the first active by default.
        {"2.2-2",
         0,
         false,
         false,
         {{Vst::kAudio, Vst::kInput, "Main", 2, kMain, kActive},
          {Vst::kAudio, Vst::kInput, "Aux", 2, kAux, 0},
          {Vst::kAudio, Vst::kOutput, "Output", 2, kMain, kActive}}},
        // Equal bus counts: the later configuration gives the layout.
        {"1-1 2-2",
         0,
         false,
         false,
         {{Vst::kAudio, Vst::kInput, "Input", 2, kMain, kActive},
          {Vst::kAudio, Vst::kOutput, "Output", 2, kMain, kActive}}},
        {"2-2.1.1",
         0,
         false,
         false,
         {{Vst::kAudio, Vst::kInput, "Input", 2, kMain, kActive},
          {Vst::kAudio, Vst::kOutput, "Output 0", 2, kMain, kActive},
          {Vst::kAudio, Vst::kOutput, "Output 1", 1, kAux, 0},
          {Vst::kAudio, Vst::kOutput, "Output 2", 1, kAux, 0}}},
        // A MIDI effect without audio still sits on an (empty) output.
        {"0-0",
         2,
         true,
         true,
         {{Vst::kAudio, Vst::kOutput, "Dummy Output", 0, kMain, 0},
          {Vst::kEvent, Vst::kInput, "MIDI Input", 1, kMain, kActive},
          {Vst::kEvent, Vst::kOutput, "MIDI Output", 1, kMain, kActive}}},
        {"2-2",
         0,
         true,
         false,
         {{Vst::kAudio, Vst::kInput, "Input", 2, kMain, kActive},
          {Vst::kAudio, Vst::kOutput, "Output", 2, kMain, kActive},
          {Vst::kEvent, Vst::kInput, "MIDI Input", 1, kMain, kActive}}},
        // A wildcard bus has no fixed layout.
        {"*-2",
         0,
         false,
         false,
         {{Vst::kAudio, Vst::kInput, "Input", 0, kMain, kActive},
          {Vst::kAudio, Vst::kOutput, "Output", 2, kMain, kActive}}},
    };
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.channelIo);
        TestPlugSpec spec;
        spec.channelIo = c.channelIo;
        spec.effectKind = c.effectKind;
        spec.acceptsMidi = c.midiIn;
        spec.emitsMidi = c.midiOut;
        auto plug = TestPlug::Make(spec);
        // The buses are read only after initialize; a failure there ends the test, as the
        // comparison would say nothing.
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
        EXPECT_EQ(DeclaredBuses(*plug), c.buses);
    }
}

// The default plug-in has one output bus, so index 0 answers and index 1 is the first one out of
// range. Both calls must report that as an invalid argument.
TEST(Buses, ArrangementAndActivationAnswerForExistingBusesOnly) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    // Starts at 0, so the stereo value checked below can only have come from the call.
    Vst::SpeakerArrangement arrangement = 0;
    EXPECT_EQ(plug->getBusArrangement(Vst::kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo);
    EXPECT_EQ(plug->getBusArrangement(Vst::kOutput, 1, arrangement), Steinberg::kInvalidArgument);
    EXPECT_EQ(plug->activateBus(Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    EXPECT_EQ(plug->activateBus(Vst::kAudio, Vst::kOutput, 1, true), Steinberg::kInvalidArgument);
}

// Checks the table in both directions. Counts without a layout, among them 0, negative ones and
// those just beside 10 and 16, must give 0, the empty arrangement.
TEST(SpeakerArrangements, OneLayoutPerSupportedChannelCount) {
    const std::pair<int, Vst::SpeakerArrangement> cases[] = {
        {1, Vst::SpeakerArr::kMono},
        {2, Vst::SpeakerArr::kStereo},
        {3, Vst::SpeakerArr::k30Cine},
        {4, Vst::SpeakerArr::kAmbi1stOrderACN},
        {5, Vst::SpeakerArr::k50},
        {6, Vst::SpeakerArr::k51},
        {7, Vst::SpeakerArr::k70Cine},
        {8, Vst::SpeakerArr::k71Music},
        {9, Vst::SpeakerArr::kAmbi2cdOrderACN},
        {10, Vst::SpeakerArr::k71_2},
        {16, Vst::SpeakerArr::kAmbi3rdOrderACN},
        {0, 0},
        {11, 0},
        {15, 0},
        {17, 0},
        {-64, 0},
    };
    for (const auto& [channels, arrangement] : cases) {
        SCOPED_TRACE(channels);
        EXPECT_EQ(ArrangementForChannelCount(channels), arrangement);
        // The way back is checked only for real layouts: several channel counts share 0, so it
        // cannot lead back to one of them.
        if (arrangement != 0) {
            EXPECT_EQ(ChannelCountOfArrangement(arrangement), channels);
        }
    }
}

// The layout the plug-in reports for an input bus. The result code is not checked; the variable
// starts at 0, which matches none of the layouts expected below.
Vst::SpeakerArrangement InputArrangement(TestPlug& plug, int bus = 0) {
    Vst::SpeakerArrangement arrangement = 0;
    plug.getBusArrangement(Vst::kInput, bus, arrangement);
    return arrangement;
}

// A host's request and its outcome. `inputAfter` is the layout of input bus 0 once the call has
// returned, whether the request was accepted or refused.
struct ArrangementCase {
    const char* channelIo;
    std::vector<Vst::SpeakerArrangement> inputs;
    std::vector<Vst::SpeakerArrangement> outputs;
    bool accepted;
    Vst::SpeakerArrangement inputAfter;
};

// A request must match one configuration as a whole. With "1-1 2-2", mono in and stereo out is
// refused although both counts occur, because no single configuration pairs them. A refusal leaves
// the stereo layout declared at the start; only the accepted mono request changes it.
TEST(BusArrangements, AcceptedOnlyWhenAConfigurationHasExactlyTheseChannels) {
    constexpr auto kMono = Vst::SpeakerArr::kMono;
    constexpr auto kStereo = Vst::SpeakerArr::kStereo;
    const ArrangementCase cases[] = {
        {"2-2", {kStereo}, {kStereo}, true, kStereo},
        {"2-2", {kMono}, {kStereo}, false, kStereo},
        {"2-2", {kStereo, kStereo}, {kStereo}, false, kStereo},  // more buses than any configuration
        {"2-2", {}, {}, false, kStereo},
        {"2-2", {Vst::SpeakerArr::k50}, {kStereo}, false, kStereo},
        {"1-1 2-2", {kMono}, {kMono}, true, kMono},
        {"1-1 2-2", {kMono}, {kStereo}, false, kStereo},
        // Only the channel count of a mask matters: L+C is two channels.
        {"1-1 2-2", {Vst::kSpeakerL | Vst::kSpeakerC}, {kStereo}, true, kStereo},
    };
    for (const ArrangementCase& c : cases) {
        SCOPED_TRACE(std::string(c.channelIo) + " with " + std::to_string(c.inputs.size()) + " input buses");
        TestPlugSpec spec;
        spec.channelIo = c.channelIo;
        auto plug = TestPlug::Make(spec);
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
        // The call takes pointers to non-const arrangements, so it gets copies and the case table
        // stays const.
        std::vector<Vst::SpeakerArrangement> inputs = c.inputs;
        std::vector<Vst::SpeakerArrangement> outputs = c.outputs;
        // The case with no buses passes two counts of 0, where data() may be null.
        EXPECT_EQ(plug->setBusArrangements(inputs.data(), static_cast<Steinberg::int32>(inputs.size()), outputs.data(),
                                           static_cast<Steinberg::int32>(outputs.size())),
                  c.accepted ? kResultOk : kResultFalse);
        EXPECT_EQ(InputArrangement(*plug), c.inputAfter);
        // The number of input buses stays at one, even after a request that named two or none.
        EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kInput), 1);
    }
}

// The same plug-in that refuses a mismatch elsewhere answers kResultOk under these host names, yet
// keeps its own stereo layout and its connected channels.
TEST(BusArrangements, ArdourAndMixbusAreNeverRefusedAndChangeNothing) {
    for (const char* hostName : {"Ardour 8.4", "Harrison Mixbus 10"}) {
        SCOPED_TRACE(hostName);
        auto plug = TestPlug::Make();
        // The name reaches the plug-in through the host context given to initialize, so the host
        // object has to exist before that call.
        auto host = host::MakeHostObject<host::HostApplication>(hostName);
        ASSERT_EQ(plug->initialize(host.get()), kResultOk);
        // Three input buses, one of them empty, for a plug-in that has one: a request that no
        // configuration matches.
        Vst::SpeakerArrangement inputs[3] = {Vst::SpeakerArr::kMono, Vst::SpeakerArr::k51, 0};
        Vst::SpeakerArrangement output = Vst::SpeakerArr::kMono;
        EXPECT_EQ(plug->setBusArrangements(inputs, 3, &output, 1), kResultOk);
        EXPECT_EQ(InputArrangement(*plug), Vst::SpeakerArr::kStereo);
        EXPECT_TRUE(plug->IsChannelConnected(kBusInput, 0));
    }
}

// The host activates the output first and changes the layout afterwards. The audio must still pass
// without a second activateBus call.
TEST(BusArrangements, AnAcceptedChangeKeepsTheBusesTheHostActivated) {
    TestPlugSpec spec;
    spec.channelIo = "1-1 2-2";
    auto plug = TestPlug::Make(spec);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->activateBus(Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    Vst::SpeakerArrangement monoOut = Vst::SpeakerArr::kMono;
    ASSERT_EQ(plug->setBusArrangements(&mono, 1, &monoOut, 1), kResultOk);

    // One mono input bus, one mono output bus and four frames, matching the layout just accepted.
    AudioBlock<float> block({1}, {1}, 4);
    block.in.Fill(0.5f);
    ASSERT_EQ(plug->process(block.data), kResultOk);
    // The test plug-in puts out half its input, so 0.5 becomes 0.25. An output that had lost its
    // activation would not carry that value.
    EXPECT_EQ(block.out.Channel(0, 0), std::vector<float>(4, 0.25f));
}

// After a refusal the channels count as disconnected, on the input as well as on the output side.
// The next process call connects them again from the buses the block brings, without a new
// arrangement request.
TEST(BusArrangements, ARefusedRequestDisconnectsUntilTheNextBlock) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // Mono in with stereo out does not match the default stereo configuration, so this request is
    // the one refused.
    ASSERT_EQ(plug->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_FALSE(plug->IsChannelConnected(kBusInput, 0));
    EXPECT_FALSE(plug->IsChannelConnected(kBusOutput, 1));

    AudioBlock<float> block(8);
    // The block is stereo, so both input channels are expected back.
    ASSERT_EQ(plug->process(block.data), kResultOk);
    EXPECT_TRUE(plug->IsChannelConnected(kBusInput, 0));
    EXPECT_TRUE(plug->IsChannelConnected(kBusInput, 1));
}

}  // namespace
}  // namespace cranzel::test
