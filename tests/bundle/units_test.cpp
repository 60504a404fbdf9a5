// Units and program lists, as a host builds its parameter tree and preset menus:
// one root unit holding every parameter, no program list, and the one preset's name
// under the preset list's ID.

#include <gtest/gtest.h>

#include <set>

#include "pluginterfaces/vst/ivstunits.h"

#include "bundle_test.h"
#include "host_text.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// The match on this ID is exact: the last test below checks that 65536, one less, is refused.
constexpr Vst::ProgramListID kPresetListId = 65537;

class Units : public InstanceTest {
protected:
    Vst::IUnitInfo& Info() { return instance_->Units(); }
};

TEST_F(Units, OnlyTheRootUnit) {
    ASSERT_EQ(Info().getUnitCount(), 1);
    Vst::UnitInfo unit{};
    ASSERT_EQ(Info().getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, Vst::kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, Vst::kNoParentUnitId);
    EXPECT_EQ(Narrow(unit.name), "Root");
    EXPECT_EQ(unit.programListId, Vst::kNoProgramListId);
    // -1 and 1 lie on either side of the only valid index, 0, so a missing bound check at either
    // end shows.
    for (int32 index : {-1, 1}) EXPECT_EQ(Info().getUnitInfo(index, unit), kResultFalse) << index;
}

// A host files each parameter under its unit; every unit it names must exist.
TEST_F(Units, EveryParameterLivesInAUnitThatExists) {
    // Parameters name their unit by ID, not by index, so the IDs are what is collected.
    std::set<Vst::UnitID> units;
    for (int32 i = 0; i < Info().getUnitCount(); ++i) {
        Vst::UnitInfo unit{};
        ASSERT_EQ(Info().getUnitInfo(i, unit), kResultOk);
        units.insert(unit.id);
    }
    for (int32 i = 0; i < instance_->Controller().getParameterCount(); ++i) {
        Vst::ParameterInfo info{};
        ASSERT_EQ(instance_->Controller().getParameterInfo(i, info), kResultOk);
        // EXPECT rather than ASSERT, so one run lists every stray parameter; the ASSERT above
        // stops because an unfilled `info` would give false reports.
        EXPECT_TRUE(units.count(info.unitId)) << "parameter " << info.id << " in unit " << info.unitId;
    }
}

TEST_F(Units, TheRootUnitIsSelected) {
    EXPECT_EQ(Info().getSelectedUnit(), Vst::kRootUnitId);
    // Selecting the unit that is already selected must be accepted and change nothing, hence the
    // second reading below.
    EXPECT_EQ(Info().selectUnit(Vst::kRootUnitId), kResultOk);
    EXPECT_EQ(Info().getSelectedUnit(), Vst::kRootUnitId);
}

TEST_F(Units, NoProgramLists) {
    EXPECT_EQ(Info().getProgramListCount(), 0);
    Vst::ProgramListInfo list{};
    // With a count of 0, even index 0 is out of range.
    EXPECT_EQ(Info().getProgramListInfo(0, list), kResultFalse);
    // The preset list's ID is answered by getProgramName alone; the other calls refuse it, in line
    // with the count of 0.
    EXPECT_EQ(Info().hasProgramPitchNames(kPresetListId, 0), kResultFalse);
    Vst::UnitID unit = 42;
    EXPECT_EQ(Info().getUnitByBus(Vst::kAudio, Vst::kInput, 0, 0, unit), kResultFalse);
    EXPECT_EQ(Info().setUnitProgramData(kPresetListId, 0, nullptr), kResultFalse);
}

TEST_F(Units, NamesTheDefaultPresetUnderThePresetListId) {
    Vst::String128 name{};
    ASSERT_EQ(Info().getProgramName(kPresetListId, 0, name), kResultOk);
    EXPECT_EQ(Narrow(name), "Default");

    // Spoils the old text, so the next check tells the wrong outcomes apart: a call that leaves
    // the buffer alone gives "xefault", one that falls back to preset 0 gives "Default".
    name[0] = u'x';
    EXPECT_EQ(Info().getProgramName(kPresetListId, 1, name), kResultOk);
    EXPECT_EQ(Narrow(name), "") << "an index past the presets has an empty name";

    // For a list that does not exist the call itself fails, unlike a wrong index in the known
    // list, which succeeds with an empty name.
    for (Vst::ProgramListID other : {Vst::ProgramListID{0}, Vst::kNoProgramListId, Vst::ProgramListID{65536}})
        EXPECT_EQ(Info().getProgramName(other, 0, name), kResultFalse) << other;
}

}  // namespace
}  // namespace cranzel::test
