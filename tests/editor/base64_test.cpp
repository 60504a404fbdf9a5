// Base64 in both directions: the encoder's groups and fill, the decoder's size rule,
// its stop at the first character outside the alphabet and the texts that carry no
// payload at all.

#include "editor/base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cranzel {
namespace {

using ::testing::ElementsAreArray;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesWholeGroupsAndFillsTheLastOne) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"\xff\xfe\xfd", "//79"},  // the last two characters of the alphabet
        {std::string_view("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64Encode(Bytes(bytes)), text) << text;
}

TEST(Base64, EncodedLengthIsFourPerStartedGroup) {
    for (const std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 2052u}) {
        EXPECT_EQ(Base64EncodedLength(n), (n + 2) / 3 * 4);
        EXPECT_EQ(Base64Encode(std::vector<uint8_t>(n, 0x5a)).size(), Base64EncodedLength(n));
    }
    EXPECT_EQ(Base64EncodedLength(2052), 2736u) << "a scope snapshot";
}

TEST(Base64, DecodedSizeFollowsTheLengthAndTheFillCharacters) {
    const std::pair<std::string_view, int64_t> cases[] = {
        {"", 0},     {"Q", 0},      {"QQ", 1},       {"QQ=", 1}, {"QQ==", 1},    {"QUI=", 2},
        {"QUJD", 3}, {"QUJDRA", 4}, {"=", -1},       {"==", -1}, {"A=", 0},      {"=A", -1},
        {"===", 0},  {"====", 1},   {"QUJD====", 4}, {" ", 0},   {"A B C D", 5},
    };
    for (const auto& [text, size] : cases) EXPECT_EQ(Base64DecodedSize(text), size) << '"' << text << '"';
}

TEST(Base64, DecodesIntoExactlyTheDecodedSize) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"YWJj", "abc"},          {"YWI=", "ab"},     {"QQ==", "A"},
        {"//79", "\xff\xfe\xfd"}, {"YWJjZA", "abcd"},  // no fill at all
        {"YWJjZGVm", "abcdef"},
    };
    for (const auto& [text, bytes] : cases) {
        const auto decoded = Base64Decode(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_THAT(*decoded, ElementsAreArray(Bytes(bytes))) << text;
    }
}

TEST(Base64, StopsAtTheFirstForeignCharacterAndLeavesTheRestZero) {
    const std::pair<std::string_view, std::vector<uint8_t>> cases[] = {
        // Six bytes' room; "YWJj" gives "abc", the space stops it.
        {"YWJj ZGVm", {'a', 'b', 'c', 0, 0, 0}},
        {"YW\nJj", {'a', 0, 0}},
        {"Y=Jj", {0, 0, 0}},  // six bits never make a byte
        {"*WJj", {0, 0, 0}},
        {"YWJj=ZGV", {'a', 'b', 'c', 0, 0, 0}},  // "=" inside the text stops too
        {"YWJj\xc3\xa9", {'a', 'b', 'c', 0}},    // a byte outside ASCII
    };
    for (const auto& [text, bytes] : cases) {
        const auto decoded = Base64Decode(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_THAT(*decoded, ElementsAreArray(bytes)) << text;
    }
}

TEST(Base64, StopsWhenTheBytesAreFullEvenIfTextRemains) {
    // "QUJD" decodes to 3 bytes, but "QUJD=" sizes the result at 3 - 1 = 2.
    const auto decoded = Base64Decode("QUJD=");
    ASSERT_TRUE(decoded);
    EXPECT_THAT(*decoded, ElementsAreArray(Bytes("AB")));
}

TEST(Base64, TextsOfNegativeSizeCarryNoPayload) {
    EXPECT_FALSE(Base64Decode("="));
    EXPECT_FALSE(Base64Decode("=="));
    EXPECT_FALSE(Base64Decode("=A"));
    const auto empty = Base64Decode("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(Base64, EveryByteStringSurvivesTheRoundTrip) {
    std::mt19937 rng(20240131);
    for (std::size_t size = 0; size < 200; ++size) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(rng());
        const std::string text = Base64Encode(bytes);
        EXPECT_EQ(Base64DecodedSize(text), static_cast<int64_t>(size));
        const auto decoded = Base64Decode(text);
        ASSERT_TRUE(decoded) << size;
        ASSERT_EQ(*decoded, bytes) << size;
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(*Base64Decode(Base64Encode(all)), all);
}

}  // namespace
}  // namespace cranzel
