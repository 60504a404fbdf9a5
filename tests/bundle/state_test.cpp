// State a host keeps in its projects: the bytes getState writes, what setState makes
// of them through streams with real hosts' habits, what it makes of bytes that are
// not this plug-in's, and the controller's state calls, which carry nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "bundle_test.h"
#include "memory_stream.h"
#include "host_stream.h"
#include "paired_run.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// Lies outside 0 to 4, the ids of the five stored parameters, so loops over those never touch the
// bypass switch.
constexpr Vst::ParamID kBypassId = 65536;
using Bytes = std::vector<uint8_t>;

// The stored layout, written out independently of the machine's byte order: each
// value as a little-endian double, then the bypass flag as a little-endian int32.
Bytes StateBytes(const std::vector<double>& values, uint32_t bypass) {
    Bytes bytes;
    for (double value : values) {
        const auto bits = std::bit_cast<uint64_t>(value);
        // Shifting the integer puts the lowest byte first on any machine. 50.0 has the bits
        // 0x4049000000000000 and so becomes six zero bytes, then 0x49, 0x40.
        for (int shift = 0; shift < 64; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bypass >> shift));
    return bytes;
}

// Cuts a state short to imitate a truncated stream. The count is clamped to the size, so asking
// for too much gives an empty result instead of an iterator before the beginning.
Bytes WithoutLast(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

class State : public InstanceTest {
protected:
    // Wraps the bytes in a new stream and returns setState's own result, so a test can check the
    // result and the restored values separately. The error mode and the read limit choose how the
    // stream behaves.
    tresult Restore(PluginInstance& instance, Bytes bytes, ReadErrors errors = ReadErrors::kAtEnd,
                    int32 maxPerRead = std::numeric_limits<int32>::max()) {
        auto stream = host::MakeHostObject<HostStream>(std::move(bytes), errors, maxPerRead);
        return instance.Component().setState(stream);
    }
    tresult Restore(Bytes bytes) { return Restore(*instance_, std::move(bytes)); }

    // Every plug-in parameter finite and inside 0 to 100, whatever was restored.
    static ::testing::AssertionResult InRange(const std::vector<double>& values) {
        // The size is checked first because StoredValues returns fewer than five values when the
        // state is short or getState fails.
        if (values.size() != 5) return ::testing::AssertionFailure() << values.size() << " values stored";
        // The isfinite test is needed for NaN, which compares false both with < 0.0 and with >
        // 100.0 and would otherwise pass as in range.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!std::isfinite(values[i]) || values[i] < 0.0 || values[i] > 100.0)
                return ::testing::AssertionFailure() << "parameter " << i << " holds " << values[i];
        return ::testing::AssertionSuccess();
    }
};

// Plain values on the 0 to 100 scale, as a new instance stores them. The controller works with the
// same values divided by 100, so 50.0 here is 0.5 there.
const std::vector<double> kDefaults = {50.0, 50.0, 0.0, 50.0, 100.0};
// Each value differs from the default in its place, so a parameter that a restore skipped shows up
// in the comparison.
const std::vector<double> kStored = {12.5, 87.25, 33.0, 5.0, 61.5};

TEST_F(State, IsFiveDoublesAndTheBypassFlag) {
    EXPECT_EQ(instance_->State(), StateBytes(kDefaults, 0));
    // Normalized 0.25 is stored as 25.0 and 0.8 as 80.0. No processing has been started, so values
    // set through the controller must reach the state without an audio block.
    ASSERT_EQ(instance_->Controller().setParamNormalized(1, 0.25), kResultOk);
    ASSERT_EQ(instance_->Controller().setParamNormalized(4, 0.8), kResultOk);
    EXPECT_EQ(instance_->State(), StateBytes({50.0, 25.0, 0.0, 50.0, 80.0}, 0));
}

// The flag is the processor's bypass, which follows the bypass changes in process.
TEST_F(State, TheFlagFollowsBypassChangesInProcess) {
    // ProcessChanges sends float blocks of 32 frames by default, so the set-up has to be 32-bit
    // with a maximum of at least 32.
    ASSERT_TRUE(instance_->Start(44100, 64, Vst::kSample32));
    ASSERT_EQ(instance_->ProcessChanges({{kBypassId, 1.0}}), kResultOk);
    EXPECT_EQ(instance_->State(), StateBytes(kDefaults, 1));
    ASSERT_EQ(instance_->ProcessChanges({{kBypassId, 0.0}}), kResultOk);
    EXPECT_EQ(instance_->State(), StateBytes(kDefaults, 0));
}

TEST_F(State, RoundTripsIntoAnotherInstance) {
    // The parameters go in through the controller and the bypass through process below, so the
    // saved state has to gather values from both routes.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(instance_->Controller().setParamNormalized(i, kStored[i] / 100.0), kResultOk);
    ASSERT_TRUE(instance_->Start(44100, 64, Vst::kSample32));
    ASSERT_EQ(instance_->ProcessChanges({{kBypassId, 1.0}}), kResultOk);
    const Bytes saved = instance_->State();
    // Five doubles take 40 bytes and the flag four. Byte 40 is the flag's lowest byte and holds
    // the 1; the last byte is its highest and stays 0, which pins the little-endian order.
    ASSERT_EQ(saved.size(), 44u);
    ASSERT_EQ(saved.back(), 0);
    ASSERT_EQ(saved[40], 1);

    auto restored = NewInstance();
    ASSERT_TRUE(restored);
    ASSERT_EQ(Restore(*restored, saved), kResultOk);
    // Compared with what the first instance stored, not with kStored: dividing by 100 and scaling
    // back may round, but the bytes themselves must survive unchanged.
    EXPECT_EQ(restored->StoredValues(), instance_->StoredValues());
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(restored->Controller().getParamNormalized(i), kStored[i] / 100.0, 1e-12) << "parameter " << i;
    EXPECT_EQ(restored->Controller().getParamNormalized(kBypassId), 1.0) << "the host's bypass switch shows it";
}

TEST_F(State, RestoredValuesAreWhatTheAudioUses) {
    // Restored before Start, as when a project is opened: the set-up and activation that follow
    // must not put the defaults back.
    ASSERT_EQ(Restore(StateBytes(kStored, 0)), kResultOk);
    ReferenceEffect reference;
    // The reference gets the same plain values directly, so a match shows that setState reached
    // the audio processing and not just the values reported back.
    for (int i = 0; i < 5; ++i) reference.SetPlain(i, kStored[i]);
    ASSERT_TRUE(instance_->Start(48000, 256, Vst::kSample32));
    reference.Setup(48000);
    PairedRun<float> run(instance_->Processor(), reference, TestSignal<float>(2, 1024, 3), 256);
    // Four blocks of 256 frames use up the 1024 frames of test signal.
    for (int block = 0; block < 4; ++block) ASSERT_TRUE(run.Next(256));
    EXPECT_TRUE(run.Matches());
}

TEST_F(State, ReadsStreamsThatDeliverInPieces) {
    struct Case {
        int32 maxPerRead;
        ReadErrors errors;
    };
    // Limits of 1, 3 and 7 bytes split the doubles across reads, 44 is exactly the whole state,
    // and the larger limits exceed it. A reader that took one short read for the end would lose
    // values in the small cases.
    const Case cases[] = {{1, ReadErrors::kAtEnd},   {3, ReadErrors::kAtEnd},
                          {7, ReadErrors::kNever},   {44, ReadErrors::kAtEnd},
                          {100, ReadErrors::kAtEnd}, {100, ReadErrors::kNever},
                          {128, ReadErrors::kAtEnd}, {std::numeric_limits<int32>::max(), ReadErrors::kNever}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at most " + std::to_string(c.maxPerRead) + " bytes per read");
        // A new instance for each case keeps values restored by an earlier one from hiding a
        // failure.
        auto fresh = NewInstance();
        ASSERT_TRUE(fresh);
        EXPECT_EQ(Restore(*fresh, StateBytes(kStored, 1), c.errors, c.maxPerRead), kResultOk);
        EXPECT_EQ(fresh->StoredValues(), kStored);
        EXPECT_EQ(fresh->Controller().getParamNormalized(kBypassId), 1.0);
    }
}

// The parameters come first and are taken; the missing flag fails the call when the
// stream says that reading it failed.
TEST_F(State, AStreamWithoutItsFlagFailsButRestoresTheParameters) {
    // Dropping four bytes leaves exactly the 40 bytes of the parameters. A kResultFalse from
    // setState therefore does not mean that nothing changed.
    EXPECT_EQ(Restore(WithoutLast(StateBytes(kStored, 1), 4)), kResultFalse);
    EXPECT_EQ(instance_->StoredValues(), kStored);
}

// A stream that answers a read at its end with success and no bytes: the flag reads as 0.
TEST_F(State, AStreamWithoutItsFlagThatReadsNothingRestoresUnbypassed) {
    // Bypass is switched on first, so the 0.0 read at the end can come only from the restore and
    // not from the default.
    ASSERT_EQ(instance_->Controller().setParamNormalized(kBypassId, 1.0), kResultOk);
    EXPECT_EQ(Restore(*instance_, WithoutLast(StateBytes(kStored, 1), 4), ReadErrors::kNever), kResultOk);
    EXPECT_EQ(instance_->StoredValues(), kStored);
    EXPECT_EQ(instance_->Controller().getParamNormalized(kBypassId), 0.0);
}

TEST_F(State, AnEmptyStreamChangesNothing) {
    const Bytes before = instance_->State();
    for (ReadErrors errors : {ReadErrors::kAtEnd, ReadErrors::kNever}) {
        // With no bytes at all the call fails in both modes, unlike a stream that lacks just its
        // flag, which succeeds under kNever.
        EXPECT_EQ(Restore(*instance_, {}, errors), kResultFalse);
        EXPECT_EQ(instance_->State(), before);
    }
}

TEST_F(State, ValuesOutsideTheirRangeAreBroughtIntoIt) {
    const double inf = std::numeric_limits<double>::infinity();
    // The values are clamped to the nearer end: 250, infinity and 1e300 become 100, while -3 and
    // minus infinity become 0. The call still succeeds.
    ASSERT_EQ(Restore(StateBytes({250.0, -3.0, inf, -inf, 1e300}, 0)), kResultOk);
    EXPECT_EQ(instance_->StoredValues(), (std::vector<double>{100.0, 0.0, 100.0, 0.0, 100.0}));
    for (int i = 0; i < 5; ++i) {
        const double normalized = instance_->Controller().getParamNormalized(i);
        EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0) << "parameter " << i << " shows " << normalized;
    }
}

// A host that hands over the wrong plug-in's state, or a damaged project: whatever
// the bytes say, the parameters end up in range and the audio stays finite.
TEST_F(State, AnotherPluginsBytesLeaveTheEffectUsable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><state plugin=\"OtherSynth\" preset=\"Init\"/>";
    Bytes random(300);
    uint32_t seed = 77;
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the top eight bits of each step are used.
    for (uint8_t& byte : random) byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    // The XML and the random bytes are longer than 44 bytes and so fill the whole layout with
    // arbitrary values. The short chunk has 12 bytes: one complete double and half of the next.
    const std::pair<const char*, Bytes> cases[] = {
        {"XML text", Bytes(xml.begin(), xml.end())},
        {"a short chunk", Bytes{'V', 'C', '2', '!', 0, 0, 0, 1, 2, 3, 4, 5}},
        {"NaNs", StateBytes({nan, nan, nan, nan, nan}, 0xFFFFFFFF)},
        {"random bytes", random},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        auto fresh = NewInstance();
        ASSERT_TRUE(fresh);
        const tresult result = Restore(*fresh, bytes);
        // Either result is accepted, since the bytes may or may not be long enough for a full
        // state. What must hold is the range of the values afterwards.
        EXPECT_TRUE(result == kResultOk || result == kResultFalse) << result;
        EXPECT_TRUE(InRange(fresh->StoredValues()));
        const double bypass = fresh->Controller().getParamNormalized(kBypassId);
        EXPECT_TRUE(bypass >= 0.0 && bypass <= 1.0) << bypass;

        ASSERT_TRUE(fresh->Start(44100, 512, Vst::kSample32));
        AudioBlock<float> block(512);
        const auto signal = TestSignal<float>(2, 512, 5);
        for (int c = 0; c < 2; ++c) std::copy(signal[c].begin(), signal[c].end(), block.In(0, c).begin());
        // Processing the same input four times lets a bad value carried from one block to the next
        // reach the output; only the last block's samples are checked.
        for (int round = 0; round < 4; ++round) ASSERT_EQ(fresh->Processor().process(block.data), kResultOk);
        for (int c = 0; c < 2; ++c)
            for (float sample : block.Out(0, c))
                ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) <= 1.0f) << sample;
    }
}

TEST_F(State, BytesAfterTheFlagAreLeftAlone) {
    Bytes bytes = StateBytes(kStored, 0);
    // The stream holds 64 bytes, of which the first 44 are the state. Extra data must neither fail
    // the call nor disturb the values.
    bytes.insert(bytes.end(), 20, 0xEE);
    EXPECT_EQ(Restore(bytes), kResultOk);
    EXPECT_EQ(instance_->StoredValues(), kStored);
}

// Some hosts' streams report every short read as failed while delivering the bytes;
// the plug-in reads through that only for the host known to do it.
TEST_F(State, ReadsThroughFailedReadsOnlyForTheHostThatReportsThem) {
    struct Case {
        const char* hostName;
        tresult result;
        std::vector<double> values;
    };
    // Both cases restore the same bytes through the same kind of stream; only the host name
    // differs. For the test host the first failed read ends the restore and the defaults remain.
    const Case cases[] = {{kTestHostName, kResultFalse, kDefaults}, {"WaveLab 12", kResultOk, kStored}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostName);
        std::string error;
        // The name reaches the plug-in through the context given to initialize, so each case needs
        // its own context and instance. Declared before the instance, the context is still held
        // here when the instance terminates.
        auto context = host::MakeHostObject<host::HostApplication>(c.hostName);
        auto instance = PluginInstance::Create(Factory(), context, error);
        ASSERT_TRUE(instance) << error;
        EXPECT_EQ(Restore(*instance, StateBytes(kStored, 0), ReadErrors::kOnShortReads), c.result);
        EXPECT_EQ(instance->StoredValues(), c.values);
    }
}

TEST_F(State, TheControllersStateCallsCarryNothing) {
    auto written = host::MakeHostObject<host::MemoryStream>();
    EXPECT_EQ(instance_->Controller().getState(written), kResultOk);
    EXPECT_TRUE(written->Bytes().empty());

    const Bytes before = instance_->State();
    // The streams carry a valid state that differs from the defaults, with bypass on, so a
    // controller that did read them would be caught by the checks below.
    auto other = host::MakeHostObject<HostStream>(StateBytes(kStored, 1), ReadErrors::kAtEnd);
    EXPECT_EQ(instance_->Controller().setState(other), kResultOk);
    auto component = host::MakeHostObject<HostStream>(StateBytes(kStored, 1), ReadErrors::kAtEnd);
    EXPECT_EQ(instance_->Controller().setComponentState(component), kResultOk);
    EXPECT_EQ(other->reads + component->reads, 0) << "the streams are not even read";
    EXPECT_EQ(instance_->State(), before);
    EXPECT_EQ(instance_->Controller().getParamNormalized(0), 0.5);
    EXPECT_EQ(instance_->Controller().getParamNormalized(kBypassId), 0.0);
}

}  // namespace
}  // namespace cranzel::test
