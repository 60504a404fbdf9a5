// The class factory as a host sees it: descriptions byte for byte, text conversion
// at the field limits, createInstance's answers and the factory's own lifetime.

#include "vst3/plugin_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "class_info_checks.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "test_effect.h"

namespace cranzel::test {
namespace {

using Steinberg::char16;
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultOk;
using Steinberg::PClassInfo;
using Steinberg::PClassInfo2;
using Steinberg::PClassInfoW;
using Steinberg::PFactoryInfo;

// Registers classes with a factory, reads their descriptions back and creates objects from them.
// The fixture owns one factory reference, and ObservedFactory raises a flag when the object is
// destroyed, so lifetimes can be checked after the pointer is dead. Three create functions play
// success, a null result and an exception, while TestEffect's live count reveals objects left
// behind. The conversion tests build a factory per case, since their cases reuse one class ID.
constexpr Steinberg::TUID kTestClassId = INLINE_UID(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
// Serves as an ID nobody registered in one test and as the class whose creation fails in another.
constexpr Steinberg::TUID kOtherClassId = INLINE_UID(0x01010101, 0x02020202, 0x03030303, 0x04040404);

// Records whether the factory object went away.
class ObservedFactory final : public CPluginFactory {
public:
    // Keeps a reference to the flag, so the flag must outlive the factory.
    ObservedFactory(const PFactoryInfo& info, bool& destroyed) : CPluginFactory(info), destroyed_(destroyed) {}

private:
    // Private, so a test cannot delete the factory or put it on the stack; it has to go through
    // release().
    ~ObservedFactory() override { destroyed_ = true; }
    bool& destroyed_;
};

// Stores the context's own address in the pointer it refers to, which lets a test see that the
// context given at registration arrived. The new object's first reference passes to the caller.
Steinberg::FUnknown* CreateTestEffect(void* context) {
    if (context != nullptr) *static_cast<void**>(context) = context;
    return static_cast<Steinberg::Vst::IAudioProcessor*>(new TestEffect);
}

Steinberg::FUnknown* CreateNothing(void*) { return nullptr; }

Steinberg::FUnknown* CreateThrowing(void*) { throw std::runtime_error("construction failed"); }

PFactoryInfo TestFactoryInfo() {
    return PFactoryInfo("vendor", "https://example.com", "mail@example.com", PFactoryInfo::kUnicode);
}

PClassInfo2 TestClassInfo(const char* name = "Test Effect") {
    return PClassInfo2(kTestClassId, PClassInfo::kManyInstances, "Audio Module Class", name, 2, "Fx|Delay",
                       "class vendor", "1.2.3", "VST 3.8.1");
}

// The text of a fixed field that may use every unit without a terminator.
std::u16string Field16(const char16 (&field)[PClassInfo::kNameSize]) {
    // The bound is tested before the unit is read, because a full field of 64 units has no
    // terminator to stop at.
    std::size_t length = 0;
    while (length < PClassInfo::kNameSize && field[length] != 0) ++length;
    return std::u16string(field, field + length);
}

class PluginFactoryTest : public ::testing::Test {
protected:
    PluginFactoryTest() : factory_(new ObservedFactory(TestFactoryInfo(), destroyed_)) {}
    ~PluginFactoryTest() override {
        // A test that has already dropped the last reference leaves the flag set; releasing again
        // would touch a destroyed object.
        if (!destroyed_) factory_->release();
    }

    // Declared before factory_, so it is initialized before the factory receives a reference to
    // it.
    bool destroyed_ = false;
    ObservedFactory* factory_;
};

TEST_F(PluginFactoryTest, DescribesTheFactoryAndItsClassesByteForByte) {
    const PClassInfo2 registered = TestClassInfo();
    ASSERT_TRUE(factory_->registerClass(&registered, CreateTestEffect));
    ASSERT_EQ(factory_->countClasses(), 1);

    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory_->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_TRUE(SameBytes(factoryInfo, TestFactoryInfo()));

    PClassInfo info;
    ASSERT_EQ(factory_->getClassInfo(0, &info), kResultOk);
    EXPECT_TRUE(
        SameBytes(info, PClassInfo(kTestClassId, PClassInfo::kManyInstances, "Audio Module Class", "Test Effect")));

    PClassInfo2 info2;
    ASSERT_EQ(factory_->getClassInfo2(0, &info2), kResultOk);
    EXPECT_TRUE(SameBytes(info2, registered));

    PClassInfoW infoW;
    ASSERT_EQ(factory_->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_TRUE(SameBytes(infoW, PClassInfoW(kTestClassId, PClassInfo::kManyInstances, "Audio Module Class",
                                             u"Test Effect", 2, "Fx|Delay", u"class vendor", u"1.2.3", u"VST 3.8.1")));
}

TEST_F(PluginFactoryTest, RefusesBadIndexesAndNullResults) {
    const PClassInfo2 registered = TestClassInfo();
    ASSERT_TRUE(factory_->registerClass(&registered, CreateTestEffect));

    // One object answers for all three factory versions. With one class registered, 1 is the first
    // index past the end.
    ExpectClassInfoRefusals(*factory_, *factory_, *factory_, {-1, 1, 2, 0x7FFFFFFF});
    EXPECT_EQ(factory_->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryTest, RegistrationNeedsADescriptionAndACreateFunction) {
    const PClassInfo2 registered = TestClassInfo();
    // The cast selects the PClassInfo2 overload, as a bare nullptr would fit several description
    // types.
    EXPECT_FALSE(factory_->registerClass(static_cast<const PClassInfo2*>(nullptr), CreateTestEffect));
    EXPECT_FALSE(factory_->registerClass(&registered, nullptr));
    EXPECT_EQ(factory_->countClasses(), 0);
    EXPECT_FALSE(factory_->isClassRegistered(Steinberg::FUID::fromTUID(kTestClassId)));

    EXPECT_TRUE(factory_->registerClass(&registered, CreateTestEffect));
    EXPECT_TRUE(factory_->isClassRegistered(Steinberg::FUID::fromTUID(kTestClassId)));
    EXPECT_FALSE(factory_->isClassRegistered(Steinberg::FUID::fromTUID(kOtherClassId)));
}

// The unicode description is the UTF-8 one converted, cut at the field size.
TEST_F(PluginFactoryTest, ConvertsUtf8NamesToUtf16AtTheFieldLimit) {
    struct Case {
        const char* label;
        std::string name;
        std::u16string expected;
    };
    // The 8-bit name is first cut to 64 bytes, then converted. With 63 letters and a two-byte
    // character, only the lead byte fits, and the incomplete character is dropped, leaving 63
    // units. With 62 letters, two of four bytes fit and 62 units remain. The 80-letter name fills
    // all 64 units without a terminator. Invalid UTF-8 empties the whole name instead of keeping
    // its valid start.
    const std::vector<Case> cases = {
        {"ascii", "CRANZEL", u"CRANZEL"},
        {"multi-byte characters", "Cr\xC3\xA0nzel \xE2\x9C\x93 \xF0\x9F\x98\x80", u"Cr\u00E0nzel \u2713 \U0001F600"},
        {"longer than the field", std::string(80, 'a'), std::u16string(64, u'a')},
        {"two-byte character cut by the field", std::string(63, 'a') + "\xC3\xA9", std::u16string(63, u'a')},
        {"four-byte character cut by the field", std::string(62, 'a') + "\xF0\x9F\x98\x80", std::u16string(62, u'a')},
        {"not UTF-8", "bad \xFF\xFE name", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool destroyed = false;
        auto* factory = new ObservedFactory(TestFactoryInfo(), destroyed);
        const PClassInfo2 registered = TestClassInfo(c.name.c_str());
        ASSERT_TRUE(factory->registerClass(&registered, CreateTestEffect));
        PClassInfoW infoW;
        ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
        EXPECT_EQ(Field16(infoW.name), c.expected);
        // What is not text is zero.
        for (std::size_t i = c.expected.size(); i < PClassInfo::kNameSize; ++i)
            EXPECT_EQ(infoW.name[i], 0) << "at " << i;
        factory->release();
        EXPECT_TRUE(destroyed);
    }
}

// A class registered in its unicode form keeps it as given; the 8-bit forms are UTF-8.
TEST_F(PluginFactoryTest, ConvertsUtf16NamesToUtf8AtTheFieldLimit) {
    struct Case {
        const char* label;
        std::u16string name;
        std::string expected;
    };
    // Here the limit is 64 bytes of UTF-8. Thirty-two two-byte characters fill it exactly, with no
    // terminator. Sixty-three letters and a two-byte character would need 65 bytes, so that
    // character is left out whole. A lone surrogate has no UTF-8 form and empties the name.
    const std::vector<Case> cases = {
        {"multi-byte characters", u"Cr\u00E0nzel \u2713", "Cr\xC3\xA0nzel \xE2\x9C\x93"},
        {"exactly the field", std::u16string(32, u'\u00E9'),
         [] {
             std::string text;
             for (int i = 0; i < 32; ++i) text += "\xC3\xA9";
             return text;
         }()},
        {"character cut by the field", std::u16string(63, u'a') + u"\u00E9", std::string(63, 'a')},
        {"unpaired surrogate", std::u16string(u"x") + char16_t(0xD800) + u"y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool destroyed = false;
        auto* factory = new ObservedFactory(TestFactoryInfo(), destroyed);
        PClassInfoW registered(kTestClassId, PClassInfo::kManyInstances, "Audio Module Class", c.name.c_str(), 2, "Fx",
                               u"vendor", u"1.0", u"VST 3.8.1");
        ASSERT_TRUE(factory->registerClass(&registered, CreateTestEffect));

        PClassInfoW infoW;
        ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
        // The unicode record comes back untouched, even where its name cannot be converted.
        EXPECT_TRUE(SameBytes(infoW, registered));

        PClassInfo2 info2;
        ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
        // The length is bounded because a name that fills the field has no terminator.
        EXPECT_EQ(std::string(info2.name, strnlen(info2.name, sizeof(info2.name))), c.expected);
        // Fields are converted one by one: the vendor survives even in the case whose name turns
        // out empty.
        EXPECT_STREQ(info2.vendor, "vendor");
        EXPECT_STREQ(info2.subCategories, "Fx");
        EXPECT_EQ(info2.classFlags, 2u);
        factory->release();
    }
}

TEST_F(PluginFactoryTest, FirstVersionDescriptionsLeaveTheLaterFieldsEmpty) {
    // This older record carries just the ID, cardinality, category and name; the fields added
    // later must read as zero.
    const PClassInfo registered(kTestClassId, 1, "Service", "Old Style");
    ASSERT_TRUE(factory_->registerClass(&registered, CreateTestEffect));

    PClassInfo2 info2;
    ASSERT_EQ(factory_->getClassInfo2(0, &info2), kResultOk);
    EXPECT_TRUE(
        SameBytes(info2, PClassInfo2(kTestClassId, 1, "Service", "Old Style", 0, nullptr, nullptr, nullptr, nullptr)));
    PClassInfoW infoW;
    ASSERT_EQ(factory_->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(Field16(infoW.name), u"Old Style");
}

TEST_F(PluginFactoryTest, CreateInstanceHandsOutTheRequestedInterface) {
    void* seenContext = nullptr;
    const PClassInfo2 registered = TestClassInfo();
    ASSERT_TRUE(factory_->registerClass(&registered, CreateTestEffect, &seenContext));

    void* obj = nullptr;
    ASSERT_EQ(
        factory_->createInstance(reinterpret_cast<const char*>(kTestClassId), Steinberg::Vst::IComponent::iid, &obj),
        kResultOk);
    ASSERT_NE(obj, nullptr);
    // CreateTestEffect wrote this address through the context, so the pointer given to
    // registerClass reached it.
    EXPECT_EQ(seenContext, &seenContext);
    EXPECT_EQ(TestEffect::LiveInstances(), 1);
    // The interface holds the only reference: the creator's was given back.
    EXPECT_EQ(static_cast<Steinberg::Vst::IComponent*>(obj)->release(), 0u);
    EXPECT_EQ(TestEffect::LiveInstances(), 0);
}

TEST_F(PluginFactoryTest, CreateInstanceFailuresLeaveNoObjectBehind) {
    const PClassInfo2 effectClass = TestClassInfo();
    PClassInfo2 failingClass = TestClassInfo("Failing");
    // TestClassInfo gives each record the same class ID, so it is overwritten here to keep the
    // three classes apart.
    std::memcpy(failingClass.cid, kOtherClassId, sizeof(Steinberg::TUID));
    constexpr Steinberg::TUID kThrowingClassId = INLINE_UID(0x0A0A0A0A, 0, 0, 0);
    PClassInfo2 throwingClass = TestClassInfo("Throwing");
    std::memcpy(throwingClass.cid, kThrowingClassId, sizeof(Steinberg::TUID));
    ASSERT_TRUE(factory_->registerClass(&effectClass, CreateTestEffect));
    ASSERT_TRUE(factory_->registerClass(&failingClass, CreateNothing));
    ASSERT_TRUE(factory_->registerClass(&throwingClass, CreateThrowing));

    constexpr Steinberg::TUID kUnknownClassId = INLINE_UID(0xDEADBEEF, 0, 0, 0);
    struct Case {
        const char* label;
        const Steinberg::int8* cid;
        const Steinberg::int8* iid;
    };
    // All four rows must answer kNoInterface, including the exception, which may not reach the
    // host. In the last row an effect is created and then refuses the interface, so the factory
    // has to release it for the live count to be zero.
    const Case cases[] = {
        {"unknown class", kUnknownClassId, Steinberg::Vst::IComponent::iid},
        {"creation fails", kOtherClassId, Steinberg::Vst::IComponent::iid},
        {"creation throws", kThrowingClassId, Steinberg::Vst::IComponent::iid},
        {"interface not answered", kTestClassId, Steinberg::IPluginFactory::iid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int sentinel = 0;
        void* obj = &sentinel;
        EXPECT_EQ(
            factory_->createInstance(reinterpret_cast<const char*>(c.cid), reinterpret_cast<const char*>(c.iid), &obj),
            kNoInterface);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(TestEffect::LiveInstances(), 0);
    }

    int sentinel = 0;
    void* obj = &sentinel;
    // Missing arguments get a different answer from unknown classes, and the result is still
    // cleared when the class ID is null.
    EXPECT_EQ(factory_->createInstance(nullptr, Steinberg::Vst::IComponent::iid, &obj), kInvalidArgument);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory_->createInstance(reinterpret_cast<const char*>(kTestClassId), nullptr, &obj), kInvalidArgument);
    EXPECT_EQ(
        factory_->createInstance(reinterpret_cast<const char*>(kTestClassId), Steinberg::Vst::IComponent::iid, nullptr),
        kInvalidArgument);
    EXPECT_EQ(TestEffect::LiveInstances(), 0);
}

TEST_F(PluginFactoryTest, AnswersItsInterfacesAndGoesWithItsLastReference) {
    const Steinberg::FUID interfaces[] = {Steinberg::FUnknown::iid, Steinberg::IPluginFactory::iid,
                                          Steinberg::IPluginFactory2::iid, Steinberg::IPluginFactory3::iid};
    // Holds a reference through the loop, giving each interface's FUnknown an address to be
    // compared with.
    Steinberg::FUnknown* identity = nullptr;
    ASSERT_EQ(factory_->queryInterface(Steinberg::FUnknown::iid, reinterpret_cast<void**>(&identity)), kResultOk);
    for (const Steinberg::FUID& iid : interfaces) {
        void* obj = nullptr;
        ASSERT_EQ(factory_->queryInterface(iid, &obj), kResultOk);
        Steinberg::FUnknown* again = nullptr;
        // Each round takes two references, one for the interface and one for its FUnknown, and
        // gives both back, so the count is unchanged for the checks at the end.
        static_cast<Steinberg::FUnknown*>(obj)->queryInterface(Steinberg::FUnknown::iid,
                                                               reinterpret_cast<void**>(&again));
        EXPECT_EQ(again, identity);
        again->release();
        static_cast<Steinberg::FUnknown*>(obj)->release();
    }
    // Any non-null start value will do; it shows that a refused query clears the result.
    void* obj = &obj;
    EXPECT_EQ(factory_->queryInterface(Steinberg::Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory_->setHostContext(nullptr), Steinberg::kNotImplemented);

    // Leaves the fixture's reference as the last one, so the factory must survive this release and
    // go with the next. The fixture's destructor then sees the flag and does not release again.
    identity->release();
    EXPECT_FALSE(destroyed_);
    EXPECT_EQ(factory_->release(), 0u);
    EXPECT_TRUE(destroyed_);
}

}  // namespace
}  // namespace cranzel::test
