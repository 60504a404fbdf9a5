#include "framework/channel_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

namespace cranzel {
namespace {

// Writes a layout back in the grammar's own form, one configuration per word, with
// each bus's channel count ("*" for the wildcard); a side without buses stays empty.
std::string Describe(const ChannelIoLayout& layout) {
    std::string text;
    const auto side = [&](const std::vector<BusSpec>& buses, int direction) {
        for (std::size_t i = 0; i < buses.size(); ++i) {
            if (i) text += '.';
            EXPECT_EQ(buses[i].direction, direction);
            text += buses[i].channelCount == kWildcardChannels ? "*" : std::to_string(buses[i].channelCount);
        }
    };
    for (std::size_t c = 0; c < layout.configs.size(); ++c) {
        if (c) text += ' ';
        side(layout.configs[c].inputBuses, kBusInput);
        text += '-';
        side(layout.configs[c].outputBuses, kBusOutput);
    }
    return text;
}

struct SpecCase {
    const char* spec;
    const char* configs;  // Describe() of the result
    int maxInputChannels;
    int maxOutputChannels;
    int maxInputBuses;
    int maxOutputBuses;
};

void PrintTo(const SpecCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.spec)); }

class ChannelIoGrammar : public testing::TestWithParam<SpecCase> {};

TEST_P(ChannelIoGrammar, ParsesConfigurationsAndMaxima) {
    const SpecCase& c = GetParam();
    const ChannelIoLayout layout = ParseChannelIoSpec(c.spec);
    EXPECT_EQ(Describe(layout), c.configs);
    EXPECT_EQ(layout.maxInputChannels, c.maxInputChannels);
    EXPECT_EQ(layout.maxOutputChannels, c.maxOutputChannels);
    EXPECT_EQ(layout.maxInputBuses, c.maxInputBuses);
    EXPECT_EQ(layout.maxOutputBuses, c.maxOutputBuses);
}

INSTANTIATE_TEST_SUITE_P(Specs, ChannelIoGrammar,
                         testing::Values(SpecCase{"2-2", "2-2", 2, 2, 1, 1}, SpecCase{"1-1 2-2", "1-1 2-2", 2, 2, 1, 1},
                                         SpecCase{"2.2-2", "2.2-2", 4, 2, 2, 1},
                                         SpecCase{"1-2 6-2.2.2", "1-2 6-2.2.2", 6, 6, 1, 3},
                                         // The maxima are taken separately: no configuration needs to hold all four.
                                         SpecCase{"8-1 1-1.1", "8-1 1-1.1", 8, 2, 1, 2},
                                         // Runs of separators and separators at either end produce no empty tokens.
                                         SpecCase{"2-2  1-1", "2-2 1-1", 2, 2, 1, 1},
                                         SpecCase{"  2-2 ", "2-2", 2, 2, 1, 1}, SpecCase{"2..2-2", "2.2-2", 4, 2, 2, 1},
                                         SpecCase{".2.-.2.", "2-2", 2, 2, 1, 1}, SpecCase{"2--2", "2-2", 2, 2, 1, 1},
                                         // A zero token adds no bus and nothing to the totals.
                                         SpecCase{"0-2", "-2", 0, 2, 0, 1}, SpecCase{"2.0.1-0.2", "2.1-2", 3, 2, 2, 1},
                                         // Tokens read like "%d": white space and a sign before the digits, reading
                                         // stops at the first non-digit, and no digits at all count as 0.
                                         SpecCase{"+2-\t2", "2-2", 2, 2, 1, 1},
                                         SpecCase{"\n3x-2abc", "3-2", 3, 2, 1, 1}, SpecCase{"x-2", "-2", 0, 2, 0, 1},
                                         SpecCase{"+-2", "-2", 0, 2, 0, 1},
                                         // "*" alone is the wildcard (-64 channels); the totals start from 0, so a
                                         // wildcard side needs no channel records.
                                         SpecCase{"*-2", "*-2", 0, 2, 1, 1}, SpecCase{"*.66-*", "*.66-*", 2, 0, 2, 1},
                                         SpecCase{"*2-2 2*-2", "-2 2-2", 2, 2, 1, 1},
                                         // An identical configuration is kept all the same.
                                         SpecCase{"2-2 2-2", "2-2 2-2", 2, 2, 1, 1},
                                         // Only the first two parts of a configuration count; a configuration without
                                         // "-" has no output side.
                                         SpecCase{"1-2-3", "1-2", 1, 2, 1, 1}, SpecCase{"2  2-2", "2- 2-2", 2, 2, 1, 1},
                                         SpecCase{"", "", 0, 0, 0, 0}));

TEST(ChannelIoGrammar, WhiteSpaceSplitsConfigurationsOnlyAtSpaces) {
    // A tab is white space inside a token, not a configuration separator.
    const ChannelIoLayout layout = ParseChannelIoSpec("\t1-1\t2-2");
    EXPECT_EQ(Describe(layout), "1-1");
}

TEST(ChannelIoGrammar, OversizedTokensSaturate) {
    EXPECT_EQ(Describe(ParseChannelIoSpec("99999999999-1")), std::to_string(INT_MAX) + "-1");
}

TEST(ChannelIoGrammar, NullTextHasNoConfigurations) { EXPECT_TRUE(ParseChannelIoSpec(nullptr).configs.empty()); }

}  // namespace
}  // namespace cranzel
