// A bounded fuzz run over what the page can send: random and mutated JSON (grown from
// the protocol's own messages) through OnPageMessage, and random text through the
// Base64 decoder. Nothing may crash or trip the sanitizers, and only the calls the
// protocol allows may come out, one per message at most. The run is deterministic
// (fixed seeds) and stops after its iterations or a few seconds, whichever is first,
// so it fits every build flavour.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/base64.h"
#include "page_message_cases.h"
#include "protocol_plugin.h"

namespace cranzel {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kIterations = 40000;
// Each test computes its own deadline from this, so the two together may take twice as long. On a
// slow build the clock, not the seed, decides how many iterations run.
constexpr auto kTimeBudget = std::chrono::seconds(3);

// Produces one text per Next() call. All choices draw from a single generator, so adding, removing
// or reordering a draw changes every later text for the same seed. The seed texts include messages
// outside the protocol, but only byte mutation uses those; structural mutation starts from
// messages inside it.
class JsonFuzzer {
public:
    explicit JsonFuzzer(uint64_t seed) : rng_(seed) {
        for (const test::InsideCase& c : test::kInsideProtocol) seeds_.emplace_back(c.json);
        for (const std::string_view text : test::kOutsideProtocol) seeds_.emplace_back(text);
    }

    std::string Next() {
        // Out of ten texts, on average one is raw bytes, one a random JSON value, two are damaged
        // seeds and six are altered messages. The weight lies on the last kind because random
        // bytes rarely get past the JSON parser.
        switch (Pick(10)) {
            case 0: return RandomBytes();
            case 1: return RandomValue(0).dump();
            case 2:
            case 3: return ByteMutation(Seed());
            default: return StructuralMutation();
        }
    }

    // Both bounds of the distribution are inclusive, so Pick(10) gives 0 to 9. The count must be
    // at least 1, as an inverted range is undefined.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }

private:
    const std::string& Seed() { return seeds_[static_cast<std::size_t>(Pick(static_cast<int>(seeds_.size())))]; }

    std::string RandomBytes() {
        std::string text(static_cast<std::size_t>(Pick(64)), '\0');
        for (char& c : text) c = static_cast<char>(Pick(256));
        return text;
    }

    json RandomNumber() {
        switch (Pick(12)) {
            case 0: return Pick(2) ? 0.0 : -0.0;
            case 1: return std::uniform_int_distribution<int64_t>(INT64_MIN, INT64_MAX)(rng_);
            case 2: return std::uniform_int_distribution<uint64_t>(0, UINT64_MAX)(rng_);
            // The exponent runs from -1074 to 1025, from the smallest subnormals to past the
            // largest double. A result that overflows to infinity is written as null by the JSON
            // library.
            case 3: return std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(rng_), Pick(2100) - 1074);
            case 4: return Pick(2) ? 1.7976931348623157e308 : 4.9e-324;
            // Gives 2147483647 to 2147483649, or -2147483648 to -2147483650: the last value an int
            // holds and the two beyond it.
            case 5: return Pick(2) ? 2147483647.0 + Pick(3) : -2147483648.0 - Pick(3);
            // As a double this literal rounds up to 2 to the 63rd, one more than an int64_t can
            // hold; its negative still fits.
            case 6: return 9223372036854775807.0 * (Pick(2) ? 1 : -1);
            case 7: return std::uniform_real_distribution<double>(-2.0, 2.0)(rng_);
            // Four draws in twelve end here, with small integers from -20 to 279.
            default: return Pick(300) - 20;
        }
    }

    // Every piece is a whole UTF-8 sequence. The plain dump() in Next() throws on broken UTF-8, so
    // a piece cut inside a character would stop the run.
    json RandomString() {
        static constexpr std::string_view kPieces[] = {
            "SPVFUI", "SAMFUI", "SKPFUI",          "QQ==", "=", "==", "YWJj", "a", "\xe2\x82\xac", "ArrowLeft",
            " ",      "\n",     "\xf0\x9f\x98\x80"};
        std::string text;
        for (int n = Pick(4); n > 0; --n) text += kPieces[static_cast<std::size_t>(Pick(std::size(kPieces)))];
        // One string in twenty also gets up to 19999 copies of a single character, which makes
        // very long payloads.
        if (Pick(20) == 0) text.append(static_cast<std::size_t>(Pick(20000)), "AB+/="[Pick(5)]);
        return text;
    }

    json RandomValue(int depth) {
        // Kinds 4 and 5 are the containers. Beyond depth 3 they cannot be drawn, which bounds the
        // recursion.
        const int kind = depth > 3 ? Pick(4) : Pick(6);
        switch (kind) {
            case 0: return RandomNumber();
            case 1: return RandomString();
            case 2: return Pick(2) == 1;
            case 3: return nullptr;
            case 4: {
                json array = json::array();
                for (int n = Pick(4); n > 0; --n) array.push_back(RandomValue(depth + 1));
                return array;
            }
            default: {
                json object = json::object();
                // A member drawn twice overwrites the first, so the object may have fewer members
                // than n.
                for (int n = Pick(4); n > 0; --n) object[Member()] = RandomValue(depth + 1);
                return object;
            }
        }
    }

    std::string Member() {
        static constexpr const char* kMembers[] = {"msg",        "paramIdx",  "value",     "msgTag",  "ctrlTag", "data",
                                                   "statusByte", "dataByte1", "dataByte2", "keyCode", "utf8",    "S",
                                                   "C",          "A",         "isUp",      "other"};
        return kMembers[Pick(std::size(kMembers))];
    }

    // Changes, drops or adds members of a message inside the protocol.
    std::string StructuralMutation() {
        // This parse throws on bad input, and the edits below need an object, so every message
        // inside the protocol has to be a valid JSON object.
        json message = json::parse(test::kInsideProtocol[Pick(std::size(test::kInsideProtocol))].json);
        for (int n = 1 + Pick(3); n > 0; --n) {
            const std::string member = Member();
            switch (Pick(4)) {
                case 0: message.erase(member); break;
                case 1: message[member] = RandomValue(1); break;
                case 2: message[member] = RandomNumber(); break;
                // Swaps the message kind but leaves the other members, so a known kind meets
                // members that belong to another.
                default: message["msg"] = json(std::string(Pick(2) ? "SPVFUI" : "SKPFUI")); break;
            }
        }
        // The replace handler turns broken UTF-8 into the replacement character instead of
        // throwing.
        std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
        // The insertion goes right after the opening brace and ends in a comma, so another member
        // has to follow; the size check rules out "{}". With depth 2 the text begins {"deep":[[]],
        // and it remains valid JSON.
        if (Pick(50) == 0 && text.size() > 2) {  // a deeply nested member
            const std::size_t depth = static_cast<std::size_t>(1 + Pick(20000));
            text.insert(1, "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        }
        return text;
    }

    std::string ByteMutation(std::string text) {
        for (int n = 1 + Pick(4); n > 0; --n) {
            // The position lies inside the text, or is 0 when earlier rounds emptied it; insert,
            // erase and resize all accept that.
            const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(Pick(static_cast<int>(text.size())));
            switch (Pick(5)) {
                case 0:
                    if (!text.empty()) text[at] = static_cast<char>(Pick(256));
                    break;
                case 1: text.insert(at, 1, "{}[]\",:0-.eE\\"[Pick(13)]); break;
                case 2: text.erase(at, static_cast<std::size_t>(Pick(8))); break;
                // Repeats up to 15 bytes in place; substr copies them first, so the text is not
                // read while it grows.
                case 3: text.insert(at, text.substr(at, static_cast<std::size_t>(Pick(16)))); break;
                default: text.resize(at); break;
            }
        }
        return text;
    }

    std::mt19937_64 rng_;
    std::vector<std::string> seeds_;
};

// Every call the page may cause, with arguments inside their ranges.
::testing::AssertionResult AllowedCall(const std::string& line, int nParams) {
    int index = -1;
    double value = 0.0;
    int a = 0, b = 0, c = 0;
    char rest[16];
    // sscanf returns the number of values converted, so another call's name gives 0 and the next
    // form is tried. A call of the right name with an argument out of range reaches the failure at
    // the end.
    if (std::sscanf(line.c_str(), "BeginHostParamEdit(%d)", &index) == 1 ||
        std::sscanf(line.c_str(), "EndHostParamEdit(%d)", &index) == 1) {
        if (index >= 0 && index < nParams) return ::testing::AssertionSuccess();
    } else if (std::sscanf(line.c_str(), "InformHostOfParamValue(%d,%lf)", &index, &value) == 2) {
        // %lf also reads "nan" and "inf", so the value has to be checked for being finite.
        if (index >= 0 && index < nParams && std::isfinite(value)) return ::testing::AssertionSuccess();
    } else if (std::sscanf(line.c_str(), "HandleEditorMessage(%d,%d,%d)", &a, &b, &c) == 3) {
        if (c >= 0) return ::testing::AssertionSuccess();
    } else if (std::sscanf(line.c_str(), "HandleEditorKeyDown(%d,%15s", &a, rest) == 2 ||
               std::sscanf(line.c_str(), "HandleEditorKeyUp(%d,%15s", &a, rest) == 2) {
        if (a >= 0 && a <= 123) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not a call the page may cause: " << line;
}

TEST(Fuzz, PageMessagesCauseOnlyTheCallsTheProtocolAllows) {
    test::ProtocolPlugin plugin;
    JsonFuzzer fuzzer(0xC4A2E1);
    int acted = 0;
    int ignored = 0;
    const auto deadline = Clock::now() + kTimeBudget;
    for (int i = 0; i < kIterations && Clock::now() < deadline; ++i) {
        const std::string text = fuzzer.Next();
        // The plug-in lives through the whole run, so its records are emptied before each message;
        // otherwise the counts below would include earlier ones. Parameter values are kept and
        // build up from message to message.
        plugin.log.clear();
        plugin.messages.clear();
        plugin.keys.clear();
        MidiMessage drained;
        while (plugin.midiMsgsFromEditor_.Pop(drained)) {}

        plugin.OnPageMessage(text);

        const std::size_t queued = plugin.midiMsgsFromEditor_.Count();
        // MIDI messages go to the queue and the other calls to the log, so only the sum shows how
        // much one message caused.
        ASSERT_LE(plugin.log.size() + queued, 1u) << text;
        ++(plugin.log.size() + queued == 1 ? acted : ignored);
        for (const std::string& line : plugin.log) ASSERT_TRUE(AllowedCall(line, plugin.NParams())) << text;
        if (!json::accept(text)) {
            ASSERT_EQ(plugin.log.size() + queued, 0u) << "acted on invalid JSON: " << text;
        }
        for (const test::ReceivedMessage& message : plugin.messages) {
            ASSERT_EQ(message.size, static_cast<int>(message.bytes.size())) << text;
            ASSERT_EQ(message.hasBytes, message.size > 0) << text;
        }
        // A UTF-8 character takes up to four bytes, which leaves the fifth for the terminator.
        for (const KeyPress& key : plugin.keys) ASSERT_EQ(key.utf8[4], '\0') << text;
        for (int p = 0; p < plugin.NParams(); ++p) {
            const double v = plugin.GetParam(p)->GetValue();
            // The comparison is written so that NaN fails it too.
            ASSERT_TRUE(v >= 0.0 && v <= 100.0) << "parameter " << p << " is " << v << " after " << text;
        }
    }
    RecordProperty("acted", acted);
    RecordProperty("ignored", ignored);
    // A run that never got a message through, or never one past, tested little.
    EXPECT_GT(acted, 0);
    EXPECT_GT(ignored, 0);
}

TEST(Fuzz, TheBase64DecoderHonoursItsSizeAndStopsAtForeignCharacters) {
    std::mt19937_64 rng(0xB64);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng); };
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto deadline = Clock::now() + kTimeBudget;
    for (int i = 0; i < kIterations && Clock::now() < deadline; ++i) {
        std::string text(static_cast<std::size_t>(pick(40)), '\0');
        for (char& c : text) {
            // One character in twenty is a fill character and one any byte; the rest come from the
            // alphabet, so texts often decode for a while before something stops them.
            const int kind = pick(20);
            c = kind == 0   ? '='
                : kind == 1 ? static_cast<char>(pick(256))
                            : kAlphabet[static_cast<std::size_t>(pick(64))];
        }
        const int64_t size = Base64DecodedSize(text);
        const auto decoded = Base64Decode(text);
        // A negative size and a missing result must go together, as with "=", whose size is -1.
        ASSERT_EQ(decoded.has_value(), size >= 0) << text;
        if (!decoded) continue;
        ASSERT_EQ(static_cast<int64_t>(decoded->size()), size) << text;

        // Up to the first foreign character the text decodes as if it ended there;
        // every byte after that is zero.
        std::size_t run = 0;
        while (run < text.size() && kAlphabet.find(text[run]) != std::string_view::npos) ++run;
        // This prefix contains no fill characters, so its size cannot be negative and there is a
        // result to dereference.
        const std::vector<uint8_t> prefix = *Base64Decode(std::string_view(text).substr(0, run));
        // Either side can be the shorter one: "YWJj ZGVm" has a prefix of 3 bytes in a result of
        // 6, while "QUJD=" has a prefix of 3 and a result of only 2.
        const std::size_t reached = std::min(prefix.size(), decoded->size());
        for (std::size_t k = 0; k < decoded->size(); ++k)
            ASSERT_EQ((*decoded)[k], k < reached ? prefix[k] : 0) << text << " byte " << k;
    }
}

}  // namespace
}  // namespace cranzel
