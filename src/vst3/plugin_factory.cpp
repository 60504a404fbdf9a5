/*
 * Keeps a list of plug-in classes, stores every one with both an 8-bit and a UTF-16 description,
 * and answers a VST 3 host's questions about them. The three registration calls bring their input
 * to both forms and meet in addClass; the info calls copy a stored form out by index, and
 * createInstance searches the list by class ID. The list has no lock, so registration has to be
 * finished before other threads read it. The object counts its own references, starting at one,
 * and deletes itself when the count reaches zero.
 */
#include "vst3/plugin_factory.h"

#include <array>
#include <cstring>

#include "base/source/fstring.h"

namespace cranzel {
namespace {

using Steinberg::char16;
using Steinberg::char8;
using Steinberg::int32;
using Steinberg::tresult;

// Cuts a multi-byte UTF-8 sequence that a fixed field split at its end, so that the
// text converts as what is left of it instead of failing as a whole.
void DropCutUtf8Sequence(char8* text, std::size_t length) {
    // Steps back over at most three continuation bytes (10xxxxxx), the most a UTF-8 sequence can
    // have, to find the byte that opens the last sequence. An empty text, or one of up to three
    // continuation bytes alone, ends with lead 0 and stays as it is.
    std::size_t lead = length;
    std::size_t continuations = 0;
    while (lead > 0 && continuations < 3 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    if (lead == 0) return;
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    std::size_t expected = 1;
    if ((first & 0xE0) == 0xC0)
        expected = 2;
    else if ((first & 0xF0) == 0xE0)
        expected = 3;
    else if ((first & 0xF8) == 0xF0)
        expected = 4;
    // The euro sign is E2 82 AC. A text ending in E2 82 has one continuation and expects 3 bytes;
    // 2 < 3, so the zero replaces E2 and ends the text there. With AC present the sequence is
    // complete and stays.
    if (expected > 1 && continuations + 1 < expected) text[lead - 1] = 0;
}

// A fixed text field may use every byte without a terminator; these copies always
// have one.
template <typename Char, std::size_t N>
std::array<Char, N + 1> Terminated(const Char (&field)[N]) {
    // The array is zeroed and one element longer than the field, so the last element is still zero
    // after the copy.
    std::array<Char, N + 1> text{};
    std::memcpy(text.data(), field, sizeof(field));
    return text;
}

// UTF-8 field -> UTF-16 field of the same size. The SDK's converter throws on text
// that is not UTF-8; such a field is left empty rather than passed on half converted.
template <std::size_t N>
void ConvertField(const char8 (&source)[N], char16 (&target)[N]) {
    auto text = Terminated(source);
    DropCutUtf8Sequence(text.data(), std::strlen(text.data()));
    // N units are enough, because UTF-8 text never has more UTF-16 units than bytes: sequences of
    // one to three bytes give one unit, four bytes give two.
    std::array<char16, N + 1> wide{};
    try {
        Steinberg::ConstString::multiByteToWideString(wide.data(), text.data(), static_cast<int32>(N),
                                                      Steinberg::kCP_Utf8);
    } catch (...) {
        wide.fill(0);
    }
    std::memcpy(target, wide.data(), sizeof(target));
}

// UTF-16 field -> UTF-8 field of the same size, cut at a whole character.
template <std::size_t N>
void ConvertField(const char16 (&source)[N], char8 (&target)[N]) {
    auto wide = Terminated(source);
    constexpr std::size_t kMaxBytes = 3 * N;  // no UTF-16 unit needs more than 3 bytes
    std::array<char8, kMaxBytes + 1> bytes{};
    try {
        Steinberg::ConstString::wideStringToMultiByte(bytes.data(), wide.data(), static_cast<int32>(kMaxBytes),
                                                      Steinberg::kCP_Utf8);
    } catch (...) {
        bytes.fill(0);
    }
    std::array<char8, N + 1> cut{};
    std::memcpy(cut.data(), bytes.data(), N);
    // A nonzero bytes[N] means the text goes on past the field, so the cut may lie inside a
    // character. With N = 64, 63 ASCII letters and a two-byte character make 65 bytes; cut then
    // ends in a lone lead byte, which is zeroed, and the 63 letters remain.
    if (bytes[N] != 0) DropCutUtf8Sequence(cut.data(), N);
    Steinberg::strncpy8(target, cut.data(), N);
}

template <std::size_t N>
void CopyField(const char8 (&source)[N], char8 (&target)[N]) {
    std::memcpy(target, source, N);
}

// The same class with its texts in the other encoding (PClassInfo2 <-> PClassInfoW);
// codes, category and flags are copied as they are.
template <typename To, typename From>
To ConvertedClassInfo(const From& info) {
    To converted;
    std::memcpy(converted.cid, info.cid, sizeof(Steinberg::TUID));
    converted.cardinality = info.cardinality;
    CopyField(info.category, converted.category);
    // The field types select the ConvertField overload, so this one template serves both
    // directions. Category and subCategories are 8-bit in both structures and need no conversion.
    ConvertField(info.name, converted.name);
    converted.classFlags = info.classFlags;
    CopyField(info.subCategories, converted.subCategories);
    ConvertField(info.vendor, converted.vendor);
    ConvertField(info.version, converted.version);
    ConvertField(info.sdkVersion, converted.sdkVersion);
    return converted;
}

}  // namespace

CPluginFactory::CPluginFactory(const Steinberg::PFactoryInfo& info) : factoryInfo_(info) {}

CPluginFactory::~CPluginFactory() = default;

bool CPluginFactory::registerClass(const Steinberg::PClassInfo* info, CreateInstanceFunction create, void* context) {
    if (info == nullptr) return false;
    // PClassInfo has no vendor, version or subcategories; these keep what the default constructor
    // of PClassInfo2 sets. The PClassInfo2 overload then derives the UTF-16 form.
    Steinberg::PClassInfo2 info2;
    std::memcpy(info2.cid, info->cid, sizeof(Steinberg::TUID));
    info2.cardinality = info->cardinality;
    CopyField(info->category, info2.category);
    CopyField(info->name, info2.name);
    return registerClass(&info2, create, context);
}

bool CPluginFactory::registerClass(const Steinberg::PClassInfo2* info, CreateInstanceFunction create, void* context) {
    if (info == nullptr) return false;
    return addClass({*info, ConvertedClassInfo<Steinberg::PClassInfoW>(*info), create, context});
}

bool CPluginFactory::registerClass(const Steinberg::PClassInfoW* info, CreateInstanceFunction create, void* context) {
    if (info == nullptr) return false;
    return addClass({ConvertedClassInfo<Steinberg::PClassInfo2>(*info), *info, create, context});
}

bool CPluginFactory::addClass(const RegisteredClass& entry) {
    // Tested here for all three overloads, because createInstance calls the pointer without a test
    // of its own. Class IDs are not compared, so a duplicate is stored as a further entry.
    if (entry.create == nullptr) return false;
    try {
        // Growing the vector may move its entries, which ends the life of pointers from classAt.
        // If memory runs out, the list is unchanged and the caller gets false.
        classes_.push_back(entry);
    } catch (...) {
        return false;
    }
    return true;
}

bool CPluginFactory::isClassRegistered(const Steinberg::FUID& cid) const {
    for (const RegisteredClass& entry : classes_) {
        if (Steinberg::FUnknownPrivate::iidEqual(entry.info8.cid, cid.toTUID())) return true;
    }
    return false;
}

const CPluginFactory::RegisteredClass* CPluginFactory::classAt(int32 index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= classes_.size()) return nullptr;
    return &classes_[static_cast<std::size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::queryInterface(const Steinberg::TUID iid, void** obj) {
    if (obj == nullptr) return Steinberg::kInvalidArgument;
    // On a match the macro adds a reference, stores the pointer and returns from this function, so
    // the lines after the macros run only for an unknown interface.
    QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::IPluginFactory)
    QUERY_INTERFACE(iid, obj, Steinberg::IPluginFactory::iid, Steinberg::IPluginFactory)
    QUERY_INTERFACE(iid, obj, Steinberg::IPluginFactory2::iid, Steinberg::IPluginFactory2)
    QUERY_INTERFACE(iid, obj, Steinberg::IPluginFactory3::iid, Steinberg::IPluginFactory3)
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API CPluginFactory::addRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

Steinberg::uint32 PLUGIN_API CPluginFactory::release() {
    // The acquire-release order lets the deleting thread see what other threads did before they
    // released. The count is held in a local because no member may be read after the delete.
    const Steinberg::uint32 remaining = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) delete this;
    return remaining;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(Steinberg::PFactoryInfo* info) {
    if (info == nullptr) return Steinberg::kInvalidArgument;
    std::memcpy(info, &factoryInfo_, sizeof(Steinberg::PFactoryInfo));
    return Steinberg::kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(classes_.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, Steinberg::PClassInfo* info) {
    const RegisteredClass* entry = classAt(index);
    if (entry == nullptr || info == nullptr) return Steinberg::kInvalidArgument;
    // Built from the 8-bit form, so a class registered in UTF-16 appears here with its converted
    // name.
    Steinberg::PClassInfo result;
    std::memcpy(result.cid, entry->info8.cid, sizeof(Steinberg::TUID));
    result.cardinality = entry->info8.cardinality;
    CopyField(entry->info8.category, result.category);
    CopyField(entry->info8.name, result.name);
    std::memcpy(info, &result, sizeof(Steinberg::PClassInfo));
    return Steinberg::kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, Steinberg::PClassInfo2* info) {
    const RegisteredClass* entry = classAt(index);
    if (entry == nullptr || info == nullptr) return Steinberg::kInvalidArgument;
    std::memcpy(info, &entry->info8, sizeof(Steinberg::PClassInfo2));
    return Steinberg::kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, Steinberg::PClassInfoW* info) {
    const RegisteredClass* entry = classAt(index);
    if (entry == nullptr || info == nullptr) return Steinberg::kInvalidArgument;
    std::memcpy(info, &entry->info16, sizeof(Steinberg::PClassInfoW));
    return Steinberg::kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj) {
    if (obj == nullptr) return Steinberg::kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return Steinberg::kInvalidArgument;

    for (const RegisteredClass& entry : classes_) {
        // The first entry with this ID decides: if its creation fails, a later duplicate is not
        // tried.
        if (!Steinberg::FUnknownPrivate::iidEqual(entry.info8.cid, cid)) continue;
        Steinberg::FUnknown* instance = nullptr;
        // An exception must not cross the binary interface into the host, so a throwing create
        // function is treated like one that returns null.
        try {
            instance = entry.create(entry.context);
        } catch (...) {
            instance = nullptr;
        }
        if (instance == nullptr) return Steinberg::kNoInterface;
        const tresult answer = instance->queryInterface(iid, obj);
        // Gives back the reference that came from create. On success a new object's count goes
        // from 1 to 2 in queryInterface and back to 1 here, which is the caller's; if the
        // interface is refused, this release drops the last one.
        instance->release();
        if (answer != Steinberg::kResultOk || *obj == nullptr) {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        return Steinberg::kResultOk;
    }
    return Steinberg::kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(Steinberg::FUnknown*) { return Steinberg::kNotImplemented; }

}  // namespace cranzel
