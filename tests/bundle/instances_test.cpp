// Making effects: createInstance by class ID and interface ID, the single component
// that answers as processor and controller at once, the interfaces it refuses, and
// initialize arriving through more than one door.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include "bundle_test.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// Creates effects through the module's factory and checks object identity, reference counting and
// refusals against exact result codes. Tests that call createInstance themselves own the raw
// pointer it hands back and must release or wrap it; the others take an instance from
// NewInstance(), which is already initialized when they get it. Interface pointers are compared
// through Identity, because one object may show a different address for each interface it
// implements. Refusals are tried with an out pointer that starts non-null, so that a null
// afterwards proves the callee cleared it.
class Instances : public BundleTest {
protected:
    // The object's identity: what it answers for FUnknown.
    static FUnknown* Identity(FUnknown* object) {
        void* identity = nullptr;
        if (object->queryInterface(FUnknown::iid, &identity) != kResultOk) return nullptr;
        // Gives back the reference queryInterface added. The result serves for comparing addresses
        // and keeps nothing alive, so the caller must hold its own reference.
        static_cast<FUnknown*>(identity)->release();
        return static_cast<FUnknown*>(identity);
    }
};

TEST_F(Instances, EachMainInterfaceGivesTheSameSingleComponent) {
    const std::pair<const char*, const FUID&> requested[] = {{"IComponent", Vst::IComponent::iid},
                                                             {"IAudioProcessor", Vst::IAudioProcessor::iid},
                                                             {"IEditController", Vst::IEditController::iid}};
    for (const auto& [name, iid] : requested) {
        SCOPED_TRACE(name);
        void* object = nullptr;
        ASSERT_EQ(Factory().createInstance(kCranzelClassId, iid, &object), kResultOk);
        ASSERT_NE(object, nullptr);
        // owned() takes over the reference createInstance returned without adding another, and the
        // IPtr drops it at the end of the round. The cast holds for the three requested interfaces
        // because they derive singly from FUnknown.
        IPtr<FUnknown> created = owned(static_cast<FUnknown*>(object));

        FUnknownPtr<Vst::IComponent> component(created);
        FUnknownPtr<Vst::IAudioProcessor> processor(created);
        FUnknownPtr<Vst::IEditController> controller(created);
        ASSERT_TRUE(component);
        ASSERT_TRUE(processor);
        ASSERT_TRUE(controller);
        // Casting between interfaces may shift the address, so the pointers themselves prove
        // nothing; COM's rule is that a query for FUnknown gives one fixed pointer per object.
        FUnknown* self = Identity(created);
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(Identity(component), self);
        EXPECT_EQ(Identity(processor), self);
        EXPECT_EQ(Identity(controller), self);
    }
}

// One reference count for the whole object, whichever interface holds it.
TEST_F(Instances, EveryAnswerAddsAReferenceToTheOneObject) {
    void* object = nullptr;
    ASSERT_EQ(Factory().createInstance(kCranzelClassId, Vst::IComponent::iid, &object), kResultOk);
    // Raw pointers on purpose: a smart pointer would add and drop references of its own and upset
    // the exact counts below.
    auto* component = static_cast<Vst::IComponent*>(object);
    void* asController = nullptr;
    ASSERT_EQ(component->queryInterface(Vst::IEditController::iid, &asController), kResultOk);
    auto* controller = static_cast<Vst::IEditController*>(asController);
    // The count goes 1 from createInstance, 2 from queryInterface, 3 here. Releasing twice through
    // the controller then also gives back a reference taken through the component, which works out
    // only with a shared counter. The last release ends the object, so neither pointer may be used
    // after it.
    EXPECT_EQ(component->addRef(), 3u);
    EXPECT_EQ(controller->release(), 2u);
    EXPECT_EQ(controller->release(), 1u);
    EXPECT_EQ(component->release(), 0u);
}

TEST_F(Instances, AnswersWhatHostsAskASingleComponentFor) {
    auto instance = NewInstance();
    ASSERT_TRUE(instance);
    const std::pair<const char*, const FUID&> answered[] = {
        {"IPluginBase", IPluginBase::iid},
        {"IEditController2", Vst::IEditController2::iid},
        {"IUnitInfo", Vst::IUnitInfo::iid},
        {"IProcessContextRequirements", Vst::IProcessContextRequirements::iid},
        {"IMidiMapping", Vst::IMidiMapping::iid},
        {"ChannelContext::IInfoListener", Vst::ChannelContext::IInfoListener::iid},
    };
    for (const auto& [name, iid] : answered) {
        void* object = nullptr;
        EXPECT_EQ(instance->Component().queryInterface(iid, &object), kResultOk) << name;
        // Stops the test on null, since the release below goes through this pointer.
        ASSERT_NE(object, nullptr) << name;
        // Returns the reference the query added; the instance keeps the object alive with its own.
        static_cast<FUnknown*>(object)->release();
    }
}

// A single component has no peer: a host that finds IConnectionPoint would try to
// connect the object to itself.
TEST_F(Instances, RefusesTheConnectionPoint) {
    auto instance = NewInstance();
    ASSERT_TRUE(instance);
    // Its own address is a handy non-null start value: the null check below then shows that the
    // refusal wrote to the pointer.
    void* object = &object;
    EXPECT_EQ(instance->Component().queryInterface(Vst::IConnectionPoint::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    // Set again, because the first refusal left it null and the second check would pass by itself.
    object = &object;
    EXPECT_EQ(Factory().createInstance(kCranzelClassId, Vst::IConnectionPoint::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST_F(Instances, NoControllerClassOfItsOwn) {
    auto instance = NewInstance();
    ASSERT_TRUE(instance);
    TUID controllerId{};
    // Tells the host that there is no separate controller class to create, so it has to ask the
    // component for IEditController.
    EXPECT_EQ(instance->Component().getControllerClassId(controllerId), kNotImplemented);
}

TEST_F(Instances, UnknownClassesAndInterfacesGiveNothing) {
    const FUID classId = FUID::fromTUID(kCranzelClassId);
    // Differs from the real ID in the last byte alone, 6D for 6C, so a comparison that stops short
    // of 16 bytes would accept it.
    const FUID neighbourClass(0xF2AEE70D, 0x00DE4F4E, 0x57716672, 0x43727A6D);
    FUID comOrderClass;  // the Windows byte order of the same four words
    // The first word is byte-reversed (F2AEE70D to 0DE7AEF2), the halves of the second are swapped
    // one by one (00DE to DE00, 4F4E to 4E4F), and the last two words stay as they are.
    ASSERT_TRUE(comOrderClass.fromString("0DE7AEF2DE004E4F5771667243727A6C"));
    const FUID madeUpInterface(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
    struct Case {
        const char* what;
        const FUID& cid;
        const FUID& iid;
    };
    // Rows pair a wrong class with a good interface or the right class with an unsupported one, so
    // a refusal has a single cause.
    const Case cases[] = {
        {"another class ID", neighbourClass, Vst::IComponent::iid},
        {"the class ID in COM byte order", comOrderClass, Vst::IComponent::iid},
        {"IPlugView", classId, IPlugView::iid},
        {"IPluginFactory", classId, IPluginFactory::iid},
        {"a made-up interface", classId, madeUpInterface},
    };
    for (const Case& c : cases) {
        void* object = &object;
        EXPECT_EQ(Factory().createInstance(c.cid, c.iid, &object), kNoInterface) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
    }
}

// Hosts initialize the component, then often the controller: the second call is a no-op.
TEST_F(Instances, InitializeThroughASecondDoorBuildsNothingTwice) {
    auto instance = NewInstance();
    ASSERT_TRUE(instance);
    // kResultFalse, not an error code: the object is already initialized and stays usable.
    EXPECT_EQ(instance->Controller().initialize(HostContext()), kResultFalse);
    FUnknownPtr<IPluginBase> base(&instance->Component());
    ASSERT_TRUE(base);
    EXPECT_EQ(base->initialize(HostContext()), kResultFalse);
    // Had a repeated call appended to the lists, there would be more than the bypass and five
    // percentages here, and more than one bus each way below.
    EXPECT_EQ(instance->Controller().getParameterCount(), 6);
    EXPECT_EQ(instance->Component().getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(instance->Component().getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(instance->Units().getUnitCount(), 1);
}

TEST_F(Instances, AreIndependentOfEachOther) {
    auto first = NewInstance();
    auto second = NewInstance();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Both values are set before either is read: with shared storage the first instance would read
    // back 0.1.
    ASSERT_EQ(first->Controller().setParamNormalized(3, 0.8), kResultOk);
    ASSERT_EQ(second->Controller().setParamNormalized(3, 0.1), kResultOk);
    EXPECT_DOUBLE_EQ(first->Controller().getParamNormalized(3), 0.8);
    EXPECT_DOUBLE_EQ(second->Controller().getParamNormalized(3), 0.1);
    // The stored side holds plain percentages, 0.8 being 80.0, and must be separate per instance
    // too.
    EXPECT_DOUBLE_EQ(first->StoredValues().at(3), 80.0);
    EXPECT_DOUBLE_EQ(second->StoredValues().at(3), 10.0);
}

}  // namespace
}  // namespace cranzel::test
