// The object as a host first meets it: which interfaces it answers, that they are all
// one reference-counted object, initialize through each of its doors, and what it
// learns about the host there.

#include <gtest/gtest.h>

#include <chrono>

#include "pluginterfaces/base/fstrdefs.h"
#include "framework/host_identification.h"
#include "component_handler.h"
#include "host_application.h"
#include "host_fixtures.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::FUnknown;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// The count can't be read directly, so a paired addRef and release reads it: release returns what
// is left, which equals the count before the pair. An object with one owner goes to 2 and back,
// and the answer is 1. The caller has to hold a reference of its own, otherwise this release would
// be the last one.
Steinberg::uint32 RefCount(FUnknown* object) {
    object->addRef();
    return object->release();
}

// Asking any interface of an object for FUnknown must give the same pointer, so two results
// compare equal exactly when both interfaces belong to one object. The reference that the query
// adds is dropped at once, which keeps RefCount readings undisturbed. The returned pointer is
// therefore borrowed and lasts only as long as the caller's own reference.
FUnknown* Identity(FUnknown* object) {
    void* unknown = nullptr;
    EXPECT_EQ(object->queryInterface(FUnknown::iid, &unknown), kResultOk);
    static_cast<FUnknown*>(unknown)->release();
    return static_cast<FUnknown*>(unknown);
}

// One row of the table below. A row with answered set to false expects kNoInterface, a null
// pointer and an unchanged count. The identifier is held by reference, so it has to outlive the
// row.
struct InterfaceCase {
    const char* name;
    const Steinberg::FUID& iid;
    bool answered;
};

TEST(Interfaces, EveryAnswerIsTheOneObjectWithOneMoreReference) {
    // Built here, not at static initialisation: the identifiers are objects of other
    // translation units.
    const InterfaceCase interfaces[] = {
        {"IMidiMapping", Vst::IMidiMapping::iid, true},
        {"IInfoListener", Vst::ChannelContext::IInfoListener::iid, true},
        {"IConnectionPoint", Vst::IConnectionPoint::iid, false},
        {"IComponent", Vst::IComponent::iid, true},
        {"IAudioProcessor", Vst::IAudioProcessor::iid, true},
        {"IProcessContextRequirements", Vst::IProcessContextRequirements::iid, true},
        {"IUnitInfo", Vst::IUnitInfo::iid, true},
        {"IEditController", Vst::IEditController::iid, true},
        {"IEditController2", Vst::IEditController2::iid, true},
        {"IPluginBase", Steinberg::IPluginBase::iid, true},
        {"FUnknown", FUnknown::iid, true},
        {"IHostApplication", Vst::IHostApplication::iid, false},
    };
    auto plug = TestPlug::Make();
    // The cast goes through IComponent because the plug inherits FUnknown along several interface
    // bases, and a direct conversion would be ambiguous.
    FUnknown* self = Identity(static_cast<Vst::IComponent*>(plug.get()));
    for (const InterfaceCase& c : interfaces) {
        SCOPED_TRACE(c.name);
        const auto before = RefCount(self);
        // The pointer starts as a non-null dummy. Had it started as null, the check after a
        // refused query would pass even if queryInterface never wrote to it.
        void* obj = reinterpret_cast<void*>(1);
        const auto result = plug->queryInterface(c.iid, &obj);
        if (!c.answered) {
            EXPECT_EQ(result, Steinberg::kNoInterface);
            EXPECT_EQ(obj, nullptr);
            EXPECT_EQ(RefCount(self), before);
            continue;
        }
        ASSERT_EQ(result, kResultOk);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(RefCount(self), before + 1);
        auto* answered = static_cast<FUnknown*>(obj);
        EXPECT_EQ(Identity(answered), self);
        // The reference is given back through the interface just obtained, while the count is read
        // through self. The fall back to the old value shows that both share one counter, and it
        // leaves the next row the same starting count.
        answered->release();
        EXPECT_EQ(RefCount(self), before);
    }
}

TEST(Interfaces, ConnectionPointIsRefusedThroughEveryInterface) {
    auto plug = TestPlug::Make();
    // Each cast selects a different base of the same object, so the query enters through a
    // different interface pointer each time and has to be refused on each of the three paths.
    for (FUnknown* door : {static_cast<FUnknown*>(static_cast<Vst::IComponent*>(plug.get())),
                           static_cast<FUnknown*>(static_cast<Vst::IEditController*>(plug.get())),
                           static_cast<FUnknown*>(static_cast<Vst::IUnitInfo*>(plug.get()))}) {
        void* obj = nullptr;
        EXPECT_EQ(door->queryInterface(Vst::IConnectionPoint::iid, &obj), Steinberg::kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
}

TEST(Interfaces, TheLastReleaseDestroysTheObject) {
    auto plug = TestPlug::Make();
    Vst::IAudioProcessor* processor = plug.get();
    // This second reference must be taken before the smart pointer lets go, or the object would
    // already be gone when release is called. After release returns 0 the raw pointer is dangling
    // and must not be used again.
    processor->addRef();
    plug = nullptr;
    EXPECT_EQ(processor->release(), 0u);
}

TEST(Interfaces, AHandlerIsGivenBackEvenWithoutTerminate) {
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    EXPECT_EQ(RefCount(static_cast<Vst::IComponentHandler*>(handler.get())), 3u);  // itself and IComponentHandler2
    // terminate is not called here, so destruction alone has to give back both handler references.
    // The count falls from 3 to 1, which is the test's own.
    plug = nullptr;
    EXPECT_EQ(RefCount(static_cast<Vst::IComponentHandler*>(handler.get())), 1u);
}

// initialize through one door; the other doors (and the same one again) find it done.
enum class Door { kComponent, kController, kPluginBase };

// The two casts pick the base whose initialize is called. The third door gets its interface by
// query, as a host would. There the reference from queryInterface is adopted by owned(), so the
// smart pointer releases it on return and the count stays balanced.
Steinberg::tresult InitializeThrough(TestPlug& plug, Door door, FUnknown* context) {
    switch (door) {
        case Door::kComponent: return static_cast<Vst::IComponent&>(plug).initialize(context);
        case Door::kController: return static_cast<Vst::IEditController&>(plug).initialize(context);
        case Door::kPluginBase: {
            void* obj = nullptr;
            static_cast<Vst::IComponent&>(plug).queryInterface(Steinberg::IPluginBase::iid, &obj);
            Steinberg::IPtr<Steinberg::IPluginBase> base = Steinberg::owned(static_cast<Steinberg::IPluginBase*>(obj));
            return base->initialize(context);
        }
    }
    // Reached only with a value outside the enumeration. It also gives the function a return value
    // on every path.
    return kResultFalse;
}

// The fixture has no state of its own and only carries the door that gets the first call.
class InitializeDoors : public ::testing::TestWithParam<Door> {};

TEST_P(InitializeDoors, BuildsOnceWhicheverDoorComesFirst) {
    auto plug = TestPlug::Make();
    auto host = host::MakeHostObject<host::HostApplication>("REAPER");
    ASSERT_EQ(InitializeThrough(*plug, GetParam(), host.get()), kResultOk);
    // The door that was used first is among the three, so this covers both repeating a door and
    // switching to another one.
    for (Door again : {Door::kComponent, Door::kController, Door::kPluginBase})
        EXPECT_EQ(InitializeThrough(*plug, again, host.get()), kResultFalse);

    // These counts would be larger if one of the refused calls had built the buses, parameters or
    // units a second time.
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(plug->getParameterCount(), 4);  // bypass and three parameters
    EXPECT_EQ(plug->getUnitCount(), 1);
    // The expected count is 2 when the context names a host, against 1 when the context is null or
    // is no host application. The three refused calls add nothing.
    EXPECT_EQ(plug->hostKnownCalls, 2);
}

// One run for each door, so each of them is the first one once.
INSTANTIATE_TEST_SUITE_P(Binding, InitializeDoors,
                         ::testing::Values(Door::kComponent, Door::kController, Door::kPluginBase));

TEST(Initialize, WithoutAContextIsStillOnlyOnce) {
    auto plug = TestPlug::Make();
    EXPECT_EQ(plug->initialize(nullptr), kResultOk);
    EXPECT_EQ(plug->initialize(nullptr), kResultFalse);
    EXPECT_EQ(plug->getParameterCount(), 4);
    // No name was read, so the kind stays kHostUninit. That differs from kHostUnknown, which is
    // expected when a name was read but not recognised.
    EXPECT_EQ(plug->HostKind(), kHostUninit);
    EXPECT_EQ(plug->hostKnownCalls, 1);
}

TEST(Initialize, ReportsEveryParameterAsChangedBySourceReset) {
    auto plug = TestPlug::Make();
    // Drops whatever was recorded while the object was made, so the sizes below count only what
    // initialize reports.
    plug->ClearRecords();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(plug->paramChanges.size(), 3u);
    ASSERT_EQ(plug->editorParamChanges.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plug->paramChanges[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(plug->paramChanges[static_cast<std::size_t>(i)].source, kSourceReset);
        // No queue point stands behind a reset, so the offset is -1. A change from a host queue
        // carries the sample offset of its point instead.
        EXPECT_EQ(plug->paramChanges[static_cast<std::size_t>(i)].offset, -1);
        EXPECT_EQ(plug->editorParamChanges[static_cast<std::size_t>(i)].source, kSourceReset);
    }
}

TEST(Initialize, TerminateThenInitializeRebuildsButKeepsTheFirstHost) {
    auto plug = TestPlug::Make();
    auto reaper = host::MakeHostObject<host::HostApplication>("REAPER");
    auto cubase = host::MakeHostObject<host::HostApplication>("Cubase Pro 13");
    ASSERT_EQ(plug->initialize(reaper.get()), kResultOk);
    ASSERT_EQ(plug->terminate(), kResultOk);
    // terminate takes down what initialize built, and without that the second initialize would add
    // to it. Four parameters afterwards, not eight, show a rebuild from nothing.
    EXPECT_EQ(plug->getParameterCount(), 0);
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kInput), 0);

    ASSERT_EQ(plug->initialize(cubase.get()), kResultOk);
    EXPECT_EQ(plug->getParameterCount(), 4);
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(plug->getUnitCount(), 1);
    // The second context reports another name, yet the kind and name learned from the first one
    // stay. Host identity belongs to the object and survives terminate.
    EXPECT_EQ(plug->HostKind(), kHostReaper);
    EXPECT_EQ(plug->HostName(), "REAPER");
}

// One reported name in 16-bit units, the 8-bit text the plug should store for it, and the host
// kind derived from that text.
struct HostNameCase {
    std::basic_string<Steinberg::Vst::TChar> reported;
    std::string narrowed;
    int kind;
};

TEST(Initialize, NarrowsTheHostNameToItsLowBytesAndIdentifiesIt) {
    const HostNameCase cases[] = {
        {STR16("REAPER"), "REAPER", kHostReaper},
        {STR16("WaveLab Pro 12"), "WaveLab Pro 12", kHostWaveLab},
        {STR16("\u0152ardour 8"), "Rardour 8", kHostArdour},  // U+0152 keeps its low byte, 'R'
        {STR16(""), "", kHostUnknown},
    };
    for (const HostNameCase& c : cases) {
        SCOPED_TRACE(c.narrowed);
        // Each row needs a new plug, because an object keeps the first host it has identified and
        // later rows would read the name of the first.
        auto plug = TestPlug::Make();
        auto host = host::MakeHostObject<WideNameHost>(c.reported);
        ASSERT_EQ(plug->initialize(host.get()), kResultOk);
        EXPECT_EQ(plug->HostName(), c.narrowed);
        EXPECT_EQ(plug->HostKind(), c.kind);
    }
}

TEST(Initialize, AContextWithoutTheHostApplicationLeavesTheHostUnknown) {
    auto plug = TestPlug::Make();
    auto notAHost = host::MakeHostObject<AttributeList>();
    ASSERT_EQ(plug->initialize(notAHost.get()), kResultOk);
    // The expected state is the same as for a null context: initialize succeeds, no name is read
    // and the hook count is 1.
    EXPECT_EQ(plug->HostKind(), kHostUninit);
    EXPECT_EQ(plug->hostKnownCalls, 1);
}

}  // namespace
}  // namespace cranzel::test
