#pragma once
// CPluginFactory: the class factory a VST 3 module hands to its host.
//
// The host reads the factory description and one description per class, then asks
// for objects by class ID:
//   1. GetPluginFactory returns the factory (one reference for the caller).
//   2. getFactoryInfo, countClasses, getClassInfo / getClassInfo2 / getClassInfoUnicode
//      describe the vendor and the classes.
//   3. createInstance(cid, iid, obj) runs the class's create function and hands out the
//      requested interface of the new object.
//   4. The host's last release destroys the factory; objects it created live on.
//
// Class descriptions are copied when a class is registered; each registered form is
// kept as given and the other forms are derived from it (8-bit texts as UTF-8, the
// unicode form as UTF-16), with every text cut at its field size and the rest of the
// field zero.

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace cranzel {

// [any thread, as the host calls createInstance] Makes one object of a registered
// class and returns it with one reference owned by the caller, or null. `context`
// is the pointer registered with the class.
using CreateInstanceFunction = Steinberg::FUnknown* (*)(void* context);

class CPluginFactory : public Steinberg::IPluginFactory3 {
public:
    // [ui] The factory starts with one reference, owned by the creator.
    explicit CPluginFactory(const Steinberg::PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // [ui, before the factory is handed out] Registers one class. False for a null
    // description or create function, or when the class cannot be stored.
    bool registerClass(const Steinberg::PClassInfo* info, CreateInstanceFunction create, void* context = nullptr);
    bool registerClass(const Steinberg::PClassInfo2* info, CreateInstanceFunction create, void* context = nullptr);
    bool registerClass(const Steinberg::PClassInfoW* info, CreateInstanceFunction create, void* context = nullptr);

    // [any thread] Whether a class with this ID is registered.
    bool isClassRegistered(const Steinberg::FUID& cid) const;

    // [any thread] FUnknown: answers IPluginFactory, IPluginFactory2, IPluginFactory3
    // and FUnknown. The last release destroys the factory.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // [any thread] IPluginFactory. The info calls answer kInvalidArgument for a null
    // result pointer or an index that names no registered class.
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    // [any thread] kResultOk with the requested interface (holding its own reference); otherwise
    // *obj is null and the result is kNoInterface for an unknown class, a failed
    // creation or an interface the new object does not answer (the object is then
    // released again), kInvalidArgument for a null class or interface ID.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;

    // [any thread] IPluginFactory2
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;

    // [any thread] IPluginFactory3. The host context is not used: kNotImplemented.
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

protected:
    // [any thread] Runs from the last release only.
    virtual ~CPluginFactory();

private:
    struct RegisteredClass {
        Steinberg::PClassInfo2 info8;
        Steinberg::PClassInfoW info16;
        CreateInstanceFunction create;
        void* context;
    };

    bool addClass(const RegisteredClass& entry);
    const RegisteredClass* classAt(Steinberg::int32 index) const;

    Steinberg::PFactoryInfo factoryInfo_;
    std::vector<RegisteredClass> classes_;
    std::atomic<Steinberg::uint32> refCount_{1};
};

}  // namespace cranzel
