// Host identification: the host's name turned into its kind, and SetHost.

#include "framework/host_identification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "recording_plugin.h"
#include "trace_capture.h"

namespace cranzel {
namespace {
using test::RecordingPlugin;
using ::testing::ElementsAre;

TEST(HostIdentification, NamesGiveTheirKinds) {
    // Matching looks for a keyword anywhere in the name and ignores ASCII case, so the order of
    // the searches decides when two keywords fit. "Studio One" alone gives 0 because the keyword
    // there is the maker's name.
    const std::pair<std::string, int32_t> cases[] = {
        {"REAPER", 1},
        {"Cubase Pro 13", 3},
        {"WaveLab Elements 12", 32},
        {"WaveLab Pro 12", 31},
        {"Bitwig Studio", 34},
        {"VST3PluginTestHost", 27},
        {"Ableton Live 12", 9},
        {"Olive", 9},                 // "live" inside a longer word
        {"PreSonus Live Studio", 9},  // "live" is searched before "presonus"
        {"PreSonus Studio One", 26},
        {"Studio One", 0},
        {"", 0},
        {"Ardour", 28},
        {"Mixbus", 45},
        {"Harrison Mixbus 32C", 45},
        {"Blue Cat's VST Host", 44},
        {"Standalone", 24},
        {"www.example.org", 35},
        {"Cakewalk", 5},
        {"GarageBand", 22},
        {"FRUITY loops", 7},
        {"Ärdour", 0},  // only A to Z fold: the UTF-8 bytes stay
        {"REAPER\xC3\x84", 1},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(IdentifyHost(name.c_str()), kind) << name;
    // A null name is accepted and gives the same result as an empty one.
    EXPECT_EQ(IdentifyHost(nullptr), 0);
}

TEST(HostIdentification, OnlyTheFirst255BytesOfANameCount) {
    // 249 dots and 6 letters make 255 bytes, so the keyword just fits. With one more dot only
    // "ardou" is left within the limit and nothing matches.
    EXPECT_EQ(IdentifyHost((std::string(249, '.') + "ardour").c_str()), 28);  // ends at byte 255
    EXPECT_EQ(IdentifyHost((std::string(250, '.') + "ardour").c_str()), 0);   // its last byte is cut
}

TEST(HostIdentification, SetHostRecordsTheHostAndTellsThePlugin) {
    RecordingPlugin plugin(0);
    test::TraceCapture trace;
    plugin.SetHost("REAPER", 0);
    EXPECT_EQ(plugin.HostName(), "REAPER");
    EXPECT_EQ(plugin.HostKind(), kHostReaper);
    EXPECT_EQ(plugin.HostVersion(), 0);
    EXPECT_THAT(trace.Lines(), ElementsAre("host_known:REAPER:v0.0.0"));
    // The order matters to a plug-in: the host-specific set-up runs before the plug-in hears that
    // the host is known.
    EXPECT_THAT(plugin.log, ElementsAre("HostSpecificSetup", "OnHostKnown"));
}

TEST(HostIdentification, UnknownHostIsTracedAsUnknown) {
    RecordingPlugin plugin(0);
    test::TraceCapture trace;
    // An unmatched name still goes into the trace in full, with only the prefix changed.
    plugin.SetHost("Studio One", 0);
    EXPECT_EQ(plugin.HostKind(), kHostUnknown);
    EXPECT_THAT(trace.Lines(), ElementsAre("host_unknown:Studio One:v0.0.0"));
}

TEST(HostIdentification, VersionIsSplitIntoMajorMinorAndPatch) {
    RecordingPlugin plugin(0);
    test::TraceCapture trace;
    // The version packs the minor number into bits 8 to 15 and the patch into the low byte, with
    // the major number above them: 0x00050A03 is 5, 0x0A = 10 and 3.
    plugin.SetHost("Bitwig Studio", 0x00050A03);
    EXPECT_EQ(plugin.HostVersion(), 0x00050A03);
    EXPECT_THAT(trace.Lines(), ElementsAre("host_known:Bitwig Studio:v5.10.3"));
}

}  // namespace
}  // namespace cranzel
