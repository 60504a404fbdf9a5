// The module as a host meets it: loaded with dlopen, entered through its exports,
// asked for its factory and instances, from one thread and from eight.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "class_info_checks.h"
#include "module_copy.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "process_environment.h"
#include "test_host_context.h"
#include "test_probe.h"

namespace cranzel::test {

// Loads private copies of the module and drives them through their exports: a factory from
// GetPluginFactory, objects from createInstance, further interfaces from queryInterface. Take,
// Create and Query own the references they receive. Tests declare the ModuleCopy before these
// owners, because its destructor unloads the code their release calls run in. An ITestProbe
// instance reports the module's live instances and published path, and counts as a live instance
// itself.
DEF_CLASS_IID(ITestProbe)

namespace {

namespace Vst = Steinberg::Vst;
using Steinberg::kNoInterface;
using Steinberg::kResultOk;
using Steinberg::PClassInfo;
using Steinberg::PClassInfo2;
using Steinberg::PClassInfoW;
using Steinberg::PFactoryInfo;

// The plug-in's class ID as hosts store it.
constexpr Steinberg::TUID kCranzelClassId = INLINE_UID(0xF2AEE70D, 0x00DE4F4E, 0x57716672, 0x43727A6C);
constexpr const char* kCranzelClassIdText = "F2AEE70D00DE4F4E5771667243727A6C";

// The factory reference a GetPluginFactory call hands out, given back at scope end.
using FactoryPtr = std::unique_ptr<Steinberg::IPluginFactory, void (*)(Steinberg::IPluginFactory*)>;
// Takes over the caller's reference without adding one. A null factory gives an empty pointer,
// whose deleter does not run, so tests can assert on it.
FactoryPtr Take(Steinberg::IPluginFactory* factory) {
    return FactoryPtr(factory, [](Steinberg::IPluginFactory* f) { f->release(); });
}

// Returns null when creation is refused; otherwise owned() adopts the reference createInstance
// handed out. The cast from void* is valid only if iid belongs to Interface, so pass a matching
// pair.
template <typename Interface>
Steinberg::IPtr<Interface> Create(Steinberg::IPluginFactory& factory, const Steinberg::TUID iid = Interface::iid) {
    void* obj = nullptr;
    if (factory.createInstance(reinterpret_cast<const char*>(kCranzelClassId), iid, &obj) != kResultOk) return nullptr;
    return Steinberg::owned(static_cast<Interface*>(obj));
}

// The reference added by queryInterface is adopted here, so the result keeps the object alive
// independently of the pointer it was asked through.
template <typename Interface>
Steinberg::IPtr<Interface> Query(Steinberg::FUnknown* object) {
    void* obj = nullptr;
    if (object->queryInterface(Interface::iid, &obj) != kResultOk) return nullptr;
    return Steinberg::owned(static_cast<Interface*>(obj));
}

// A path that does not fit yields a marker text, which makes the caller's comparison fail visibly.
std::string PublishedModulePath(ITestProbe& probe) {
    std::array<char, 4096> buffer{};
    return probe.publishedModulePath(buffer.data(), static_cast<Steinberg::int32>(buffer.size())) ? buffer.data()
                                                                                                  : "<too long>";
}

TEST(ModuleExports, AreExactlyTheFiveEntryPoints) {
    // Lists the dynamic symbols the module defines; the quotes keep paths with spaces in one
    // piece.
    const std::string command =
        std::string("'") + CRANZEL_NM + "' -D --defined-only '" + CRANZEL_TEST_MODULE_FILE + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> exported;
    char line[1024];
    while (fgets(line, sizeof(line), pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // Drops a symbol version, so "InitDll@@V1" would count as "InitDll"; a name without '@' is
        // kept whole.
        exported.insert(name.substr(0, name.find('@')));
    }
    EXPECT_EQ(exported, (std::set<std::string>{"ExitDll", "GetPluginFactory", "InitDll", "ModuleEntry", "ModuleExit"}));
}

TEST(ModuleExports, TheFactoryDescribesTheOneClassByteForByte) {
    ModuleCopy module;
    FactoryPtr factory = Take(module.GetPluginFactory());
    ASSERT_TRUE(factory);

    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    // The comparison includes the unused tail of each text field, so stray bytes after a
    // terminator would fail it.
    EXPECT_TRUE(SameBytes(factoryInfo, PFactoryInfo("orlinvex", "", "", 0x10)));
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_TRUE(SameBytes(info, PClassInfo(kCranzelClassId, 0x7FFFFFFF, "Audio Module Class", "CRANZEL")));

    auto factory2 = Query<Steinberg::IPluginFactory2>(factory.get());
    ASSERT_TRUE(factory2);
    PClassInfo2 info2;
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_TRUE(SameBytes(info2, PClassInfo2(kCranzelClassId, 0x7FFFFFFF, "Audio Module Class", "CRANZEL", 2, "Fx", "",
                                             "1.0.0", "VST 3.8.1")));

    auto factory3 = Query<Steinberg::IPluginFactory3>(factory.get());
    ASSERT_TRUE(factory3);
    PClassInfoW infoW;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_TRUE(SameBytes(infoW, PClassInfoW(kCranzelClassId, 0x7FFFFFFF, "Audio Module Class", u"CRANZEL", 2, "Fx",
                                             u"", u"1.0.0", u"VST 3.8.1")));
    EXPECT_EQ(factory3->setHostContext(nullptr), Steinberg::kNotImplemented);

    // Linux keeps the four words in plain order; the text form is the one hosts share.
    const unsigned char linuxBytes[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                          0x57, 0x71, 0x66, 0x72, 0x43, 0x72, 0x7A, 0x6C};
    EXPECT_EQ(std::memcmp(info.cid, linuxBytes, 16), 0);
    // Room for 32 hexadecimal digits and the terminator.
    char text[33] = {};
    Steinberg::FUID::fromTUID(info.cid).toString(text);
    EXPECT_STREQ(text, kCranzelClassIdText);

    ExpectClassInfoRefusals(*factory, *factory2, *factory3, {-1, 1});
}

TEST(ModuleExports, OneFactoryLivesWhileReferencedAndANewOneAfterwards) {
    ModuleCopy module;
    Steinberg::IPluginFactory* first = module.GetPluginFactory();
    Steinberg::IPluginFactory* second = module.GetPluginFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The two GetPluginFactory calls each handed out a reference, so this one is the third; three
    // releases then bring the count to zero, after which neither pointer may be used.
    EXPECT_EQ(first->addRef(), 3u);
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    // The address is not compared with the old one, since the allocator may reuse it. What shows a
    // new factory is a class registered again and a count that starts over at one.
    FactoryPtr renewed = Take(module.GetPluginFactory());
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->countClasses(), 1);
    EXPECT_EQ(renewed->addRef(), 2u);
    renewed->release();
    PClassInfo info;
    ASSERT_EQ(renewed->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.name, "CRANZEL");
    EXPECT_TRUE(Create<Vst::IComponent>(*renewed));
}

TEST(ModuleExports, EntryAndExitCallsAreCounted) {
    enum Call { kInitDll, kExitDll, kModuleEntry, kModuleExit };
    struct Case {
        const char* label;
        std::vector<Call> calls;
        std::vector<bool> results;
    };
    // The results fit one signed count: an entry adds one, an exit takes one off and answers false
    // once the count is below zero. In the first row it runs 1, 2, 1, 0, -1. In the last row the
    // early exit is remembered: -1, 0, -1, so even the exit after InitDll answers false.
    const Case cases[] = {
        {"InitDll twice, ExitDll three times",
         {kInitDll, kInitDll, kExitDll, kExitDll, kExitDll},
         {true, true, true, true, false}},
        {"ModuleEntry once, ModuleExit twice", {kModuleEntry, kModuleExit, kModuleExit}, {true, true, false}},
        {"the two pairs share one count",
         {kModuleEntry, kInitDll, kModuleExit, kExitDll, kModuleExit},
         {true, true, true, true, false}},
        {"an exit before any entry", {kExitDll, kInitDll, kExitDll}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy per row, because the count lives in the module and would carry over.
        ModuleCopy module;
        std::vector<bool> results;
        for (Call call : c.calls) {
            switch (call) {
                case kInitDll: results.push_back(module.InitDll()); break;
                case kExitDll: results.push_back(module.ExitDll()); break;
                case kModuleEntry: results.push_back(module.ModuleEntry(module.Library())); break;
                case kModuleExit: results.push_back(module.ModuleExit()); break;
            }
        }
        EXPECT_EQ(results, c.results);
    }
}

TEST(ModuleExports, TheFirstEntryPublishesTheModuleHandle) {
    enum Entry { kInitDll, kModuleEntry };
    for (Entry entry : {kInitDll, kModuleEntry}) {
        SCOPED_TRACE(entry == kInitDll ? "InitDll" : "ModuleEntry");
        ModuleCopy module;
        FactoryPtr factory = Take(module.GetPluginFactory());
        auto probe = Create<ITestProbe>(*factory);
        ASSERT_TRUE(probe);
        // Before any entry call the handle is null, which names the host application.
        EXPECT_EQ(PublishedModulePath(*probe), ProgramPath().string());

        EXPECT_TRUE(entry == kInitDll ? module.InitDll() : module.ModuleEntry(module.Library()));
        EXPECT_EQ(PublishedModulePath(*probe), module.Path().string());
        // ExitDll also balances ModuleEntry, as both pairs share one count. The check after it
        // shows that the last exit leaves the published handle in place.
        EXPECT_TRUE(module.ExitDll());
        EXPECT_EQ(PublishedModulePath(*probe), module.Path().string());
    }
}

TEST(ModuleExports, CreateInstanceRefusesAnUnknownClass) {
    ModuleCopy module;
    FactoryPtr factory = Take(module.GetPluginFactory());
    // Differs from the real class ID in the last digit alone, so a comparison that stops early
    // would be caught.
    constexpr Steinberg::TUID kUnknown = INLINE_UID(0xF2AEE70D, 0x00DE4F4E, 0x57716672, 0x43727A6D);
    int sentinel = 0;
    // Starts non-null, so a null afterwards proves that the factory cleared the result.
    void* obj = &sentinel;
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(kUnknown), Vst::IComponent::iid, &obj),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(ModuleExports, TheComponentIsAlsoTheProcessorAndTheController) {
    ModuleCopy module;
    FactoryPtr factory = Take(module.GetPluginFactory());
    auto probe = Create<ITestProbe>(*factory);
    ASSERT_TRUE(probe);
    {
        // Declared before the component so that it outlives the object that may hold references to
        // it.
        TestHostContext host;
        auto component = Create<Vst::IComponent>(*factory);
        ASSERT_TRUE(component);
        auto processor = Query<Vst::IAudioProcessor>(component);
        auto controller = Query<Vst::IEditController>(component);
        ASSERT_TRUE(processor);
        ASSERT_TRUE(controller);
        // Interface pointers of one object may differ, but asking any of them for FUnknown must
        // give the same address; that is how hosts recognise a single object.
        EXPECT_EQ(Query<Steinberg::FUnknown>(processor).get(), Query<Steinberg::FUnknown>(component).get());
        EXPECT_EQ(Query<Steinberg::FUnknown>(controller).get(), Query<Steinberg::FUnknown>(component).get());
        // The probe and the component: the two queries created nothing new.
        EXPECT_EQ(probe->liveInstances(), 2);

        EXPECT_EQ(component->initialize(&host), kResultOk);
        // The controller is the same object, already initialized through the component, so the
        // second call is turned down.
        EXPECT_EQ(controller->initialize(&host), Steinberg::kResultFalse);
        EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kInput), 2);
        EXPECT_EQ(controller->getParameterCount(), 1);
        EXPECT_EQ(component->terminate(), kResultOk);
        // Checked while the component is still alive, so terminate itself must have given the host
        // back.
        EXPECT_EQ(host.ExtraReferences(), 0u);
    }
    EXPECT_EQ(probe->liveInstances(), 1);
}

TEST(ModuleExports, EightThreadsCreateAndReleaseInstancesAtOnce) {
    ModuleCopy module;
    ASSERT_TRUE(module.InitDll());
    FactoryPtr factory = Take(module.GetPluginFactory());
    auto probe = Create<ITestProbe>(*factory);
    ASSERT_TRUE(probe);

    TestHostContext host;
    // The workers count failures here, and the main thread asserts after joining them.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                auto component = Create<Vst::IComponent>(*factory);
                if (!component || component->initialize(&host) != kResultOk) {
                    ++failures;
                    // Skips terminate for an instance that was not initialized; its reference is
                    // still released at the end of the round.
                    continue;
                }
                auto controller = Query<Vst::IEditController>(component);
                if (!controller || controller->getParameterCount() != 1) ++failures;
                component->terminate();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // All 800 rounds are over, which leaves just the probe.
    EXPECT_EQ(probe->liveInstances(), 1);
    EXPECT_EQ(host.ExtraReferences(), 0u);
    // The probe and the factory go before the exit that balances InitDll.
    probe = nullptr;
    factory.reset();
    EXPECT_TRUE(module.ExitDll());
}

}  // namespace
}  // namespace cranzel::test
