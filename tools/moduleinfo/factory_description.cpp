/*
 * Asks a factory about itself and its classes and arranges the answers as JSON. DescribeFactory
 * obtains the newer factory interfaces once, then DescribeClass tries them from richest to
 * plainest for each index. Whichever record answers, ClassEntry gives it the same keys, and the
 * Text overloads turn its fixed-size fields into strings. The ordered JSON type keeps keys in the
 * order they are assigned, so moving an assignment changes the written file.
 */
#include "factory_description.h"

#include <array>
#include <cstring>
#include <string_view>

#include "base/source/fstring.h"
#include "pluginterfaces/base/funknown.h"

namespace cranzel::tools {
namespace {

using nlohmann::ordered_json;

// Fixed fields may fill every byte without a terminator.
template <std::size_t N>
std::string Text(const Steinberg::char8 (&field)[N]) {
    // strnlen stops at N, so a full field yields N characters and nothing past it is read.
    return std::string(field, strnlen(field, N));
}

template <std::size_t N>
std::string Text(const Steinberg::char16 (&field)[N]) {
    // One zeroed element more than the field, so the copy is terminated even when the field is
    // full.
    std::array<Steinberg::char16, N + 1> wide{};
    std::memcpy(wide.data(), field, sizeof(field));
    // A UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for two
    // units, so 3 * N bytes plus the terminator hold any field.
    std::array<Steinberg::char8, 3 * N + 1> bytes{};
    try {
        Steinberg::ConstString::wideStringToMultiByte(bytes.data(), wide.data(), static_cast<Steinberg::int32>(3 * N),
                                                      Steinberg::kCP_Utf8);
    } catch (...) {
        // A conversion that throws costs this one text, not the whole description.
        return {};
    }
    return std::string(bytes.data());
}

// Splits at each bar: "Fx|Dynamics" gives two entries and an empty text an empty list. "Fx||EQ"
// keeps the empty middle entry, but "Fx|" gives just "Fx", because the loop ends once nothing
// remains.
ordered_json SubCategories(std::string_view text) {
    ordered_json list = ordered_json::array();
    while (!text.empty()) {
        const std::size_t bar = text.find('|');
        list.push_back(std::string(text.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return list;
}

std::string ClassIdText(const Steinberg::TUID cid) {
    // Room for 32 hexadecimal digits and the terminator.
    char text[33] = {};
    Steinberg::FUID::fromTUID(cid).toString(text);
    return text;
}

ordered_json ClassEntry(const Steinberg::TUID cid, const std::string& category, const std::string& name,
                        const std::string& vendor, const std::string& version, const std::string& sdkVersion,
                        const std::string& subCategories, Steinberg::uint32 classFlags, Steinberg::int32 cardinality) {
    ordered_json entry;
    entry["CID"] = ClassIdText(cid);
    entry["Category"] = category;
    entry["Name"] = name;
    entry["Vendor"] = vendor;
    entry["Version"] = version;
    entry["SDKVersion"] = sdkVersion;
    entry["Sub Categories"] = SubCategories(subCategories);
    entry["Class Flags"] = classFlags;
    entry["Cardinality"] = cardinality;
    entry["Snapshots"] = ordered_json::array();
    return entry;
}

ordered_json DescribeClass(Steinberg::IPluginFactory& factory, Steinberg::IPluginFactory2* factory2,
                           Steinberg::IPluginFactory3* factory3, Steinberg::int32 index) {
    // A null interface or a failed call falls through to the next older record, so a factory may
    // support a newer interface and still refuse it for one class.
    if (factory3 != nullptr) {
        Steinberg::PClassInfoW info;
        if (factory3->getClassInfoUnicode(index, &info) == Steinberg::kResultOk)
            return ClassEntry(info.cid, Text(info.category), Text(info.name), Text(info.vendor), Text(info.version),
                              Text(info.sdkVersion), Text(info.subCategories), info.classFlags, info.cardinality);
    }
    if (factory2 != nullptr) {
        Steinberg::PClassInfo2 info;
        if (factory2->getClassInfo2(index, &info) == Steinberg::kResultOk)
            return ClassEntry(info.cid, Text(info.category), Text(info.name), Text(info.vendor), Text(info.version),
                              Text(info.sdkVersion), Text(info.subCategories), info.classFlags, info.cardinality);
    }
    Steinberg::PClassInfo info;
    if (factory.getClassInfo(index, &info) == Steinberg::kResultOk)
        return ClassEntry(info.cid, Text(info.category), Text(info.name), {}, {}, {}, {}, 0, info.cardinality);
    // Converts to a JSON null, which DescribeFactory takes as the sign to skip this index.
    return nullptr;
}

}  // namespace

ordered_json DescribeFactory(Steinberg::IPluginFactory& factory, const std::string& moduleName) {
    // Both pointers are null when the factory lacks the interface. They hold references of their
    // own and drop them on return, while the caller still holds the factory.
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2(&factory);
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory3> factory3(&factory);

    Steinberg::PFactoryInfo info;
    const bool haveInfo = factory.getFactoryInfo(&info) == Steinberg::kResultOk;
    // When the factory gives no information, the flags read false and the texts below are empty,
    // but the keys remain.
    const Steinberg::int32 flags = haveInfo ? info.flags : 0;

    ordered_json classes = ordered_json::array();
    for (Steinberg::int32 index = 0; index < factory.countClasses(); ++index) {
        ordered_json entry = DescribeClass(factory, factory2, factory3, index);
        if (!entry.is_null()) classes.push_back(std::move(entry));
    }

    ordered_json description;
    description["Name"] = moduleName;
    // front() needs a non-empty array, hence the test. This must run before the classes are moved
    // into the description below.
    description["Version"] = classes.empty() ? std::string() : classes.front()["Version"].get<std::string>();
    description["Factory Info"] = {
        {"Vendor", haveInfo ? Text(info.vendor) : std::string()},
        {"URL", haveInfo ? Text(info.url) : std::string()},
        {"E-Mail", haveInfo ? Text(info.email) : std::string()},
        {"Flags",
         {{"Unicode", (flags & Steinberg::PFactoryInfo::kUnicode) != 0},
          {"Classes Discardable", (flags & Steinberg::PFactoryInfo::kClassesDiscardable) != 0},
          {"Component Non Discardable", (flags & Steinberg::PFactoryInfo::kComponentNonDiscardable) != 0}}},
    };
    description["Compatibility"] = ordered_json::array();
    description["Classes"] = std::move(classes);
    return description;
}

}  // namespace cranzel::tools
