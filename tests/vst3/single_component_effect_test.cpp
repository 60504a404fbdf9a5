// The single component as a host drives it: one object behind every interface,
// initialize through any door, the bus lists, terminate and a second life, the two
// pairs of state calls, and the processing defaults.

#include "vst3/single_component_effect.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "test_effect.h"
#include "test_host_context.h"

namespace cranzel::test {
namespace {

namespace Vst = Steinberg::Vst;
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kNotImplemented;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;

// A successful queryInterface hands back a pointer that already carries a reference, so owned()
// adopts it without adding one and the IPtr gives it back on destruction. A refusal yields a null
// IPtr. The cast from void* is valid only when iid names Interface, which the default argument
// ensures.
template <typename Interface>
Steinberg::IPtr<Interface> Query(Steinberg::FUnknown* object, const Steinberg::TUID iid = Interface::iid) {
    void* obj = nullptr;
    if (object->queryInterface(iid, &obj) != kResultOk) return nullptr;
    return Steinberg::owned(static_cast<Interface*>(obj));
}

// The temporary IPtr releases its reference before the caller sees the pointer, so the result is
// borrowed: it can be compared or used only while something else keeps the object alive. Comparing
// is meaningful because an object must answer FUnknown with the same pointer through every
// interface.
Steinberg::FUnknown* Identity(Steinberg::FUnknown* object) { return Query<Steinberg::FUnknown>(object).get(); }

// release() returns the count left after the decrement, so the added reference cancels out and the
// result is the count before the call. The number is only stable while no other thread touches the
// object.
Steinberg::uint32 ReferenceCount(Steinberg::FUnknown* object) {
    object->addRef();
    return object->release();
}

class SingleComponentEffectTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so effect_ exists before the three queries run on
    // it. host_ comes first and is therefore destroyed last, after an effect that may still hold a
    // reference to it. The effect is not initialized here; tests that need buses call
    // Initialize().
    SingleComponentEffectTest()
        : effect_(Steinberg::owned(new TestEffect)),
          component_(Query<Vst::IComponent>(effect_->unknownCast())),
          processor_(Query<Vst::IAudioProcessor>(effect_->unknownCast())),
          controller_(Query<Vst::IEditController>(effect_->unknownCast())) {}

    // A failed ASSERT leaves only this helper, not the test that called it.
    void Initialize() { ASSERT_EQ(component_->initialize(&host_), kResultOk); }

    TestHostContext host_;
    Steinberg::IPtr<TestEffect> effect_;
    Steinberg::IPtr<Vst::IComponent> component_;
    Steinberg::IPtr<Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Vst::IEditController> controller_;
};

TEST_F(SingleComponentEffectTest, EveryInterfaceIsTheSameObjectWithOneCount) {
    Steinberg::FUnknown* identity = Identity(component_);
    const Steinberg::FUID answered[] = {
        Vst::IComponent::iid,        Vst::IAudioProcessor::iid,  Vst::IProcessContextRequirements::iid,
        Vst::IUnitInfo::iid,         Vst::IEditController::iid,  Vst::IEditController2::iid,
        Steinberg::IPluginBase::iid, Vst::IConnectionPoint::iid, Steinberg::IDependent::iid,
        Steinberg::FUnknown::iid,
    };
    for (const Steinberg::FUID& iid : answered) {
        char text[33] = {};
        iid.toString(text);
        SCOPED_TRACE(text);
        const Steinberg::uint32 before = ReferenceCount(identity);
        void* obj = nullptr;
        // The query goes through the controller while the count is read through the identity
        // pointer, so the sum only works out if both share one counter. If the fixture's four
        // pointers are the sole holders, it goes from 4 to 5 and back to 4.
        ASSERT_EQ(controller_->queryInterface(iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // The void pointer can be read as FUnknown for each iid in the list because these
        // interfaces derive singly from FUnknown, which puts its functions at the start of their
        // tables.
        auto* answer = static_cast<Steinberg::FUnknown*>(obj);
        EXPECT_EQ(ReferenceCount(identity), before + 1);
        EXPECT_EQ(Identity(answer), identity);
        answer->release();
        EXPECT_EQ(ReferenceCount(identity), before);
    }

    for (const Steinberg::FUID& iid : {Vst::IMidiMapping::iid, Steinberg::IPluginFactory::iid}) {
        // Starting from a non-null value proves that the refusal itself wrote the null.
        void* obj = &obj;
        EXPECT_EQ(processor_->queryInterface(iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
}

// A derived class that answers or refuses more is reached from every interface.
TEST_F(SingleComponentEffectTest, AnOverridingQueryInterfaceServesEveryDoor) {
    // Refuses one interface that the base class answers and passes the rest on. An interface whose
    // queryInterface bypassed the virtual override would still hand out IConnectionPoint, which is
    // how the loop below would notice it.
    class RefusingEffect final : public TestEffect {
    public:
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
            if (Steinberg::FUnknownPrivate::iidEqual(iid, Vst::IConnectionPoint::iid)) {
                *obj = nullptr;
                return kNoInterface;
            }
            return TestEffect::queryInterface(iid, obj);
        }
    };
    auto effect = Steinberg::owned(new RefusingEffect);
    const Steinberg::IPtr<Steinberg::FUnknown> doors[] = {
        Query<Vst::IComponent>(effect->unknownCast()),        Query<Vst::IAudioProcessor>(effect->unknownCast()),
        Query<Vst::IEditController>(effect->unknownCast()),   Query<Vst::IUnitInfo>(effect->unknownCast()),
        Query<Steinberg::IPluginBase>(effect->unknownCast()),
    };
    for (const auto& door : doors) {
        // A refused query leaves a null door, and the call below would go through it.
        ASSERT_TRUE(door);
        void* obj = &obj;
        EXPECT_EQ(door->queryInterface(Vst::IConnectionPoint::iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
}

TEST_F(SingleComponentEffectTest, ReferencesFromManyThreadsEndInOneDestruction) {
    // A raw pointer keeps the initial reference, so the last release is made by hand below and its
    // return value can be checked.
    auto* effect = new TestEffect;
    Steinberg::FUnknown* identity = effect->unknownCast();
    std::vector<std::thread> threads;
    // Each thread adds before it releases, and the test's own reference stays, so the count cannot
    // reach zero during the 16000 pairs. A lost update would show as an early destruction or as a
    // final count other than zero.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([identity] {
            for (int i = 0; i < 2000; ++i) {
                identity->addRef();
                identity->release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // One is the fixture's effect_, the other the object made here. The number holds only if no
    // other test has left a TestEffect alive in this process.
    const int liveWithFixture = 2;
    EXPECT_EQ(TestEffect::LiveInstances(), liveWithFixture);
    EXPECT_EQ(identity->release(), 0u);
    EXPECT_EQ(TestEffect::LiveInstances(), liveWithFixture - 1);
}

// IComponent, IEditController and IPluginBase all lead to one initialize: the first
// call builds, the others find the host context stored.
TEST(SingleComponentEffectInitialize, EveryDoorReachesTheSameInitialize) {
    enum Door { kComponent, kController, kPluginBase };
    for (Door first : {kComponent, kController, kPluginBase}) {
        SCOPED_TRACE(first);
        TestHostContext host;
        auto effect = Steinberg::owned(new TestEffect);
        // The order matches the Door enumerators, which serve as indices into this array.
        const Steinberg::IPtr<Steinberg::IPluginBase> doors[] = {
            Query<Vst::IComponent>(effect->unknownCast()),
            Query<Vst::IEditController>(effect->unknownCast()),
            Query<Steinberg::IPluginBase>(effect->unknownCast()),
        };
        EXPECT_EQ(doors[first]->initialize(&host), kResultOk);
        for (Door other : {kComponent, kController, kPluginBase}) {
            if (other != first) {
                EXPECT_EQ(doors[other]->initialize(&host), kResultFalse);
            }
        }
        EXPECT_EQ(effect->buildCount, 1);
        EXPECT_EQ(effect->getBusCount(Vst::kAudio, Vst::kInput), 2);
        // Terminate goes through a different door than the one that initialized: 0 is followed by
        // 1, 1 by 2, and 2 wraps round to 0. The bus count then shows that the shared object was
        // emptied.
        EXPECT_EQ(doors[(first + 1) % 3]->terminate(), kResultOk);
        EXPECT_EQ(effect->getBusCount(Vst::kAudio, Vst::kInput), 0);
    }
}

TEST_F(SingleComponentEffectTest, TerminateEmptiesEverythingAndInitializeRebuildsIt) {
    Initialize();
    auto units = Query<Vst::IUnitInfo>(component_);
    // Reads the object anew at each call, so the same lambda serves before terminate, after it and
    // after the rebuild.
    const auto counts = [&] {
        return std::vector<int>{component_->getBusCount(Vst::kAudio, Vst::kInput),
                                component_->getBusCount(Vst::kAudio, Vst::kOutput),
                                component_->getBusCount(Vst::kEvent, Vst::kInput),
                                component_->getBusCount(Vst::kEvent, Vst::kOutput),
                                controller_->getParameterCount(),
                                units->getUnitCount()};
    };
    // In the lambda's order: two audio inputs, one audio output, one event input, no event output,
    // one parameter and one unit.
    const std::vector<int> built = {2, 1, 1, 0, 1, 1};
    EXPECT_EQ(counts(), built);
    // The effect must keep exactly one reference to the host context; a second would survive
    // terminate and fail the zero check below.
    EXPECT_EQ(host_.ExtraReferences(), 1u);

    EXPECT_EQ(component_->terminate(), kResultOk);
    EXPECT_EQ(counts(), std::vector<int>(6, 0));
    EXPECT_EQ(host_.ExtraReferences(), 0u);
    EXPECT_FALSE(effect_->HostContext());

    // The second life starts through the controller, although the component ended the first.
    // buildCount reaches 2 because terminate does not reset it.
    EXPECT_EQ(controller_->initialize(&host_), kResultOk);
    EXPECT_EQ(counts(), built);
    EXPECT_EQ(effect_->buildCount, 2);
    EXPECT_EQ(component_->terminate(), kResultOk);
}

TEST_F(SingleComponentEffectTest, DescribesItsBuses) {
    Initialize();
    struct Case {
        Vst::MediaType type;
        Vst::BusDirection dir;
        Steinberg::int32 index;
        std::u16string name;
        Steinberg::int32 channels;
        Vst::BusType busType;
        Steinberg::uint32 flags;
    };
    // The expected values follow TestEffect::initialize. Side Chain passes kAux and flags 0
    // explicitly, while the other buses rely on the defaults of the add calls. The channel counts
    // of the audio buses come from their speaker arrangements: 2 for stereo, 1 for mono.
    const Case cases[] = {
        {Vst::kAudio, Vst::kInput, 0, u"Stereo In", 2, Vst::kMain, Vst::BusInfo::kDefaultActive},
        {Vst::kAudio, Vst::kInput, 1, u"Side Chain", 1, Vst::kAux, 0},
        {Vst::kAudio, Vst::kOutput, 0, u"Stereo Out", 2, Vst::kMain, Vst::BusInfo::kDefaultActive},
        {Vst::kEvent, Vst::kInput, 0, u"Events In", 1, Vst::kMain, Vst::BusInfo::kDefaultActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.dir << "/" << c.index);
        Vst::BusInfo info{};
        ASSERT_EQ(component_->getBusInfo(c.type, c.dir, c.index, info), kResultTrue);
        EXPECT_EQ(info.mediaType, c.type);
        EXPECT_EQ(info.direction, c.dir);
        EXPECT_EQ(std::u16string(info.name), c.name);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(info.busType, c.busType);
        EXPECT_EQ(info.flags, c.flags);
        // Buses start inactive whatever their flags say.
        EXPECT_FALSE(effect_->IsBusActive(c.type, c.dir, c.index));
    }
    // A count has no room for an error code, so an unknown media type or direction reads as an
    // empty list.
    EXPECT_EQ(component_->getBusCount(7, Vst::kInput), 0);
    EXPECT_EQ(component_->getBusCount(Vst::kAudio, 5), 0);
}

TEST_F(SingleComponentEffectTest, RefusesUnknownBuses) {
    Initialize();
    struct Case {
        const char* label;
        Vst::MediaType type;
        Vst::BusDirection dir;
        Steinberg::int32 index;
    };
    // With two audio inputs the valid indices are 0 and 1, so 2 is the first one past the end. The
    // event outputs have no entry, so even index 0 is refused there.
    const Case cases[] = {
        {"unknown media type", 7, Vst::kInput, 0},        {"unknown direction", Vst::kAudio, 5, 0},
        {"negative index", Vst::kAudio, Vst::kInput, -1}, {"index past the list", Vst::kAudio, Vst::kInput, 2},
        {"empty list", Vst::kEvent, Vst::kOutput, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Vst::BusInfo info{};
        EXPECT_EQ(component_->getBusInfo(c.type, c.dir, c.index, info), kInvalidArgument);
        EXPECT_EQ(component_->activateBus(c.type, c.dir, c.index, true), kInvalidArgument);
    }
}

TEST_F(SingleComponentEffectTest, ActivateBusSetsTheActiveFlag) {
    Initialize();
    EXPECT_EQ(component_->activateBus(Vst::kAudio, Vst::kInput, 1, true), kResultTrue);
    EXPECT_TRUE(effect_->IsBusActive(Vst::kAudio, Vst::kInput, 1));
    // The neighbouring bus must stay inactive, which shows that the index was honoured and not the
    // whole list switched.
    EXPECT_FALSE(effect_->IsBusActive(Vst::kAudio, Vst::kInput, 0));
    EXPECT_EQ(component_->activateBus(Vst::kEvent, Vst::kInput, 0, true), kResultTrue);
    EXPECT_TRUE(effect_->IsBusActive(Vst::kEvent, Vst::kInput, 0));
    EXPECT_EQ(component_->activateBus(Vst::kAudio, Vst::kInput, 1, false), kResultTrue);
    EXPECT_FALSE(effect_->IsBusActive(Vst::kAudio, Vst::kInput, 1));
}

TEST_F(SingleComponentEffectTest, ReportsAndChecksBusArrangements) {
    Initialize();
    Vst::SpeakerArrangement arrangement = 0;
    EXPECT_EQ(processor_->getBusArrangement(Vst::kInput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo);
    EXPECT_EQ(processor_->getBusArrangement(Vst::kInput, 1, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kMono);
    EXPECT_EQ(processor_->getBusArrangement(Vst::kInput, 2, arrangement), kInvalidArgument);
    EXPECT_EQ(processor_->getBusArrangement(Vst::kOutput, -1, arrangement), kInvalidArgument);
    EXPECT_EQ(processor_->getBusArrangement(5, 0, arrangement), kInvalidArgument);
    // Index 1 of the audio outputs now exists but holds an event bus. The index is valid, so the
    // answer is kResultFalse and not kInvalidArgument: there is no arrangement to report.
    effect_->PutEventBusIntoAudioOutputs();
    EXPECT_EQ(processor_->getBusArrangement(Vst::kOutput, 1, arrangement), kResultFalse);

    // Terminate drops the odd bus and the rebuild leaves a single audio output, which the calls
    // below need in order to match with an output count of 1.
    EXPECT_EQ(component_->terminate(), kResultOk);
    Initialize();
    Vst::SpeakerArrangement inputs[] = {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono};
    Vst::SpeakerArrangement outputs[] = {Vst::SpeakerArr::kStereo};
    Vst::SpeakerArrangement monoInputs[] = {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono};
    EXPECT_EQ(processor_->setBusArrangements(inputs, 2, outputs, 1), kResultTrue);
    // Each refusal breaks one condition: a different arrangement on the first input, one input
    // where two exist, and a null array with a count of 2. The read afterwards confirms that the
    // bus kept its stereo arrangement.
    EXPECT_EQ(processor_->setBusArrangements(monoInputs, 2, outputs, 1), kResultFalse);
    EXPECT_EQ(processor_->setBusArrangements(inputs, 1, outputs, 1), kResultFalse);
    EXPECT_EQ(processor_->setBusArrangements(nullptr, 2, outputs, 1), kResultFalse);
    EXPECT_EQ(processor_->getBusArrangement(Vst::kInput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo);
}

TEST_F(SingleComponentEffectTest, EachStateCallReachesItsOwnSide) {
    auto controller = Query<Vst::IEditController>(component_);
    // IComponent and IEditController both declare getState and setState with the same signatures,
    // so the interface pointer decides which side is meant. The null streams are harmless here
    // because TestEffect's overrides only count and never read their argument.
    component_->getState(nullptr);
    component_->setState(nullptr);
    EXPECT_EQ(effect_->processorStateCalls, 2);
    EXPECT_EQ(effect_->controllerStateCalls, 0);
    controller->getState(nullptr);
    controller->setState(nullptr);
    EXPECT_EQ(effect_->processorStateCalls, 2);
    EXPECT_EQ(effect_->controllerStateCalls, 2);

    // Without overrides neither side reads or writes anything.
    auto plain = Steinberg::owned(new SingleComponentEffect);
    auto plainComponent = Query<Vst::IComponent>(plain->unknownCast());
    auto plainController = Query<Vst::IEditController>(plain->unknownCast());
    EXPECT_EQ(plainComponent->getState(nullptr), kNotImplemented);
    EXPECT_EQ(plainComponent->setState(nullptr), kNotImplemented);
    EXPECT_EQ(plainController->getState(nullptr), kNotImplemented);
    EXPECT_EQ(plainController->setState(nullptr), kNotImplemented);
    EXPECT_EQ(plainController->setComponentState(nullptr), kNotImplemented);
}

TEST_F(SingleComponentEffectTest, ProcessingDefaults) {
    for (Steinberg::int32 size : {Vst::kSample32, Vst::kSample64})
        EXPECT_EQ(processor_->canProcessSampleSize(size), kResultTrue) << size;
    // These are the values just outside the two valid ones, kSample32 being 0 and kSample64 being
    // 1.
    for (Steinberg::int32 size : {-1, 2}) EXPECT_EQ(processor_->canProcessSampleSize(size), kResultFalse) << size;

    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample64, 512, 96000.0};
    EXPECT_EQ(processor_->setupProcessing(setup), kResultOk);
    // Only the sample size of 2 makes this setup unacceptable, but each of its four fields differs
    // from the accepted one, so even a partial overwrite would show in the checks below.
    Vst::ProcessSetup refused{Vst::kRealtime, 2, 64, 22050.0};
    EXPECT_EQ(processor_->setupProcessing(refused), kResultFalse);
    const Vst::ProcessSetup& stored = effect_->StoredSetup();
    EXPECT_EQ(stored.processMode, Vst::kOffline);
    EXPECT_EQ(stored.symbolicSampleSize, Vst::kSample64);
    EXPECT_EQ(stored.maxSamplesPerBlock, 512);
    EXPECT_EQ(stored.sampleRate, 96000.0);

    EXPECT_EQ(processor_->getLatencySamples(), 0u);
    EXPECT_EQ(processor_->getTailSamples(), Vst::kNoTail);
    // The temporary IPtr lives until the end of the full expression, so the interface stays
    // referenced during the call. Zero means that no process context fields are requested.
    EXPECT_EQ(Query<Vst::IProcessContextRequirements>(component_)->getProcessContextRequirements(), 0u);
    Steinberg::TUID controllerClass = {};
    EXPECT_EQ(component_->getControllerClassId(controllerClass), kNotImplemented);
    EXPECT_EQ(component_->setIoMode(Vst::kSimple), kNotImplemented);
    Vst::RoutingInfo in{}, out{};
    EXPECT_EQ(component_->getRoutingInfo(in, out), kNotImplemented);
}

}  // namespace
}  // namespace cranzel::test
