/*
 * Turns one JSON text from the page into a typed record, or into nothing when any required part is
 * absent or unusable. The text is bounded first, then parsed without exceptions, and its "msg"
 * member selects one reader. Each reader pulls its members through the small typed helpers, which
 * answer with an empty optional or a null pointer, and builds the record only once all the
 * required ones are present. The records own their data, so none refers to the parsed tree after
 * it is gone.
 */
#include "editor/page_message.h"

#include <climits>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "editor/base64.h"
#include "webview/json_limits.h"
#include "editor/key_translation.h"

namespace cranzel {
namespace {

using nlohmann::json;

// Every reader below looks members up with find and reads them through get_ptr,
// neither of which throws, whatever the page sent.
const json* Member(const json& object, const char* name) {
    // On a value that is not an object, find returns end(), so this yields null there too. The
    // pointer refers into the tree and lives no longer than it.
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A JSON number, finite.
std::optional<double> NumberMember(const json& object, const char* name) {
    const json* value = Member(object, name);
    if (!value) return std::nullopt;
    double number = 0.0;
    // Unsigned first: the signed pointer is also handed out for unsigned values.
    if (const auto* f = value->get_ptr<const json::number_float_t*>())
        number = *f;
    else if (const auto* u = value->get_ptr<const json::number_unsigned_t*>())
        number = static_cast<double>(*u);
    else if (const auto* i = value->get_ptr<const json::number_integer_t*>())
        number = static_cast<double>(*i);
    else
        return std::nullopt;
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// A JSON number or boolean as a whole number: fractions cut toward zero, true 1,
// false 0. Nothing for values beyond the 64-bit range.
std::optional<int64_t> WholeMember(const json& object, const char* name) {
    const json* value = Member(object, name);
    if (!value) return std::nullopt;
    if (const auto* b = value->get_ptr<const json::boolean_t*>()) return *b ? 1 : 0;
    // Unsigned first: the signed pointer is also handed out for unsigned values.
    if (const auto* u = value->get_ptr<const json::number_unsigned_t*>()) {
        // Checked before the cast: 9223372036854775808 is one past the signed range and would
        // otherwise turn negative.
        if (*u > static_cast<json::number_unsigned_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(*u);
    }
    if (const auto* i = value->get_ptr<const json::number_integer_t*>()) return *i;
    if (const auto* f = value->get_ptr<const json::number_float_t*>()) {
        const double cut = std::trunc(*f);
        // -2^63 is exact in a double; 2^63 is the first value past the range.
        if (!(cut >= -0x1p63 && cut < 0x1p63)) return std::nullopt;  // also NaN
        return static_cast<int64_t>(cut);
    }
    return std::nullopt;
}

std::optional<int> IntMember(const json& object, const char* name) {
    const std::optional<int64_t> whole = WholeMember(object, name);
    // The range is tested on 64 bits before narrowing, so 4294967296 is refused rather than
    // wrapping to index or tag 0.
    if (!whole || *whole < INT_MIN || *whole > INT_MAX) return std::nullopt;
    return static_cast<int>(*whole);
}

// The low 8 bits of a whole number.
std::optional<uint8_t> ByteMember(const json& object, const char* name) {
    const std::optional<int64_t> whole = WholeMember(object, name);
    if (!whole) return std::nullopt;
    // Going through unsigned makes negatives wrap in a defined way: 400 gives 144 and -1 gives
    // 255.
    return static_cast<uint8_t>(static_cast<uint64_t>(*whole) & 0xFF);
}

// Stricter than WholeMember: a number such as 1 is not taken for true.
std::optional<bool> BoolMember(const json& object, const char* name) {
    const json* value = Member(object, name);
    if (!value) return std::nullopt;
    if (const auto* b = value->get_ptr<const json::boolean_t*>()) return *b;
    return std::nullopt;
}

// Null means missing or not a string; an empty string still gives a valid pointer. The text
// belongs to the parsed tree, so copy what must outlive it.
const std::string* StringMember(const json& object, const char* name) {
    const json* value = Member(object, name);
    return value ? value->get_ptr<const json::string_t*>() : nullptr;
}

std::optional<int> ParamIndexMember(const json& object, int paramCount) {
    // With 10 parameters, 9 passes and 10 is refused; 2.9 reads as 2. A count of 0 refuses every
    // index.
    const std::optional<int> index = IntMember(object, "paramIdx");
    if (!index || *index < 0 || *index >= paramCount) return std::nullopt;
    return index;
}

std::optional<PageMessage> ReadParamValue(const json& object, int paramCount) {
    const std::optional<int> index = ParamIndexMember(object, paramCount);
    const std::optional<double> value = NumberMember(object, "value");
    if (!index || !value) return std::nullopt;
    // The value goes on as sent; only the index is range-checked here, so 1.5 stays 1.5.
    return ParamValueFromPage{*index, *value};
}

// Start and end of a gesture carry the same member, so the record type alone tells them apart in
// the variant.
template <typename Gesture>
std::optional<PageMessage> ReadGesture(const json& object, int paramCount) {
    const std::optional<int> index = ParamIndexMember(object, paramCount);
    if (!index) return std::nullopt;
    return Gesture{*index};
}

std::optional<PageMessage> ReadData(const json& object) {
    const std::optional<int> msgTag = IntMember(object, "msgTag");
    const std::optional<int> ctrlTag = IntMember(object, "ctrlTag");
    if (!msgTag || !ctrlTag) return std::nullopt;
    DataFromPage message{*msgTag, *ctrlTag, {}};
    // A missing or non-string "data" leaves the bytes empty and keeps the message, while text
    // without a decodable size, such as "=", drops the whole message.
    if (const std::string* text = StringMember(object, "data")) {
        std::optional<std::vector<uint8_t>> bytes = Base64Decode(*text);
        if (!bytes) return std::nullopt;
        message.data = std::move(*bytes);
    }
    return message;
}

std::optional<PageMessage> ReadMidi(const json& object) {
    const std::optional<uint8_t> status = ByteMember(object, "statusByte");
    const std::optional<uint8_t> data1 = ByteMember(object, "dataByte1");
    const std::optional<uint8_t> data2 = ByteMember(object, "dataByte2");
    if (!status || !data1 || !data2) return std::nullopt;
    return MidiFromPage{MidiMessage{0, *status, *data1, *data2}};
}

std::optional<PageMessage> ReadKey(const json& object) {
    const std::optional<int> keyCode = IntMember(object, "keyCode");
    const std::string* text = StringMember(object, "utf8");
    const std::optional<bool> shift = BoolMember(object, "S");
    const std::optional<bool> control = BoolMember(object, "C");
    const std::optional<bool> alt = BoolMember(object, "A");
    const std::optional<bool> isUp = BoolMember(object, "isUp");
    // All six members are required, but "utf8" may be empty, since only its pointer is tested.
    if (!keyCode || !text || !shift || !control || !alt || !isUp) return std::nullopt;
    KeyFromPage message;
    // An unmapped code becomes 0 and the message is still delivered; keypad code 97 becomes 49.
    message.key.vk = VirtualKeyFromKeyCode(*keyCode);
    SetKeyText(message.key, *text);
    message.key.shift = *shift;
    message.key.control = *control;
    message.key.alt = *alt;
    message.isUp = *isUp;
    return message;
}

}  // namespace

std::optional<PageMessage> ReadPageMessage(std::string_view text, int paramCount) {
    // Bounded before the parse: a tree of deeply nested text would cost far more
    // memory and time than the text itself.
    if (text.size() > kMaxPageMessageBytes || !JsonNestingWithin(text, kMaxJsonDepth)) return std::nullopt;
    // The final false turns parse errors into a discarded value instead of an exception. The tree
    // must stay alive while the readers hold pointers into it.
    const json object = json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    const std::string* msg = StringMember(object, "msg");
    if (!msg) return std::nullopt;
    if (*msg == "SPVFUI") return ReadParamValue(object, paramCount);
    if (*msg == "BPCFUI") return ReadGesture<BeginParamChangeFromPage>(object, paramCount);
    if (*msg == "EPCFUI") return ReadGesture<EndParamChangeFromPage>(object, paramCount);
    if (*msg == "SAMFUI") return ReadData(object);
    if (*msg == "SMMFUI") return ReadMidi(object);
    if (*msg == "SKPFUI") return ReadKey(object);
    return std::nullopt;
}

}  // namespace cranzel
