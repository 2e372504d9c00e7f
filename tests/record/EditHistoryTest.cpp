// The undo history over whole-record snapshots: steps, the redo branch that a new step cuts off,
// and the bound of 100 steps.

#include <gtest/gtest.h>

#include "record/EditHistory.h"

using namespace gyvar;

namespace {

UnitRecord withByte(std::uint8_t value)
{
    UnitRecord d = kFactoryRecord;
    d[110] = value;
    return d;
}

} // namespace

TEST(EditHistory, UndoAndRedoWalkTheStepsAndStopAtTheEnds)
{
    EditHistory h(withByte(1));
    EXPECT_FALSE(h.undo());
    EXPECT_TRUE(h.record(withByte(2)));
    EXPECT_TRUE(h.record(withByte(3)));
    EXPECT_EQ(h.undoSteps(), 2u);

    EXPECT_EQ(h.undo(), withByte(2));
    EXPECT_EQ(h.undo(), withByte(1));
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(h.current(), withByte(1));
    EXPECT_EQ(h.redoSteps(), 2u);

    EXPECT_EQ(h.redo(), withByte(2));
    EXPECT_EQ(h.redo(), withByte(3));
    EXPECT_FALSE(h.redo());
    EXPECT_EQ(h.current(), withByte(3));
}

TEST(EditHistory, TheSameRecordAgainIsNoStep)
{
    EditHistory h(withByte(1));
    EXPECT_FALSE(h.record(withByte(1)));
    EXPECT_TRUE(h.record(withByte(2)));
    EXPECT_FALSE(h.record(withByte(2)));
    EXPECT_EQ(h.undoSteps(), 1u);
}

TEST(EditHistory, ANewStepAfterUndoDropsWhatCouldBeRedone)
{
    EditHistory h(withByte(1));
    h.record(withByte(2));
    h.record(withByte(3));
    h.undo();
    h.undo();
    EXPECT_TRUE(h.record(withByte(9)));
    EXPECT_EQ(h.redoSteps(), 0u);
    EXPECT_FALSE(h.redo());
    EXPECT_EQ(h.undo(), withByte(1));
}

TEST(EditHistory, KeepsTheNewestHundredSteps)
{
    EditHistory h(withByte(0));
    for (int i = 1; i <= 130; ++i) h.record(withByte(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(h.undoSteps(), EditHistory::kMaxSteps);
    UnitRecord last = h.current();
    while (auto prev = h.undo()) last = *prev;
    // 130 steps taken, 100 kept: the oldest state still reachable is the one after step 30.
    EXPECT_EQ(last, withByte(30));
    EXPECT_EQ(h.redoSteps(), EditHistory::kMaxSteps);
}
