/*
 * Drives the processor core the way a format binding would, with a small recording subclass and
 * plain arrays as the host's buffers. Construction reads the channel specification. Set-up then
 * connects channels, creates the latency delay and sizes the buffers. A block attaches host
 * buffers, processes, and for 32-bit audio writes the outputs back. The tests follow this order
 * and leave steps out on purpose to pin down what happens then. Each channel has a slot in a
 * pointer array that leads either to the host's memory or to the channel's own buffer, and most
 * buffer checks compare these pointers.
 */
#include "framework/processor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host_bus.h"

namespace cranzel {
namespace {
using test::HostBus;

// Settings other than the specification and the latency keep the defaults of the config type.
PluginConfig ConfigFor(const char* spec, int latency = 0) {
    PluginConfig config;
    config.channelIoSpec = spec;
    config.latencySamples = latency;
    return config;
}

// The smallest concrete processor: records outgoing MIDI and what RenderBlock saw.
class TestProcessor : public IPlugProcessor {
public:
    explicit TestProcessor(const PluginConfig& config) : IPlugProcessor(config) {}
    explicit TestProcessor(const char* spec, int latency = 0) : IPlugProcessor(ConfigFor(spec, latency)) {}

    bool SendMidiMessage(const MidiMessage& message) override {
        sent.push_back(message);
        // The message is recorded before it is refused, so the list shows what was sent, not what
        // was accepted. The size is at least 1 here, so a refuse number of 0 never matches.
        // Clearing the list restarts the count.
        return sent.size() != refuseMessageNumber;
    }

    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept override {
        ++renderCalls;
        renderInputs = inputs;
        renderOutputs = outputs;
        // Samples are copied before the base renders, because with shared buffers rendering could
        // overwrite the input. With no input channel there is no first pointer to read, so 0 is
        // stored.
        for (int i = 0; i < nFrames && i < static_cast<int>(firstInputSeen.size()); ++i)
            firstInputSeen[static_cast<std::size_t>(i)] = ChannelCount(kBusInput) ? inputs[0][i] : 0.0;
        IPlugProcessor::RenderBlock(inputs, outputs, nFrames);
    }

    std::vector<MidiMessage> sent;
    std::size_t refuseMessageNumber = 0;  // 1-based; 0 accepts every message
    int renderCalls = 0;
    Sample** renderInputs = nullptr;
    Sample** renderOutputs = nullptr;
    // A fixed array, since this is written during a block and the allocation test counts every
    // allocation made there.
    std::array<Sample, 8> firstInputSeen{};
};

// What the format binding does once after constructing the processor core.
void SetUpLikeBinding(IPlugProcessor& processor, int blockSize = 512) {
    processor.ConnectChannels(kBusInput, 0, processor.ChannelCount(kBusInput), true);
    processor.ConnectChannels(kBusOutput, 0, processor.ChannelCount(kBusOutput), true);
    // The constructor leaves the delay null, and a bypassed block without one copies its input
    // undelayed, so this step is needed for latency to have an effect.
    processor.CreateLatencyDelay();
    processor.ResizeChannelBuffers(blockSize);
}

// Every channel gets its own ramp, so mixed-up channels show: base 10 gives 10, 11, 12 on the
// first and 20, 21, 22 on the second. A negative base marks old output that must be overwritten.
void Fill(HostBus<double>& bus, double base) {
    for (std::size_t c = 0; c < bus.data.size(); ++c)
        for (std::size_t i = 0; i < bus.data[c].size(); ++i) bus.data[c][i] = base * (c + 1) + static_cast<double>(i);
}

TEST(ProcessorConstruction, TakesSettingsFromConfigAndStartsUnconnected) {
    PluginConfig config = ConfigFor("2-2", 7);
    config.effectKind = 2;
    config.acceptsMidi = true;
    config.usesMpe = true;
    TestProcessor p(config);

    EXPECT_EQ(p.EffectKind(), 2);
    EXPECT_TRUE(p.AcceptsMidi());
    EXPECT_FALSE(p.EmitsMidi());
    EXPECT_TRUE(p.UsesMpe());
    EXPECT_EQ(p.Latency(), 7);
    EXPECT_EQ(p.SampleRate(), 48000.0);
    EXPECT_EQ(p.BlockSize(), 0);
    EXPECT_EQ(p.TailSize(), 0);
    EXPECT_FALSE(p.Bypassed());
    EXPECT_FALSE(p.RenderingOffline());
    // The latency of 7 is stored, but the delay line waits for CreateLatencyDelay.
    EXPECT_EQ(p.GetLatencyDelay(), nullptr);

    ASSERT_EQ(p.IoConfigs().size(), 1u);
    for (int direction : {kBusInput, kBusOutput}) {
        ASSERT_EQ(p.ChannelCount(direction), 2);
        Sample** pointers = direction == kBusInput ? p.InputPointers() : p.OutputPointers();
        for (int k = 0; k < 2; ++k) {
            const ChannelRecord& channel = p.Channel(direction, k);
            EXPECT_FALSE(channel.connected);
            // The record points at its entry in the pointer array, so changing what the slot holds
            // changes what RenderBlock receives.
            EXPECT_EQ(channel.slot, &pointers[k]);
            EXPECT_EQ(channel.hostFloatBuffer, nullptr);
            EXPECT_TRUE(channel.ownBuffer.empty());
        }
    }

    const TimeInfo& t = p.GetTimeInfo();
    EXPECT_EQ(t.tempo, 120.0);
    EXPECT_EQ(t.samplePos, -1.0);
    EXPECT_EQ(t.ppqPos, -1.0);
    EXPECT_EQ(t.lastBar, -1.0);
    EXPECT_EQ(t.cycleStart, -1.0);
    EXPECT_EQ(t.cycleEnd, -1.0);
    EXPECT_EQ(t.numerator, 4);
    EXPECT_EQ(t.denominator, 4);
    EXPECT_FALSE(t.transportIsRunning);
    EXPECT_FALSE(t.transportLoopEnabled);
}

TEST(ProcessorConstruction, ChannelRecordsFollowTheLargestTotals) {
    struct Case {
        const char* spec;
        int inputs;
        int outputs;
    };
    // There is one record for each channel of the largest total over all configurations, with
    // buses added up: "2.2-2" has 4 inputs, and "1-1 4-1.1" takes its 2 outputs from 1 + 1. A
    // wildcard adds no channels.
    for (const Case& c : {Case{"2-2", 2, 2}, Case{"1-1 2-2", 2, 2}, Case{"2.2-2", 4, 2}, Case{"0-2", 0, 2},
                          Case{"*-2", 0, 2}, Case{"1-1 4-1.1", 4, 2}}) {
        TestProcessor p(c.spec);
        EXPECT_EQ(p.ChannelCount(kBusInput), c.inputs) << c.spec;
        EXPECT_EQ(p.ChannelCount(kBusOutput), c.outputs) << c.spec;
    }
}

TEST(ProcessorConstruction, LatencyDelayNeedsAnInputChannel) {
    TestProcessor withInputs("2-2", 5);
    withInputs.CreateLatencyDelay();
    const LatencyDelay* delay = withInputs.GetLatencyDelay();
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->inputCount, 2);
    EXPECT_EQ(delay->outputCount, 2);
    EXPECT_EQ(delay->delayLength, 5);
    EXPECT_EQ(delay->writePosition, 0);
    // 2 channels of 5 frames give 10 samples, all silent at first.
    EXPECT_EQ(delay->buffer, std::vector<Sample>(10, 0.0));

    TestProcessor instrument("0-2", 5);
    // Without an input there is nothing to delay, so the pointer stays null even with a latency of
    // 5.
    instrument.CreateLatencyDelay();
    EXPECT_EQ(instrument.GetLatencyDelay(), nullptr);
}

struct QueryCase {
    const char* spec;
    // The index is that of the configuration holding the largest bus count, not that of a bus.
    int maxInputBuses, maxInputIndex;
    int maxOutputBuses, maxOutputIndex;
    int mainInputChannels;
};

TEST(ProcessorConfigurations, MaxBusCountAndMainInputChannelCount) {
    // Input and output maxima are found independently: in "2.1-2 1-1.1 2-2" the inputs peak in
    // configuration 0 and the outputs in configuration 1. The main input count covers the first
    // bus only, so "6.2-2" contributes 6 and not 8. A wildcard on any input bus of the first
    // configuration, as in "2.*-2", gives -1.
    for (const QueryCase& c : {
             QueryCase{"2-2", 1, 0, 1, 0, 2},
             QueryCase{"1-1 2-2", 1, 1, 1, 1, 2},  // ties go to the later configuration
             QueryCase{"2.2-2", 2, 0, 1, 0, 2},
             QueryCase{"2.1-2 1-1.1 2-2", 2, 0, 2, 1, 2},
             QueryCase{"0-2", 0, 0, 1, 0, 0},
             QueryCase{"0-2 0-1", 0, 1, 1, 1, 0},
             QueryCase{"1-1 0-2 6.2-2", 2, 2, 1, 2, 6},
             QueryCase{"2-2 *-2", 1, 1, 1, 1, 2},  // a wildcard after the first configuration does not count
             QueryCase{"2.*-2 2-2", 2, 0, 1, 1, -1},
             QueryCase{"", 0, -1, 0, -1, 0},
         }) {
        TestProcessor p(c.spec);
        // A value no query returns, so the -1 expected for the empty specification proves that the
        // index was written.
        int index = -2;
        EXPECT_EQ(p.MaxBusCount(kBusInput, &index), c.maxInputBuses) << c.spec;
        EXPECT_EQ(index, c.maxInputIndex) << c.spec;
        EXPECT_EQ(p.MaxBusCount(kBusOutput, &index), c.maxOutputBuses) << c.spec;
        EXPECT_EQ(index, c.maxOutputIndex) << c.spec;
        EXPECT_EQ(p.MainInputChannelCount(), c.mainInputChannels) << c.spec;
    }
}

TEST(ProcessorConfigurations, FindIoConfigMatchesBusCountsExactly) {
    struct Case {
        const char* spec;
        std::vector<int> inputs;
        std::vector<int> outputs;
        int expected;
    };
    // Number of buses and channels per bus must both agree: {2, 2} does not fit "2-2", and neither
    // does a missing output bus. With no configurations nothing matches, not even two empty lists.
    for (const Case& c : {
             Case{"2-2", {2}, {2}, 0},
             Case{"2-2", {1}, {2}, -1},
             Case{"2-2", {2, 2}, {2}, -1},
             Case{"2-2", {2}, {}, -1},
             Case{"1-1 2-2", {1}, {1}, 0},
             Case{"1-1 2-2", {2}, {2}, 1},
             Case{"2-2 2-2", {2}, {2}, 0},  // the first of identical configurations
             Case{"2.2-2", {2, 2}, {2}, 0},
             Case{"2.2-2", {2}, {2}, -1},
             Case{"0-2", {}, {2}, 0},
             Case{"0-2", {0}, {2}, -1},  // a zero token made no bus
             Case{"*-2", {-64}, {2}, 0},
             Case{"*-2", {2}, {2}, -1},  // the wildcard matches only -64
             Case{"", {}, {}, -1},
         }) {
        TestProcessor p(c.spec);
        EXPECT_EQ(p.FindIoConfig(c.inputs, c.outputs), c.expected) << c.spec;
    }
}

TEST(ProcessorConfigurations, BusNames) {
    struct Case {
        int direction, index, count;
        const char* name;
    };
    TestProcessor p("2-2");
    // A single bus has the plain name. Two inputs are called Main and Aux, while outputs are
    // numbered from two buses on. A count of 0 falls under the numbered form.
    for (const Case& c :
         {Case{kBusInput, 0, 1, "Input"}, Case{kBusInput, 0, 2, "Main"}, Case{kBusInput, 1, 2, "Aux"},
          Case{kBusInput, 0, 3, "Input 0"}, Case{kBusInput, 2, 3, "Input 2"}, Case{kBusInput, 0, 0, "Input 0"},
          Case{kBusOutput, 0, 1, "Output"}, Case{kBusOutput, 0, 2, "Output 0"}, Case{kBusOutput, 1, 2, "Output 1"},
          Case{kBusOutput, 4, 5, "Output 4"}}) {
        // The old text must be replaced, not appended to.
        std::string name = "stale";
        p.BusName(c.direction, c.index, c.count, name);
        EXPECT_EQ(name, c.name) << c.direction << " " << c.index << "/" << c.count;
    }
}

TEST(ProcessorBuffers, ResizeKeepsContentsOnlyForTheSameSize) {
    TestProcessor p("2-2");
    SetUpLikeBinding(p, 4);
    EXPECT_EQ(p.BlockSize(), 4);
    // Disconnecting turns the output slots to the channels' own buffers, so the next write lands
    // in a buffer that resizing may clear.
    p.ConnectChannels(kBusOutput, 0, 2, false);
    p.OutputPointers()[1][3] = 0.5;

    p.ResizeChannelBuffers(4);
    EXPECT_EQ(p.Channel(kBusOutput, 1).ownBuffer[3], 0.5);

    // A new size clears every buffer and may move its memory, so each slot has to be pointed at it
    // again.
    p.ResizeChannelBuffers(6);
    EXPECT_EQ(p.BlockSize(), 6);
    for (int direction : {kBusInput, kBusOutput}) {
        for (int k = 0; k < 2; ++k) {
            const ChannelRecord& channel = p.Channel(direction, k);
            EXPECT_EQ(channel.ownBuffer, std::vector<Sample>(6, 0.0));
            EXPECT_EQ(*channel.slot, channel.ownBuffer.data()) << "a slot must not keep the old buffer";
        }
    }
}

TEST(ProcessorBuffers, ConnectChannelsClipsToTheChannelRecords) {
    TestProcessor p("4-2");
    SetUpLikeBinding(p, 8);
    HostBus<double> host(4, 8);
    // Attach while all four channels are connected, so that the slots hold host pointers that
    // disconnecting has to replace.
    p.AttachHostBuffers(kBusInput, 0, 4, host.Pointers(), 8, SampleKind::kFloat64);

    // The range 2 to 101 is cut to channels 2 and 3. The next one covers -3 to 0 and reaches
    // channel 0, and a count of 0 changes nothing, which leaves channel 1 alone connected.
    p.ConnectChannels(kBusInput, 2, 100, false);
    p.ConnectChannels(kBusInput, -3, 4, false);  // only channel 0 exists in that range
    p.ConnectChannels(kBusInput, 1, 0, false);
    const std::array<bool, 4> expected{false, true, false, false};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.IsChannelConnected(kBusInput, k), expected[static_cast<std::size_t>(k)]) << k;
        const Sample* target = expected[static_cast<std::size_t>(k)] ? host.data[static_cast<std::size_t>(k)].data()
                                                                     : p.Channel(kBusInput, k).ownBuffer.data();
        EXPECT_EQ(p.InputPointers()[k], target) << k;
    }
    // An index outside the records reads as not connected.
    EXPECT_FALSE(p.IsChannelConnected(kBusInput, 4));
    EXPECT_FALSE(p.IsChannelConnected(kBusInput, -1));
}

TEST(ProcessorBuffers, DoubleBuffersAreUsedDirectlyAndUnconnectedChannelsTakeNoPointer) {
    TestProcessor p("3-3");
    SetUpLikeBinding(p, 8);
    p.ConnectChannels(kBusInput, 1, 1, false);
    // Two host buffers for three channels: the pointer list is not indexed by channel. Channel 1
    // is off and uses none, so channel 2 gets the second pointer.
    HostBus<double> inputs(2, 8);
    HostBus<double> outputs(3, 8);

    p.AttachHostBuffers(kBusInput, 0, 3, inputs.Pointers(), 8, SampleKind::kFloat64);
    p.AttachHostBuffers(kBusOutput, 0, 3, outputs.Pointers(), 8, SampleKind::kFloat64);

    EXPECT_EQ(p.InputPointers()[0], inputs.data[0].data());
    EXPECT_EQ(p.InputPointers()[1], p.Channel(kBusInput, 1).ownBuffer.data());
    EXPECT_EQ(p.InputPointers()[2], inputs.data[1].data());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(p.OutputPointers()[k], outputs.data[k].data());
}

TEST(ProcessorBuffers, AttachStartsAtTheFirstChannelOfTheRange) {
    TestProcessor p("2.2-2");
    SetUpLikeBinding(p, 4);
    HostBus<double> main(2, 4);
    HostBus<double> aux(2, 4);
    p.AttachHostBuffers(kBusInput, 0, 2, main.Pointers(), 4, SampleKind::kFloat64);
    // The second bus starts after the main one, at channel 2, while its own pointer list starts
    // again at 0.
    p.AttachHostBuffers(kBusInput, p.MainInputChannelCount(), 2, aux.Pointers(), 4, SampleKind::kFloat64);
    EXPECT_EQ(p.InputPointers()[1], main.data[1].data());
    EXPECT_EQ(p.InputPointers()[2], aux.data[0].data());
    EXPECT_EQ(p.InputPointers()[3], aux.data[1].data());
}

TEST(ProcessorFloatBlocks, InputsAreWidenedAndConnectedOutputsNarrowed) {
    TestProcessor p("2-2");
    SetUpLikeBinding(p, 4);
    HostBus<float> inputs(2, 4);
    HostBus<float> outputs(2, 4);
    inputs.data[0] = {0.1f, -0.5f, 1.0f / 3.0f, 16777217.0f};
    inputs.data[1] = {0.25f, 0.75f, -1.0f, 2.0f};
    // The marker 9 shows which outputs were written.
    for (auto& channel : outputs.data) channel.assign(4, 9.0f);

    // Connections have to be set before attaching, as attaching hands pointers to connected
    // channels only.
    p.ConnectChannels(kBusOutput, 1, 1, false);
    p.AttachHostBuffers(kBusInput, 0, 2, inputs.Pointers(), 4, SampleKind::kFloat32);
    p.AttachHostBuffers(kBusOutput, 0, 2, outputs.Pointers(), 4, SampleKind::kFloat32);
    p.ProcessBlock(4);
    // Rendering filled the processor's own 64-bit buffers. The host's 32-bit buffers receive the
    // result only in this step.
    p.WriteBackOutputs(4);

    ASSERT_EQ(p.renderCalls, 1);
    EXPECT_EQ(p.renderInputs, p.InputPointers());
    EXPECT_EQ(p.renderOutputs, p.OutputPointers());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.firstInputSeen[i], static_cast<double>(inputs.data[0][i])) << i;
    // Widening keeps the float's exact value, and the float nearest to 0.1 is not the double
    // nearest to 0.1.
    EXPECT_NE(p.firstInputSeen[0], 0.1);
    EXPECT_EQ(p.InputPointers()[0], p.Channel(kBusInput, 0).ownBuffer.data());
    EXPECT_EQ(p.OutputPointers()[0], p.Channel(kBusOutput, 0).ownBuffer.data());

    EXPECT_EQ(outputs.data[0], inputs.data[0]);
    EXPECT_EQ(outputs.data[1], std::vector<float>(4, 9.0f)) << "an unconnected output is not written back";
    // The unconnected output was still rendered, but into its own buffer.
    EXPECT_EQ(p.Channel(kBusOutput, 1).ownBuffer, (std::vector<Sample>{0.25, 0.75, -1.0, 2.0}));
}

TEST(ProcessorFloatBlocks, NarrowingRoundsToNearestFloat) {
    TestProcessor p("1-1");
    SetUpLikeBinding(p, 2);
    HostBus<float> inputs(1, 2);
    HostBus<float> outputs(1, 2);
    p.AttachHostBuffers(kBusInput, 0, 1, inputs.Pointers(), 2, SampleKind::kFloat32);
    p.AttachHostBuffers(kBusOutput, 0, 1, outputs.Pointers(), 2, SampleKind::kFloat32);
    // Written after attaching, straight into the 64-bit buffer behind the slot, so the test covers
    // the narrowing without any rendering.
    p.OutputPointers()[0][0] = 0.1;
    p.OutputPointers()[0][1] = -1.0 / 3.0;
    p.WriteBackOutputs(2);
    EXPECT_EQ(outputs.data[0][0], 0.1f);
    EXPECT_EQ(outputs.data[0][1], -1.0f / 3.0f);
}

TEST(ProcessorFloatBlocks, WriteBackNeedsAnAttachInTheSameBlock) {
    TestProcessor p("1-1");
    SetUpLikeBinding(p, 2);
    HostBus<float> outputs(1, 2);
    // Nothing is attached, so this call must do nothing and not follow a null pointer.
    p.WriteBackOutputs(2);  // connected since set-up, but no host buffer yet

    p.AttachHostBuffers(kBusOutput, 0, 1, outputs.Pointers(), 2, SampleKind::kFloat32);
    p.OutputPointers()[0][0] = 0.5;
    p.WriteBackOutputs(2);
    EXPECT_EQ(outputs.data[0][0], 0.5f);

    // Writing back uses up the attachment. Without a new one the host's buffer keeps 0.5, so
    // memory from an earlier block is not touched again.
    p.OutputPointers()[0][0] = 0.75;
    p.WriteBackOutputs(2);  // a block that attached no output buffer
    EXPECT_EQ(outputs.data[0][0], 0.5f);
}

TEST(ProcessorRender, DefaultCopiesCommonChannelsAndSilencesTheRest) {
    struct Case {
        int inputs, outputs;
    };
    // Inputs beyond the outputs are dropped, outputs beyond the inputs become zero, and no inputs
    // at all give silence.
    for (const Case& c : {Case{3, 2}, Case{1, 2}, Case{2, 2}, Case{0, 1}}) {
        std::string spec = std::to_string(c.inputs) + "-" + std::to_string(c.outputs);
        TestProcessor p(spec.c_str());
        SetUpLikeBinding(p, 4);
        HostBus<double> inputs(c.inputs, 4);
        HostBus<double> outputs(c.outputs, 4);
        Fill(inputs, 10.0);
        Fill(outputs, -100.0);
        p.AttachHostBuffers(kBusInput, 0, c.inputs, inputs.Pointers(), 4, SampleKind::kFloat64);
        p.AttachHostBuffers(kBusOutput, 0, c.outputs, outputs.Pointers(), 4, SampleKind::kFloat64);
        // The qualified call runs the base's rendering directly, without the recording override.
        p.IPlugProcessor::RenderBlock(p.InputPointers(), p.OutputPointers(), 4);
        for (int k = 0; k < c.outputs; ++k) {
            const auto expected = k < c.inputs ? inputs.data[static_cast<std::size_t>(k)] : std::vector<double>(4, 0.0);
            EXPECT_EQ(outputs.data[static_cast<std::size_t>(k)], expected) << spec << " output " << k;
        }
    }
}

TEST(ProcessorRender, DefaultWorksInPlace) {
    TestProcessor p("2-2");
    SetUpLikeBinding(p, 3);
    HostBus<double> buffers(2, 3);
    Fill(buffers, 1.0);
    const auto before = buffers.data;
    p.AttachHostBuffers(kBusInput, 0, 2, buffers.Pointers(), 3, SampleKind::kFloat64);
    // The same pointers serve as input and output, so each copy has its source as its target and
    // must leave the samples as they are.
    p.AttachHostBuffers(kBusOutput, 0, 2, buffers.Pointers(), 3, SampleKind::kFloat64);
    p.ProcessBlock(3);
    EXPECT_EQ(buffers.data, before);
}

TEST(ProcessorBypass, WithoutLatencyOutputsEqualInputs) {
    TestProcessor p("2-3");
    SetUpLikeBinding(p, 4);
    p.SetBypassed(true);
    HostBus<double> inputs(2, 4);
    HostBus<double> outputs(3, 4);
    Fill(inputs, 10.0);
    Fill(outputs, -100.0);
    p.AttachHostBuffers(kBusInput, 0, 2, inputs.Pointers(), 4, SampleKind::kFloat64);
    p.AttachHostBuffers(kBusOutput, 0, 3, outputs.Pointers(), 4, SampleKind::kFloat64);
    p.ProcessBlock(4);

    // Bypass replaces rendering altogether: RenderBlock is not called, and the third output, which
    // has no input, is silenced.
    EXPECT_EQ(p.renderCalls, 0);
    EXPECT_EQ(outputs.data[0], inputs.data[0]);
    EXPECT_EQ(outputs.data[1], inputs.data[1]);
    EXPECT_EQ(outputs.data[2], std::vector<double>(4, 0.0));
}

// Runs `frames` frames of a ramp through the bypass path in blocks of `blockFrames`
// and returns what came out of each output channel.
std::vector<std::vector<double>> BypassRamp(TestProcessor& p, int frames, int blockFrames, bool inPlace) {
    // The caller sets bypass beforehand. Choose frames as a multiple of blockFrames, since whole
    // blocks are run: 5 frames in blocks of 2 would return 6.
    const int inputCount = p.ChannelCount(kBusInput);
    const int outputCount = p.ChannelCount(kBusOutput);
    std::vector<std::vector<double>> result(static_cast<std::size_t>(outputCount));
    HostBus<double> inputs(inputCount, blockFrames);
    HostBus<double> outputs(outputCount, blockFrames);
    HostBus<double>& outputBus = inPlace ? inputs : outputs;
    for (int start = 0; start < frames; start += blockFrames) {
        // Channel 0 carries 101, 102, 103 and channel 1 carries 201, 202, 203, continuing over
        // block borders, so a sample's value tells its channel and its time.
        for (int c = 0; c < inputCount; ++c)
            for (int i = 0; i < blockFrames; ++i)
                inputs.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = (c + 1) * 100.0 + start + i + 1;
        // Refilled for every block, so output left over from the block before cannot pass for new.
        for (auto& channel : outputs.data) channel.assign(static_cast<std::size_t>(blockFrames), -7.0);
        p.AttachHostBuffers(kBusInput, 0, inputCount, inputs.Pointers(), blockFrames, SampleKind::kFloat64);
        p.AttachHostBuffers(kBusOutput, 0, outputCount, outputBus.Pointers(), blockFrames, SampleKind::kFloat64);
        p.ProcessBlock(blockFrames);
        for (int c = 0; c < outputCount; ++c) {
            const auto& out = outputBus.data[static_cast<std::size_t>(c)];
            result[static_cast<std::size_t>(c)].insert(result[static_cast<std::size_t>(c)].end(), out.begin(),
                                                       out.end());
        }
    }
    return result;
}

TEST(ProcessorBypass, WithLatencyTheInputFollowsLate) {
    for (bool inPlace : {false, true}) {
        // With a delay of 3 frames these are blocks shorter and longer than the delay, so the
        // write position wraps both between and within blocks. In place, an input sample has to be
        // read before the output replaces it.
        for (int blockFrames : {1, 2, 4}) {
            TestProcessor p("2-2");
            SetUpLikeBinding(p, 4);
            // The set-up made a delay line of length 0, and this call resizes it.
            p.ChangeLatency(3);
            p.SetBypassed(true);
            const auto out = BypassRamp(p, 8, blockFrames, inPlace);
            EXPECT_EQ(out[0], (std::vector<double>{0, 0, 0, 101, 102, 103, 104, 105})) << blockFrames << inPlace;
            EXPECT_EQ(out[1], (std::vector<double>{0, 0, 0, 201, 202, 203, 204, 205})) << blockFrames << inPlace;
        }
    }
}

TEST(ProcessorBypass, LatencyFromTheConfigDelaysFromTheStart) {
    TestProcessor p("1-2", 2);
    SetUpLikeBinding(p, 4);
    p.SetBypassed(true);
    const auto out = BypassRamp(p, 4, 4, false);
    // The first 2 frames are the delay line's initial silence, then the ramp starts.
    EXPECT_EQ(out[0], (std::vector<double>{0, 0, 101, 102}));
    EXPECT_EQ(out[1], std::vector<double>(4, 0.0)) << "an output without an input is silent";
}

TEST(ProcessorBypass, ChangeLatencyRestartsTheDelayFromSilence) {
    TestProcessor p("1-1");
    SetUpLikeBinding(p, 4);
    p.ChangeLatency(3);
    p.SetBypassed(true);
    BypassRamp(p, 5, 1, false);
    // Five frames through a delay of 3 leave the position at 5 mod 3 = 2, so the reset to 0 below
    // is a real change.
    EXPECT_EQ(p.GetLatencyDelay()->writePosition, 2);

    p.ChangeLatency(2);
    EXPECT_EQ(p.Latency(), 2);
    const LatencyDelay* delay = p.GetLatencyDelay();
    EXPECT_EQ(delay->delayLength, 2);
    EXPECT_EQ(delay->writePosition, 0);
    EXPECT_EQ(delay->buffer, std::vector<Sample>(2, 0.0));
    // None of the earlier ramp comes out, only 2 frames of silence.
    EXPECT_EQ(BypassRamp(p, 4, 4, false)[0], (std::vector<double>{0, 0, 101, 102}));

    p.ChangeLatency(0);
    EXPECT_EQ(BypassRamp(p, 2, 2, false)[0], (std::vector<double>{101, 102}));
    p.ChangeLatency(-4);  // no delay line of a negative length
    EXPECT_EQ(p.GetLatencyDelay()->buffer.size(), 0u);
    EXPECT_EQ(BypassRamp(p, 2, 2, false)[0], (std::vector<double>{101, 102}));
}

TEST(ProcessorBypass, LatencyWithoutDelayLineCopies) {
    TestProcessor p("1-1", 3);
    // The usual set-up without CreateLatencyDelay: the latency is 3, yet the input comes through
    // at once.
    p.ConnectChannels(kBusInput, 0, 1, true);
    p.ConnectChannels(kBusOutput, 0, 1, true);
    p.ResizeChannelBuffers(2);
    p.SetBypassed(true);
    EXPECT_EQ(BypassRamp(p, 2, 2, false)[0], (std::vector<double>{101, 102}));
}

TEST(ProcessorSettings, TailAndLatencyAreStored) {
    TestProcessor p("2-2");
    // The largest 32-bit int is stored as it is.
    p.ChangeTail(2147483647);
    EXPECT_EQ(p.TailSize(), 2147483647);
    p.ChangeLatency(12);
    EXPECT_EQ(p.Latency(), 12);
    // Changing the latency does not create a delay line where there was none.
    EXPECT_EQ(p.GetLatencyDelay(), nullptr);
    p.SetSampleRate(96000.0);
    EXPECT_EQ(p.SampleRate(), 96000.0);
}

TEST(ProcessorMidi, DefaultProcessMidiMessagePassesThrough) {
    TestProcessor p("2-2");
    p.ProcessMidiMessage(MidiMessage{5, 0x90, 60, 100});
    ASSERT_EQ(p.sent.size(), 1u);
    EXPECT_EQ(p.sent[0].offset, 5);
    EXPECT_EQ(p.sent[0].status, 0x90);
    EXPECT_EQ(p.sent[0].data1, 60);
    EXPECT_EQ(p.sent[0].data2, 100);

    const uint8_t bytes[] = {0xF0, 0xF7};
    // Unlike a short message, SysEx is not passed on by default, and sending it reports false, so
    // the list still holds one message.
    p.ProcessSysExMessage(SysExMessage{0, 2, bytes});
    EXPECT_FALSE(p.SendSysExMessage(SysExMessage{0, 2, bytes}));
    EXPECT_EQ(p.sent.size(), 1u);
}

TEST(ProcessorMidi, SendMidiMessagesSendsAllAndReportsAnyRefusal) {
    TestProcessor p("2-2");
    // Sending an empty list counts as success.
    EXPECT_TRUE(p.SendMidiMessages({}));

    const std::vector<MidiMessage> messages{{0, 0x90, 1, 1}, {1, 0x90, 2, 1}, {2, 0x90, 3, 1}};
    EXPECT_TRUE(p.SendMidiMessages(messages));
    // Restarts the count, so the second message of the next call is the one refused.
    p.sent.clear();
    p.refuseMessageNumber = 2;
    EXPECT_FALSE(p.SendMidiMessages(messages));
    ASSERT_EQ(p.sent.size(), 3u) << "messages after a refusal are still sent";
    EXPECT_EQ(p.sent[2].data1, 3);
}

TEST(ProcessorBlockPath, NeverAllocates) {
    for (SampleKind kind : {SampleKind::kFloat32, SampleKind::kFloat64}) {
        for (bool bypassed : {false, true}) {
            // The latency of 3 makes the bypassed runs go through the delay line and not just
            // copy.
            TestProcessor p("2.2-2", 3);
            SetUpLikeBinding(p, 64);
            p.SetBypassed(bypassed);
            // Host buffers are made for both sample kinds before counting starts, because the
            // vectors allocate.
            HostBus<float> floatInputs(4, 64), floatOutputs(2, 64);
            HostBus<double> doubleInputs(4, 64), doubleOutputs(2, 64);
            void* const* inputs = kind == SampleKind::kFloat32 ? floatInputs.Pointers() : doubleInputs.Pointers();
            void* const* outputs = kind == SampleKind::kFloat32 ? floatOutputs.Pointers() : doubleOutputs.Pointers();

            // Only allocations from here on count, so set-up may allocate but the calls made for
            // each block may not.
            test::AllocationScope scope;
            for (int block = 0; block < 3; ++block) {
                // Disconnect everything and then connect the main bus, as for a host that leaves
                // the second input bus off. Its two channels stay on their own buffers.
                p.ConnectChannels(kBusInput, 0, 4, false);
                p.ConnectChannels(kBusInput, 0, 2, true);
                p.ConnectChannels(kBusOutput, 0, 2, true);
                p.AttachHostBuffers(kBusInput, 0, 2, inputs, 64, kind);
                p.AttachHostBuffers(kBusOutput, 0, 2, outputs, 64, kind);
                p.ProcessBlock(64);
                p.PassThroughBlock(64);
                // 64-bit outputs were written straight into the host's buffers and need no copy.
                if (kind == SampleKind::kFloat32) p.WriteBackOutputs(64);
                p.ClearChannelBuffers();
            }
            EXPECT_EQ(scope.Count(), 0u) << static_cast<int>(kind) << " bypassed " << bypassed;
        }
    }
}

}  // namespace
}  // namespace cranzel
