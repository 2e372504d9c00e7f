// The pilot's edits: undo stops at the first whole record of the run, later whole records are
// steps, and what the unit holds after a save is what was sent until the unit's next record.

#include <gtest/gtest.h>

#include "session/EditState.h"

using namespace gyvar;

namespace {

UnitRecord withTravelAil(std::uint8_t value, UnitRecord d = kFactoryRecord)
{
    d[110] = value;
    return d;
}

// Load, Reset or Import as the window does them: the controls give the record back unchanged.
void loadWhole(EditState& s, const UnitRecord& r)
{
    s.replaceWhole(r);
    s.takeWholeStep(r);
}

// A change at the pages, written into the edited record, then the step of the next idle pass.
void editTo(EditState& s, const UnitRecord& r)
{
    s.edit() = r;
    s.takeStep();
}

} // namespace

TEST(EditState, BeforeTheFirstWholeRecordThereIsNothingToUndo)
{
    EditState s;
    EXPECT_TRUE(s.awaitingLoad());
    EXPECT_EQ(s.edit(), kFactoryRecord);
    // Whatever the hidden pages write meanwhile is no step.
    EXPECT_FALSE(s.takeStep());
    s.edit() = withTravelAil(80);
    EXPECT_FALSE(s.takeStep());
    EXPECT_FALSE(s.undo());
    EXPECT_FALSE(s.redo());
    EXPECT_EQ(s.undoSteps(), 0u);
    EXPECT_EQ(s.edit(), withTravelAil(80));
}

TEST(EditState, UndoStopsAtTheFirstRecordLoadedAndFiveUndosKeepIt)
{
    EditState s;
    const UnitRecord unit = withTravelAil(90);
    loadWhole(s, unit);
    EXPECT_FALSE(s.awaitingLoad());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(s.undo());
        EXPECT_EQ(s.edit(), unit);
    }
    editTo(s, withTravelAil(120, unit));
    EXPECT_EQ(s.undoSteps(), 1u);
    for (int i = 0; i < 5; ++i) s.undo();
    EXPECT_EQ(s.edit(), unit);
}

TEST(EditState, LaterLoadsResetsAndImportsAreStepsOfTheirOwn)
{
    EditState s;
    const UnitRecord loaded = withTravelAil(90);
    const UnitRecord dragged = withTravelAil(120, loaded);
    const UnitRecord imported = withTravelAil(40);
    loadWhole(s, loaded);
    editTo(s, dragged);
    loadWhole(s, kFactoryRecord);
    loadWhole(s, imported);
    const UnitRecord back[] = {kFactoryRecord, dragged, loaded};
    for (const UnitRecord& expected : back) {
        ASSERT_TRUE(s.undo());
        EXPECT_EQ(s.edit(), expected);
    }
    EXPECT_FALSE(s.undo());
    EXPECT_EQ(s.redo(), dragged);
    EXPECT_EQ(s.edit(), dragged);
    // A new step drops what could have been redone.
    editTo(s, withTravelAil(77, dragged));
    EXPECT_FALSE(s.redo());
}

TEST(EditState, AfterASaveTheUnitHoldsWhatWasSentUntilItsNextRecord)
{
    EditState s;
    const UnitRecord unit = withTravelAil(90);
    loadWhole(s, unit);
    EXPECT_FALSE(s.lastSent());
    EXPECT_EQ(s.unitHolds(unit, 3), unit);
    EXPECT_FALSE(s.unsaved(unit, 3, false));

    const UnitRecord saved = withTravelAil(77, unit);
    editTo(s, saved);
    EXPECT_TRUE(s.unsaved(unit, 3, false));
    s.noteSent(saved, 3);
    ASSERT_TRUE(s.lastSent());
    EXPECT_EQ(*s.lastSent(), saved);
    // No record since the save: the unit's copy is the old one, the save is what counts.
    EXPECT_EQ(s.unitHolds(unit, 3), saved);
    EXPECT_FALSE(s.unsaved(unit, 3, false));
    // The unit's next record says what it took: here it refused the value.
    EXPECT_EQ(s.unitHolds(unit, 4), unit);
    EXPECT_TRUE(s.unsaved(unit, 4, false));
    EXPECT_FALSE(s.unsaved(saved, 4, false));
}

TEST(EditState, ASaveWhoseAnswerWillNotComeLeavesTheUnitsLastRecord)
{
    EditState s;
    const UnitRecord unit = withTravelAil(90);
    loadWhole(s, unit);
    const UnitRecord saved = withTravelAil(77, unit);
    editTo(s, saved);
    s.noteSent(saved, 3);
    s.sentUnconfirmed();
    EXPECT_EQ(s.unitHolds(unit, 3), unit);
    EXPECT_TRUE(s.unsaved(unit, 3, false));
    // The next save stands again until its answer is given up.
    s.noteSent(saved, 5);
    EXPECT_FALSE(s.unsaved(unit, 5, false));
}

TEST(EditState, NothingIsUnsavedBeforeTheFirstLoad)
{
    EditState s;
    EXPECT_FALSE(s.unsaved(withTravelAil(90), 1, false));
}

TEST(EditState, OnlyTheListInForceCounts)
{
    EditState s;
    UnitRecord unit = kFactoryRecord;
    loadWhole(s, unit);
    // 239 is a RAZO parameter: outside RAZO mode it is not the unit's business.
    s.edit()[239] = static_cast<std::uint8_t>(unit[239] + 1);
    EXPECT_FALSE(s.unsaved(unit, 0, false));
    EXPECT_TRUE(s.unsaved(unit, 0, true));
}
