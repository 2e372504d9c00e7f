#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "window/WindowActivity.h"

using gyvar::WindowActivity;
using Task = WindowActivity::Task;

namespace {

// Counts how often the window would have been told to close now.
struct WindowActivityTest : ::testing::Test {
    int closes = 0;
    WindowActivity activity{[this] { ++closes; }};
};

} // namespace

TEST_F(WindowActivityTest, ATaskIsRefusedInsideItselfButOthersMayNest)
{
    // A click queued during a save arrives in the save's own message pumping.
    const auto save = activity.start(Task::Save);
    ASSERT_TRUE(save);
    EXPECT_FALSE(activity.start(Task::Save));
    EXPECT_TRUE(activity.isRunning(Task::Save));

    {
        // The slide-in of an idle pass pumps too; a save may start inside it, and a scan inside that.
        const auto scan = activity.start(Task::Scan);
        ASSERT_TRUE(scan);
        EXPECT_TRUE(activity.isRunning(Task::Scan));
    }
    EXPECT_FALSE(activity.isRunning(Task::Scan));
    EXPECT_TRUE(activity.isRunning(Task::Save));
}

TEST_F(WindowActivityTest, EndingEarlyFreesTheTaskOnce)
{
    auto save = activity.start(Task::Save);
    save.end();
    EXPECT_FALSE(activity.isAnyRunning());
    // A second save may start while the first's scope is still open; its end must not end the new one.
    const auto next = activity.start(Task::Save);
    ASSERT_TRUE(next);
    save.end();
    EXPECT_TRUE(activity.isRunning(Task::Save));
}

TEST_F(WindowActivityTest, AMovedTaskEndsOnceWithItsNewOwner)
{
    auto outer = activity.start(Task::Scan);
    {
        WindowActivity::Running moved(std::move(outer));
        EXPECT_FALSE(outer);
        EXPECT_TRUE(activity.isRunning(Task::Scan));
    }
    EXPECT_FALSE(activity.isRunning(Task::Scan));
}

TEST_F(WindowActivityTest, AnExceptionEndsTheTask)
{
    try {
        const auto scan = activity.start(Task::Scan);
        throw std::runtime_error("port vanished");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(activity.isAnyRunning());
}

TEST_F(WindowActivityTest, CloseGoesAheadAtOnceWhenNothingRuns)
{
    EXPECT_TRUE(activity.requestClose());
    EXPECT_TRUE(activity.isClosing());
    EXPECT_EQ(closes, 0);  // the caller closes; nothing is put off
}

TEST_F(WindowActivityTest, CloseIsPutOffUntilTheLastTaskEnds)
{
    {
        const auto idle = activity.start(Task::IdlePass);
        {
            const auto save = activity.start(Task::Save);
            EXPECT_FALSE(activity.requestClose());
        }
        // The save is over, but the slide-in it ran inside still pumps: the window must stay.
        EXPECT_EQ(closes, 0);
    }
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(activity.isClosing());
}

TEST_F(WindowActivityTest, NoCloseIsCarriedOutUnlessOneWasAsked)
{
    { const auto scan = activity.start(Task::Scan); }
    { const auto save = activity.start(Task::Save); }
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(activity.isClosing());
}

TEST(WindowActivity, TheFirstShowingIsReportedOnce)
{
    WindowActivity activity;
    EXPECT_TRUE(activity.takeFirstShowing());
    EXPECT_FALSE(activity.takeFirstShowing());
    EXPECT_FALSE(activity.takeFirstShowing());
}

TEST(WindowActivity, WorksWithoutACloseCallback)
{
    WindowActivity activity;
    {
        const auto save = activity.start(Task::Save);
        EXPECT_FALSE(activity.requestClose());
    }
    EXPECT_FALSE(activity.isAnyRunning());
}
