// The component state: its bytes, the round trip, and the streams of real hosts
// (short reads, read errors, missing trailers, foreign data).

#include <gtest/gtest.h>

#include <vector>

#include "vst3/vst3_cranzel.h"
#include "framework/host_identification.h"
#include "host_application.h"
#include "host_fixtures.h"
#include "parameter_changes.h"
#include "session.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// The flag closes the state as four bytes, lowest byte first. After five doubles the whole state
// is 5 × 8 + 4 = 44 bytes.
const std::vector<uint8_t> kNotBypassed = {0, 0, 0, 0};
const std::vector<uint8_t> kBypassed = {1, 0, 0, 0};

// Takes `a` by value and extends that copy, so the shared constants passed in stay as they are.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The state a host would store: values for the five parameters and the bypass flag.
const std::vector<double> kStoredValues = {12.5, 99.0, 33.25, 80.0, 42.0};
// Bypassed unless told otherwise: the flag then differs from a fresh plug-in's 0, and a restore
// that skipped it would show.
std::vector<uint8_t> StoredState(bool bypassed = true) {
    return Concat(DoubleBytes(kStoredValues), bypassed ? kBypassed : kNotBypassed);
}

// IComponent's state calls (the controller's have the same names).
Vst::IComponent& Component(Vst::IComponent& component) { return component; }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If getState fails,
// the caller still gets whatever bytes were written.
std::vector<uint8_t> StateOf(Steinberg::Vst::IComponent& component) {
    auto stream = host::MakeHostObject<HostStream>();
    EXPECT_EQ(component.getState(stream.get()), kResultOk);
    return stream->bytes;
}

// Switches bypass the way a host does, as a parameter point at offset 0 of a processed block. The
// plug-in must have been through StartProcessing, whose default sample size matches the float
// block. `changes` has to outlive the process call, since the block only holds a raw pointer to
// it.
void Bypass(IPlugVST3& plug, bool on) {
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(kBypassParamId, 0, on ? 1.0 : 0.0);
    AudioBlock<float> block(8);
    block.data.inputParameterChanges = changes.get();
    ASSERT_EQ(plug.process(block.data), kResultOk);
}

// Initialized but neither active nor processing. The parameters start at 0, 10, 20, 30 and 40,
// none of them equal to its entry in kStoredValues, so a restored value can be told from an
// untouched one. Clearing the records last makes the tests count from zero, without the calls made
// during initialize.
Steinberg::IPtr<TestPlug> FiveParamPlug(Steinberg::FUnknown* context = nullptr) {
    TestPlugSpec spec;
    spec.paramCount = 5;
    auto plug = TestPlug::Make(spec);
    EXPECT_EQ(plug->initialize(context), kResultOk);
    plug->ClearRecords();
    return plug;
}

// Reads the plug-in's own values in plain units. getParamNormalized asks the host-side parameter
// objects instead, and the two can disagree after a failed restore.
std::vector<double> Values(IEditorDelegate& plug) {
    std::vector<double> values;
    for (int i = 0; i < plug.NParams(); ++i) values.push_back(plug.GetParam(i)->GetValue());
    return values;
}

TEST(GetState, TheParameterChunkThenTheBypassFlag) {
    auto plug = Steinberg::owned(new Cranzel());
    StartProcessing(*plug);
    EXPECT_EQ(StateOf(*plug), Concat(DoubleBytes({50.0, 50.0, 0.0, 50.0, 100.0}), kNotBypassed));
    // Only the trailer may change; the 40 parameter bytes must stay identical.
    Bypass(*plug, true);
    EXPECT_EQ(StateOf(*plug), Concat(DoubleBytes({50.0, 50.0, 0.0, 50.0, 100.0}), kBypassed));
    EXPECT_EQ(Component(*plug).getState(nullptr), kResultFalse);
}

// Saves from a processing plug-in and restores into one that is merely initialized, as when a host
// loads a project before it starts the audio.
TEST(SetState, RoundTripRestoresParametersAndTheBypassParameter) {
    auto saved = Steinberg::owned(new Cranzel());
    StartProcessing(*saved);
    // Gives every parameter a different normalized value, 0.1 to 0.5, so that swapped or skipped
    // entries are noticed.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(saved->setParamNormalized(static_cast<Vst::ParamID>(i), 0.1 * (i + 1)), kResultOk);
    Bypass(*saved, true);
    const std::vector<uint8_t> state = StateOf(*saved);

    auto restored = Steinberg::owned(new Cranzel());
    ASSERT_EQ(restored->initialize(nullptr), kResultOk);
    auto stream = host::MakeHostObject<HostStream>(state);
    ASSERT_EQ(Component(*restored).setState(stream.get()), kResultOk);
    // An exact comparison is fine here: the state carries whole doubles, so nothing is rounded on
    // the way.
    EXPECT_EQ(Values(*restored), Values(*saved));
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(restored->getParamNormalized(static_cast<Vst::ParamID>(i)), 0.1 * (i + 1));
    EXPECT_EQ(restored->getParamNormalized(kBypassParamId), 1.0);
    EXPECT_FALSE(restored->Bypassed());  // the processor follows the host's bypass changes in process
    // No block has run since the restore, so the saved flag of 1 is written back as 0. Cutting the
    // last four bytes leaves the parameter part, which must match byte for byte.
    EXPECT_EQ(StateOf(*restored), Concat(std::vector<uint8_t>(state.begin(), state.end() - 4), kNotBypassed));
}

TEST(SetState, TellsTheEditorAfterTheParameterObjectsFollowed) {
    auto plug = FiveParamPlug();
    auto stream = host::MakeHostObject<HostStream>(StoredState());
    ASSERT_EQ(Component(*plug).setState(stream.get()), kResultOk);
    EXPECT_EQ(plug->stateRestoredCalls, 1);
    ASSERT_EQ(plug->editorValues.size(), 5u);
    // The editor gets normalized values: the stored 80 in a range of 0 to 100 arrives as 0.8.
    EXPECT_DOUBLE_EQ(plug->editorValues[3].value, 0.8);
    ASSERT_EQ(plug->paramChanges.size(), 5u);
    EXPECT_EQ(plug->paramChanges[0].source, kSourcePreset);
}

TEST(SetState, ShortReadsOfAnyLengthReadTheSameState) {
    // The state has 44 bytes. Pieces of 1 and 7 cut through the doubles (7 gives six full reads
    // and one of 2 bytes), while 100 and more deliver it in one read.
    for (int piece : {1, 7, 100, 128, 4096}) {
        SCOPED_TRACE(piece);
        auto plug = FiveParamPlug();
        auto stream = host::MakeHostObject<HostStream>(StoredState());
        stream->pieceLimit = piece;
        // The error reported at the end of the stream must not spoil the bytes already delivered.
        stream->readErrors = ReadErrors::kAtEnd;
        ASSERT_EQ(Component(*plug).setState(stream.get()), kResultOk);
        EXPECT_EQ(Values(*plug), kStoredValues);
        EXPECT_EQ(plug->getParamNormalized(kBypassParamId), 1.0);
    }
}

// The parameters are taken over before the trailer is read, so a failure there leaves the plug-in
// with the new values while the steps that follow are skipped.
TEST(SetState, AMissingTrailerFailsButKeepsTheParameters) {
    auto plug = FiveParamPlug();
    auto stream = host::MakeHostObject<HostStream>(DoubleBytes(kStoredValues));
    stream->readErrors = ReadErrors::kAtEnd;
    EXPECT_EQ(Component(*plug).setState(stream.get()), kResultFalse);
    EXPECT_EQ(Values(*plug), kStoredValues);
    EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.0);  // the host's parameter objects did not follow
    EXPECT_EQ(plug->stateRestoredCalls, 0);

    // A stream that answers a read at its end with success and nothing: bypass off.
    auto lenient = FiveParamPlug();
    // Switched on first, so that the 0 checked below can only come from the restore.
    ASSERT_EQ(lenient->setParamNormalized(kBypassParamId, 1.0), kResultOk);
    auto quiet = host::MakeHostObject<HostStream>(DoubleBytes(kStoredValues));
    EXPECT_EQ(Component(*lenient).setState(quiet.get()), kResultOk);
    EXPECT_EQ(lenient->getParamNormalized(kBypassParamId), 0.0);
    // With the call succeeding, the host's objects follow this time: 12.5 of 100 is 0.125.
    EXPECT_DOUBLE_EQ(lenient->getParamNormalized(0), 0.125);
}

TEST(SetState, AReadErrorEndsTheReadingExceptUnderWaveLab) {
    for (const char* hostName : {"REAPER", "WaveLab Pro 12"}) {
        SCOPED_TRACE(hostName);
        auto host = host::MakeHostObject<host::HostApplication>(hostName);
        auto plug = FiveParamPlug(host.get());
        auto stream = host::MakeHostObject<HostStream>(StoredState());
        // Twenty bytes are two and a half doubles. The first read completes 12.5 and 99.0; the
        // third value needs bytes from the failing read, so it keeps its 20 unless the reading
        // goes on.
        stream->pieceLimit = 20;
        stream->failingRead = 1;  // the second read delivers bytes 20 to 39 and reports an error
        // The expectation follows the host kind that the plug-in derived from the context's name,
        // the only thing that differs between the two rounds.
        const bool waveLab = plug->HostKind() == kHostWaveLab;
        EXPECT_EQ(Component(*plug).setState(stream.get()), waveLab ? kResultOk : kResultFalse);
        const std::vector<double> expected =
            waveLab ? kStoredValues : std::vector<double>{12.5, 99.0, 20.0, 30.0, 40.0};  // 2 to 4 as they were
        EXPECT_EQ(Values(*plug), expected);
    }
}

TEST(SetState, StreamsThatHoldNoStateOfOursAreRefused) {
    auto empty = FiveParamPlug();
    auto nothing = host::MakeHostObject<HostStream>();
    EXPECT_EQ(Component(*empty).setState(nothing.get()), kResultFalse);
    EXPECT_EQ(Values(*empty), (std::vector<double>{0.0, 10.0, 20.0, 30.0, 40.0}));
    EXPECT_EQ(Component(*empty).setState(nullptr), kResultFalse);

    // Another plug-in's few bytes: whatever was read stays in range, nothing else changes.
    auto foreign = FiveParamPlug();
    // Thirteen bytes fill one double and leave five, too few for a second. Only parameter 0 can
    // change, and its value is just checked against the range.
    const std::vector<uint8_t> bytes = {'N', 'O', 'T', ' ', 'O', 'U', 'R', 'S', '!', 0xFF, 0x00, 0x7F, 0x01};
    auto stream = host::MakeHostObject<HostStream>(bytes);
    EXPECT_EQ(Component(*foreign).setState(stream.get()), kResultFalse);
    const std::vector<double> values = Values(*foreign);
    EXPECT_GE(values[0], 0.0);
    EXPECT_LE(values[0], 100.0);
    EXPECT_EQ(std::vector<double>(values.begin() + 1, values.end()), (std::vector<double>{10.0, 20.0, 30.0, 40.0}));
    EXPECT_EQ(foreign->getParamNormalized(kBypassParamId), 0.0);
    EXPECT_EQ(foreign->stateRestoredCalls, 0);
}

}  // namespace
}  // namespace cranzel::test
