// What a host reads before it makes anything: the module's entry points, the factory
// and class descriptions byte for byte, the class ID, the argument checks, the
// factory's lifetime, and the moduleinfo.json that hosts read instead of loading the
// module.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "bundle_test.h"
#include "file_text.h"
#include "module_library.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// A fixed text field as the host sees it: the text, then zeros up to the field's end.
template <typename Char, std::size_t N>
::testing::AssertionResult FieldHolds(const Char (&field)[N], std::basic_string_view<Steinberg::Vst::TChar> text) {
    // The text must leave room for at least one terminating zero, so a text of exactly N units is
    // refused as well.
    if (text.size() >= N) return ::testing::AssertionFailure() << "text longer than its field";
    for (std::size_t i = 0; i < N; ++i) {
        // Past the end of the text every unit must be zero, not just the first, so leftovers
        // behind the terminator are found.
        const auto expected = i < text.size() ? static_cast<uint16_t>(text[i]) : uint16_t{0};
        // Goes through the unsigned type of the same width first. Where char is signed, the byte
        // 0xA5 is -91 and would widen to 65445; this way it stays 165. The same line serves 8-bit
        // and 16-bit fields.
        const auto actual = static_cast<uint16_t>(static_cast<std::make_unsigned_t<Char>>(field[i]));
        if (actual != expected)
            return ::testing::AssertionFailure() << "unit " << i << " is " << actual << ", expected " << expected;
    }
    return ::testing::AssertionSuccess();
}

std::array<uint8_t, 16> BytesOf(const TUID cid) {
    std::array<uint8_t, 16> bytes{};
    // A TUID parameter is really a pointer, so the length has to come from the array; sizeof cid
    // would give the size of a pointer.
    std::memcpy(bytes.data(), cid, bytes.size());
    return bytes;
}

// The four words in this platform's memory order (the entry point suites of each
// platform check the exact bytes).
const std::array<uint8_t, 16> kClassIdBytes = BytesOf(kCranzelClassId);

std::string CidText(const TUID cid) {
    FUID::String text{};
    // Goes through FUID instead of printing the bytes in memory order, because that order differs
    // between platforms while the text does not.
    FUID::fromTUID(cid).toString(text);
    return text;
}

// Output structures start as garbage, so a field the factory leaves alone shows.
template <typename T>
T Garbage() {
    T value;
    // The fill value is not zero, so an untouched field fails FieldHolds even when the expected
    // text is empty. The cast to void* lets memset overwrite a type that may have a constructor.
    std::memset(static_cast<void*>(&value), 0xA5, sizeof value);
    return value;
}

// Adds access to the later factory interfaces to the loaded bundle. The tests that count
// references or callers do not use it: they open the module themselves, so that no reference held
// by the fixture enters the counts.
class ClassFactory : public BundleTest {
protected:
    // The newer descriptions come through the factory's later interfaces, as hosts ask for them.
    IPluginFactory3& Factory3() {
        // Kept in a member so that the returned reference stays valid after this call; each call
        // queries again and replaces the pointer held before.
        factory3_ = FUnknownPtr<IPluginFactory3>(&Factory());
        EXPECT_TRUE(factory3_);
        return *factory3_;
    }

private:
    IPtr<IPluginFactory3> factory3_;
};

TEST(ModuleEntryPoints, InitAndExitCountTheirCallers) {
    // Each call is made by hand here, so the count of users is known throughout: 1, 2, 1, 0, and
    // then one exit too many.
    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_TRUE(library.InitDll());
    EXPECT_TRUE(library.InitDll());
    EXPECT_TRUE(library.ExitDll());
    EXPECT_TRUE(library.ExitDll());
    EXPECT_FALSE(library.ExitDll()) << "one ExitDll more than InitDll";
    EXPECT_TRUE(library.InitDll());  // back to no users
}

TEST_F(ClassFactory, DescribesTheVendorByteForByte) {
    auto info = Garbage<PFactoryInfo>();
    ASSERT_EQ(Factory().getFactoryInfo(&info), kResultOk);
    EXPECT_TRUE(FieldHolds(info.vendor, STR16("orlinvex")));
    // An empty text still checks the whole field, so the factory has to zero all of it.
    EXPECT_TRUE(FieldHolds(info.url, STR16("")));
    EXPECT_TRUE(FieldHolds(info.email, STR16("")));
    EXPECT_EQ(info.flags, 0x10) << "kUnicode alone";
}

TEST_F(ClassFactory, RegistersOneClass) { EXPECT_EQ(Factory().countClasses(), 1); }

TEST_F(ClassFactory, ClassInfoDescribesTheEffect) {
    auto info = Garbage<PClassInfo>();
    ASSERT_EQ(Factory().getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(BytesOf(info.cid), kClassIdBytes);
    // The SDK's kManyInstances: the host may create as many instances as it likes.
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_TRUE(FieldHolds(info.category, STR16("Audio Module Class")));
    EXPECT_TRUE(FieldHolds(info.name, STR16("CRANZEL")));
}

TEST_F(ClassFactory, ClassInfo2DescribesTheEffect) {
    auto info = Garbage<PClassInfo2>();
    ASSERT_EQ(Factory3().getClassInfo2(0, &info), kResultOk);
    EXPECT_EQ(BytesOf(info.cid), kClassIdBytes);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_TRUE(FieldHolds(info.category, STR16("Audio Module Class")));
    EXPECT_TRUE(FieldHolds(info.name, STR16("CRANZEL")));
    EXPECT_EQ(info.classFlags, 2u) << "simple mode supported, not distributable";
    EXPECT_TRUE(FieldHolds(info.subCategories, STR16("Fx")));
    // The vendor is given only in the factory's own description; the class entry leaves it empty.
    EXPECT_TRUE(FieldHolds(info.vendor, STR16("")));
    EXPECT_TRUE(FieldHolds(info.version, STR16("1.0.0")));
    EXPECT_TRUE(FieldHolds(info.sdkVersion, STR16("VST 3.8.1")));
}

TEST_F(ClassFactory, UnicodeClassInfoDescribesTheEffect) {
    auto info = Garbage<PClassInfoW>();
    ASSERT_EQ(Factory3().getClassInfoUnicode(0, &info), kResultOk);
    EXPECT_EQ(BytesOf(info.cid), kClassIdBytes);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    // In this structure the category and subcategories are still 8-bit text, while the name,
    // vendor and versions are 16-bit. FieldHolds takes its width from each field.
    EXPECT_TRUE(FieldHolds(info.category, STR16("Audio Module Class")));
    EXPECT_TRUE(FieldHolds(info.name, STR16("CRANZEL")));
    EXPECT_EQ(info.classFlags, 2u);
    EXPECT_TRUE(FieldHolds(info.subCategories, STR16("Fx")));
    EXPECT_TRUE(FieldHolds(info.vendor, STR16("")));
    EXPECT_TRUE(FieldHolds(info.version, STR16("1.0.0")));
    EXPECT_TRUE(FieldHolds(info.sdkVersion, STR16("VST 3.8.1")));
}

// Projects store the class ID; its text form must not depend on the platform.
TEST_F(ClassFactory, ClassIdHasItsTextFormAndWords) {
    PClassInfo info{};
    ASSERT_EQ(Factory().getClassInfo(0, &info), kResultOk);
    // The four words one after another, F2AEE70D 00DE4F4E 57716672 43727A6C, whatever their byte
    // order in memory.
    EXPECT_EQ(CidText(info.cid), "F2AEE70D00DE4F4E5771667243727A6C");
    const FUID id = FUID::fromTUID(info.cid);
    EXPECT_EQ(id.getLong1(), 0xF2AEE70Du);
    EXPECT_EQ(id.getLong2(), 0x00DE4F4Eu);
    EXPECT_EQ(id.getLong3(), 0x57716672u) << "manufacturer code Wqfr";
    EXPECT_EQ(id.getLong4(), 0x43727A6Cu) << "plug-in code Crzl";
    // Building the ID from its words must give the same ID as reading it from the factory's bytes.
    EXPECT_EQ(FUID(0xF2AEE70D, 0x00DE4F4E, 0x57716672, 0x43727A6C), id);
}

TEST_F(ClassFactory, RefusesBadIndexesAndNullResults) {
    // IPluginFactory3 extends the two earlier interfaces, so this one pointer reaches every call
    // in the table.
    FUnknownPtr<IPluginFactory3> factory(&Factory());
    ASSERT_TRUE(factory);
    PClassInfo info{};
    PClassInfo2 info2{};
    PClassInfoW infoW{};
    // The calls are wrapped so that they run in the loop, where a failure can name the one that
    // caused it. Only index 0 is valid; the null cases use it, so that the pointer is the only
    // thing wrong.
    const std::pair<const char*, std::function<tresult()>> cases[] = {
        {"getClassInfo(1)", [&] { return factory->getClassInfo(1, &info); }},
        {"getClassInfo(-1)", [&] { return factory->getClassInfo(-1, &info); }},
        {"getClassInfo(0x7FFFFFFF)", [&] { return factory->getClassInfo(0x7FFFFFFF, &info); }},
        {"getClassInfo(0, null)", [&] { return factory->getClassInfo(0, nullptr); }},
        {"getClassInfo2(1)", [&] { return factory->getClassInfo2(1, &info2); }},
        {"getClassInfo2(-1)", [&] { return factory->getClassInfo2(-1, &info2); }},
        {"getClassInfo2(0, null)", [&] { return factory->getClassInfo2(0, nullptr); }},
        {"getClassInfoUnicode(1)", [&] { return factory->getClassInfoUnicode(1, &infoW); }},
        {"getClassInfoUnicode(-1)", [&] { return factory->getClassInfoUnicode(-1, &infoW); }},
        {"getClassInfoUnicode(0, null)", [&] { return factory->getClassInfoUnicode(0, nullptr); }},
        {"getFactoryInfo(null)", [&] { return factory->getFactoryInfo(nullptr); }},
    };
    for (const auto& [call, run] : cases) EXPECT_EQ(run(), kInvalidArgument) << call;
}

TEST_F(ClassFactory, AnswersItsThreeInterfacesAsOneObject) {
    FUnknownPtr<IPluginFactory2> factory2(&Factory());
    FUnknownPtr<IPluginFactory3> factory3(&Factory());
    ASSERT_TRUE(factory2);
    ASSERT_TRUE(factory3);
    // By the COM identity rule, asking any interface of an object for FUnknown gives the same
    // pointer. Equal pointers here prove that the interfaces belong to one object.
    FUnknownPtr<FUnknown> a(&Factory()), b(factory3.getInterface());
    EXPECT_EQ(a.getInterface(), b.getInterface());
    EXPECT_EQ(factory3->setHostContext(HostContext()), kNotImplemented);

    // Starts as a non-null pointer, its own address, so the null check below shows that the failed
    // query cleared it.
    void* object = &object;
    EXPECT_EQ(Factory().queryInterface(Vst::IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST(FactoryLifetime, EveryCallHandsOutAReferenceToTheSameFactory) {
    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    ASSERT_TRUE(library.Enter());
    IPluginFactory* first = library.GetPluginFactory();
    IPluginFactory* second = library.GetPluginFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // addRef returns the new count: two from the calls above plus this one. The releases then
    // bring it to 2, 1 and 0, and neither pointer may be used after the last.
    EXPECT_EQ(first->addRef(), 3u) << "two calls, two references";
    EXPECT_EQ(first->release(), 2u);
    second->release();
    EXPECT_EQ(first->release(), 0u);
    EXPECT_TRUE(library.Leave());
}

// A host that scans, lets go of everything and comes back later.
TEST(FactoryLifetime, ANewFactoryAfterTheLastReleaseHasOneClass) {
    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    ASSERT_TRUE(library.Enter());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        IPluginFactory* factory = library.GetPluginFactory();
        ASSERT_NE(factory, nullptr);
        // A factory that registered its class again on each return would count two in the second
        // round; index 1 below guards against the same thing.
        EXPECT_EQ(factory->countClasses(), 1);
        PClassInfo info{};
        EXPECT_EQ(factory->getClassInfo(0, &info), kResultOk);
        EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
        // Zero means that the last reference is gone, so the next round has to obtain the factory
        // anew.
        EXPECT_EQ(factory->release(), 0u);
    }
    EXPECT_TRUE(library.Leave());
}

TEST(FactoryLifetime, InstancesOutliveTheFactory) {
    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    ASSERT_TRUE(library.Enter());
    IPluginFactory* factory = library.GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(kCranzelClassId, Vst::IComponent::iid, &object), kResultOk);
    // createInstance already handed over one reference; owned takes it without adding another.
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    // The count reaches zero with the component alive, so the instance holds no reference to the
    // factory. Everything below runs without one.
    EXPECT_EQ(factory->release(), 0u);

    auto context = host::MakeHostObject<host::HostApplication>(kTestHostName);
    ASSERT_EQ(component->initialize(context), kResultOk);
    // The controller is asked of the component itself, so both interfaces come from the object
    // made above, with no second class to create.
    FUnknownPtr<Vst::IEditController> controller(component);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->getParameterCount(), 6);
    EXPECT_EQ(component->terminate(), kResultOk);
    // Both references are dropped before Leave. Left to their destructors, they would be released
    // after the module had been told that its user was gone.
    controller = nullptr;
    component = nullptr;
    EXPECT_TRUE(library.Leave());
}

std::vector<std::string> SplitSubCategories(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    // The added separator ends the last part, so no extra step is needed after the loop. Empty
    // parts are dropped: "Fx" gives one part, "A||B" gives two and an empty text gives none.
    for (char c : text + "|") {
        if (c != '|') {
            part.push_back(c);
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

// Hosts that find moduleinfo.json trust it instead of asking the factory.
TEST_F(ClassFactory, ModuleInfoSaysWhatTheFactorySays) {
    const std::string text = ReadFile(BundlePath() / "Contents" / "Resources" / "moduleinfo.json");
    // The last argument turns exceptions off, so malformed text gives a discarded value and the
    // test can fail with the text in its message.
    const nlohmann::json info = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(info.is_discarded()) << text;

    // This is the module's name, spelled differently from the class name CRANZEL, which is
    // compared further down.
    EXPECT_EQ(info.value("Name", ""), "Cranzel");
    EXPECT_EQ(info.value("Version", ""), "1.0.0");

    PFactoryInfo factoryInfo{};
    ASSERT_EQ(Factory().getFactoryInfo(&factoryInfo), kResultOk);
    const nlohmann::json& described = info["Factory Info"];
    // The fallback is "?" because these texts may rightly be empty: with an empty fallback, a
    // missing key would pass as an empty URL.
    EXPECT_EQ(described.value("Vendor", "?"), factoryInfo.vendor);
    EXPECT_EQ(described.value("URL", "?"), factoryInfo.url);
    EXPECT_EQ(described.value("E-Mail", "?"), factoryInfo.email);
    // Each fallback is the opposite of what the factory reports. Its flags are kUnicode alone, so
    // a missing Unicode key reads false and the other two read true, and all three then fail.
    EXPECT_EQ(described["Flags"].value("Unicode", false), (factoryInfo.flags & PFactoryInfo::kUnicode) != 0);
    EXPECT_EQ(described["Flags"].value("Classes Discardable", true),
              (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0);
    EXPECT_EQ(described["Flags"].value("Component Non Discardable", true),
              (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0);

    const nlohmann::json& classes = info["Classes"];
    ASSERT_TRUE(classes.is_array());
    // The sizes must agree before the first entry is read, and they also show that the file lists
    // no class the factory lacks.
    ASSERT_EQ(classes.size(), static_cast<std::size_t>(Factory().countClasses()));
    PClassInfo2 classInfo{};
    ASSERT_EQ(Factory3().getClassInfo2(0, &classInfo), kResultOk);
    const nlohmann::json& entry = classes[0];
    EXPECT_EQ(entry.value("CID", ""), CidText(classInfo.cid));
    EXPECT_EQ(entry.value("Category", ""), classInfo.category);
    EXPECT_EQ(entry.value("Name", ""), classInfo.name);
    EXPECT_EQ(entry.value("Vendor", "?"), classInfo.vendor);
    EXPECT_EQ(entry.value("Version", ""), classInfo.version);
    EXPECT_EQ(entry.value("SDKVersion", ""), classInfo.sdkVersion);
    // The file holds a list where the factory holds one text joined by bars, so the text is split
    // before the two are compared.
    EXPECT_EQ(entry.value("Sub Categories", std::vector<std::string>{}), SplitSubCategories(classInfo.subCategories));
    // -1 can match neither the flags nor the cardinality, so a missing key fails.
    EXPECT_EQ(entry.value("Class Flags", -1), static_cast<int>(classInfo.classFlags));
    EXPECT_EQ(entry.value("Cardinality", -1), classInfo.cardinality);
}

}  // namespace
}  // namespace cranzel::test
