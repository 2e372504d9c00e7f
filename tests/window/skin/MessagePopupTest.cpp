// The message popup: the balloon shape and its window mask, placing it at a control with the
// screen clamp, the auto-hide timer and the ways to dismiss it.

#define QTEST_QPA_MOUSE_HANDLING
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/Pump.h"
#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"
#include "window/skin/WindowDrag.h"
#include "window/MessagePopup.h"

namespace gyvar {
namespace {

// The primary screen's geometry, which the placement cases below expect the popup to be clamped
// inside.
QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

class PopupFixture : public ::testing::Test {
protected:
    // Each test gets a fresh, hidden popup, so a timer, shape or position left by one test does
    // not carry into the next.
    void SetUp() override { box = std::make_unique<MessagePopup>(); }
    void TearDown() override { box.reset(); }

    // The region built the slow way: every key-coloured pixel of the composed balloon removed
    // from the full rectangle one by one.
    QRegion pixelByPixelRegion() const
    {
        // Each key pixel lies inside the starting rectangle and is visited once, so xoring with a
        // 1×1 region removes exactly that pixel. The result is the reference region the real mask
        // must equal.
        const QImage img = box->balloon();
        QRegion r(0, 0, img.width(), img.height());
        const QRgb key = box->keyColour().rgb();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == key) r = r.xored(QRegion(x, y, 1, 1));
        return r;
    }

    std::unique_ptr<MessagePopup> box;
};

// ------------------------------------------------------------------------------ shapeBalloon

using ShapeBalloonTest = PopupFixture;

// Checks the state before any showText call. The 187×82 size here is the design size, which
// showText later replaces with one computed from the text.
TEST_F(ShapeBalloonTest, StartsHiddenWithItsDesignedSizeAndCloseButtonHidden)
{
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->size(), QSize(187, 82));
    EXPECT_FALSE(box->imageCls()->isVisibleTo(box.get()));
    EXPECT_FALSE(box->autoHideTimer()->isActive());
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->font().pixelSize(), 12);
}

TEST_F(ShapeBalloonTest, EmptyTextGivesFiftyPixelsWide)
{
    // With no text the label adds no width, leaving only the 50 px of fixed margins. The tail then
    // sits at a third of the width minus 10: 50/3 - 10 = 16 - 10 = 6 in integer division.
    box->showText(QString());
    EXPECT_EQ(box->size(), QSize(50, 82));
    EXPECT_EQ(box->tailLeft(), 50 / 3 - 10);
}

TEST_F(ShapeBalloonTest, TextSetsWidthAndPlacesLabelAndOk)
{
    box->showText(QStringLiteral("Export to file OK!"));
    const QLabel* label = box->label();
    ASSERT_GT(label->width(), 0);
    // The width is the label's width plus 50: 15 px to the left of the label (its x) and 35 px to
    // its right, as the next two checks confirm.
    const int W = label->width() + 50;
    EXPECT_EQ(box->size(), QSize(W, 82));
    EXPECT_EQ(label->pos(), QPoint(15, 32));
    EXPECT_EQ(label->text(), QStringLiteral("Export to file OK!"));
    EXPECT_EQ(W - (label->x() + label->width()), 35);
    // The close button is hidden, so OK takes its place 7 pixels from the right edge.
    EXPECT_EQ(box->imageOK()->geometry(), QRect(W - 7 - 18, 25, 18, 18));
    EXPECT_EQ(box->tailLeft(), W / 3 - 10);
    EXPECT_EQ(box->imageBackground()->geometry(), QRect(0, 0, W, 82));
    EXPECT_FALSE(box->imageBackground()->isEnabled());
    // After showText the window has been given its balloon shape, so the mask checks in later
    // tests apply.
    EXPECT_TRUE(box->shaped());
    // The window takes the balloon's fill colour, so the label sits on the same cream.
    EXPECT_EQ(box->palette().color(QPalette::Window), QColor(box->balloon().pixel(7 + 10, 40)));
}

// The balloon grows downwards with its text: 82 high for one line, and every further line adds its
// height, so that no line is ever cut off by the body's lower edge or the window.
struct TallText {
    // Used as the suffix of each generated test's name.
    const char* name;
    const char* text;
    // The expected number of lines. A value of 1 requires the 82 px base height, and any other
    // value requires more.
    int lines;
};

// A parameterized fixture, so each TallText case runs as its own named test on a fresh popup.
class PopupHeight : public PopupFixture, public ::testing::WithParamInterface<TallText> {};

TEST_P(PopupHeight, FollowsTheLinesOfTheText)
{
    const QString text = QString::fromUtf8(GetParam().text);
    box->showText(text);
    const QLabel* label = box->label();
    const QFontMetrics fm(label->font());
    // Measured inside a huge box so no wrapping happens. The result is the width of the longest
    // line and the height of all the lines, which the label must at least cover.
    const QSize needed = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
    EXPECT_GE(label->width(), needed.width());
    EXPECT_GE(label->height(), needed.height());
    EXPECT_EQ(label->pos(), QPoint(15, 32));
    EXPECT_EQ(box->width(), label->width() + 50);
    // The first line as in the one-line balloon; each further line adds its own height.
    const int oneLine = fm.height();
    // A worked example: if the label is 40 px high and one line is 14 px, the box is 82 + 40 - 14
    // = 108. The max keeps a label lower than one line from shrinking the box below 82.
    EXPECT_EQ(box->height(), std::max(82, 82 + label->height() - oneLine)) << GetParam().lines << " lines";
    if (GetParam().lines == 1) EXPECT_EQ(box->height(), 82);
    else EXPECT_GT(box->height(), 82);
    // The text stands on the body: above its lower outline (7 pixels above the 21 transparent
    // rows) and nowhere on a hole of the window's shape.
    EXPECT_LE(label->geometry().bottom() + 1, box->height() - 21 - 7);
    // Subtracting the mask leaves any part of the label that falls on a transparent hole. This
    // part must be empty.
    EXPECT_TRUE((QRegion(label->geometry()) - box->mask()).isEmpty());
    EXPECT_EQ(box->imageBackground()->size(), box->size());
}

// The last argument names each instance by its TallText name, for example
// Texts/PopupHeight.FollowsTheLinesOfTheText/OneLine.
INSTANTIATE_TEST_SUITE_P(
    Texts, PopupHeight,
    ::testing::Values(TallText{"OneLine", "Export to file OK!", 1},
                      TallText{"NotFoundWithPermissionHint",
                               "VOQ Link Line not found.\n/dev/ttyUSB0: no permission. Join the dialout group, "
                               "then log in again.",
                               2},
                      TallText{"TranslatedThreeLines", "Kein VOQ-Kabel gefunden.\nBitte pr\xc3\xbc" "fen Sie\ndas Kabel.", 3},
                      TallText{"CarriageReturnLineFeed", "Zeile eins\r\nZeile zwei", 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ShapeBalloonTest, KeyPixelsAreHolesInTheMask)
{
    // Runs over the empty text and two longer ones, so the mask is rebuilt and checked at several
    // widths.
    for (const QString& text : {QString(), QStringLiteral("VOQ Link Line not found."), QStringLiteral("File format error!")}) {
        SCOPED_TRACE(text.toStdString());
        box->showText(text);
        const QImage img = box->balloon();
        ASSERT_EQ(img.size(), box->size());
        const QRegion mask = box->mask();
        const QRgb key = box->keyColour().rgb();
        int holes = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const bool isKey = img.pixel(x, y) == key;
                holes += isKey ? 1 : 0;
                // Every pixel must be in the mask exactly when it is not the key colour. Stopping
                // at the first mismatch keeps the output to a single coordinate pair.
                ASSERT_EQ(mask.contains(QPoint(x, y)), !isKey) << x << "," << y;
            }
        }
        // At least one hole is required, so a mask covering the whole rectangle fails even if the
        // image happened to contain no key pixels.
        EXPECT_GT(holes, 0);
        // Comparing whole regions also catches any mask area outside the image, which the
        // per-pixel loop above never visits.
        EXPECT_EQ(mask, pixelByPixelRegion());
    }
}

TEST_F(ShapeBalloonTest, MaskFigures)
{
    box->showText(QStringLiteral("Config import OK!"));
    const int W = box->width();
    const int H = box->height();
    const int tail = box->tailLeft();
    const QRegion mask = box->mask();
    // The tail's tip is the topmost row; the 21 rows under the body are not part of the window.
    EXPECT_EQ(mask.boundingRect(), QRect(0, 1, W, H - 22));
    struct Probe {
        const char* what;
        QPoint at;
        bool inside;
    };
    // The tail tip is at column tailLeft + 19 on row 1, and the body's top outline is on row 21.
    // Points one step off each edge check that the rounded corners and the tail's sides are holes.
    const Probe probes[] = {
        {"row above the tail", {tail + 19, 0}, false},
        {"tail tip", {tail + 19, 1}, true},
        {"left of the tail tip", {tail + 18, 1}, false},
        {"left of the tail, half way", {tail + 2, 11}, false},
        {"inside the tail near its base", {tail + 15, 20}, true},
        {"outside the rounded top-left corner", {0, 21}, false},
        {"outside the rounded bottom-right corner", {W - 1, H - 22}, false},
        {"left outline", {0, 40}, true},
        {"right outline", {W - 1, 40}, true},
        {"top outline right of the tail", {W - 10, 21}, true},
        {"body", {W / 2, 40}, true},
        {"bottom outline", {W / 2, H - 22}, true},
        {"under the body", {W / 2, H - 21}, false},
        {"bottom row", {W / 2, H - 1}, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(mask.contains(p.at), p.inside);
    }
    // The tail opens the body's top outline: the pixel under the tail's inside is fill, not outline.
    const QImage img = box->balloon();
    EXPECT_EQ(QColor(img.pixel(tail + 15, 21)), box->palette().color(QPalette::Window));
    EXPECT_EQ(QColor(img.pixel(tail + 19, 1)), QColor(Qt::black));
}

TEST_F(ShapeBalloonTest, ShapedBalloonOfTheSameSizeIsNotComposedAgain)
{
    box->showText(QStringLiteral("Export to file OK!"));
    const int tail = box->tailLeft();
    // The width and height are unchanged, so the call recomposes nothing and the new tail argument
    // is ignored.
    box->shapeBalloon(box->width(), box->height(), tail + 40, false);
    EXPECT_EQ(box->tailLeft(), tail);
    // Values below 1 keep the current size; a new width composes afresh.
    box->shapeBalloon(200, -1, 100, false);
    EXPECT_EQ(box->size(), QSize(200, 82));
    EXPECT_EQ(box->tailLeft(), 90);
    // Zero for both sizes keeps 200×82. The tail stays as it was, because the same size is not
    // composed again.
    box->shapeBalloon(0, 0, 0, false);
    EXPECT_EQ(box->size(), QSize(200, 82));
}

TEST_F(ShapeBalloonTest, DownwardTailMirrorsTheShape)
{
    // A tail argument of 60 gives tailLeft 50. With the tail below, the body starts at row 21 and
    // ends at row 80 (21 + 60 - 1). The tip is on row 80 = 82 - 2, and row 81 is a hole.
    box->shapeBalloon(120, 82, 60, true);
    const QRegion mask = box->mask();
    EXPECT_TRUE(box->tailBelow());
    EXPECT_EQ(mask.boundingRect(), QRect(0, 21, 120, 82 - 22));
    EXPECT_TRUE(mask.contains(QPoint(50 + 19, 82 - 2)));
    EXPECT_FALSE(mask.contains(QPoint(50 + 19, 82 - 1)));
}

// ------------------------------------------------------------------------------ placeAt

class PlaceAtTest : public PopupFixture {
protected:
    void SetUp() override
    {
        PopupFixture::SetUp();
        // Every placement case uses this one message, so the width, height and tail offset stay
        // fixed across the cases.
        box->showText(QStringLiteral("VOQ Link Line not found."));
    }
};

TEST_F(PlaceAtTest, TailPointsAtThePointAndStaysOnScreen)
{
    const QRect s = screenRect();
    const int w = box->width();
    const int h = box->height();
    const int tail = box->tailLeft();
    struct Case {
        const char* what;
        QPoint anchor;
        QPoint expected;
    };
    const QPoint mid = s.center();
    // Unclamped, x = anchor.x - tailLeft - 20 and y = anchor.y, so the tail aims at the anchor.
    // Near an edge, x or y is clamped so the whole box stays on screen. At the right edge, for
    // example, x = s.left + s.width - w.
    const Case cases[] = {
        {"middle", mid, {mid.x() - tail - 20, mid.y()}},
        {"left edge", {s.left() + 5, mid.y()}, {s.left(), mid.y()}},
        {"right edge", {s.right() - 3, mid.y()}, {s.left() + s.width() - w, mid.y()}},
        {"top edge", {mid.x(), s.top() - 10}, {mid.x() - tail - 20, s.top()}},
        {"bottom edge", {mid.x(), s.bottom() - 10}, {mid.x() - tail - 20, s.top() + s.height() - h}},
        {"bottom-right corner", {s.right(), s.bottom()}, {s.left() + s.width() - w, s.top() + s.height() - h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->placeAt(c.anchor.x(), c.anchor.y());
        EXPECT_EQ(box->pos(), c.expected);
    }
}

TEST_F(PlaceAtTest, PointAtAimsAtTheControlsLowerMiddle)
{
    QWidget host;
    host.resize(400, 300);
    host.move(100, 100);
    auto* target = new QPushButton(QStringLiteral("Retry"), &host);
    // The button is 89×22 at (101, 40). pointAt aims at its horizontal middle, 89 / 2 = 44, and 3
    // px above its bottom, y = 19.
    target->setGeometry(101, 40, 89, 22);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    box->pointAt(target);
    const QPoint anchor = target->mapToGlobal(QPoint(89 / 2, 22 - 3));
    EXPECT_EQ(box->pos(), QPoint(anchor.x() - box->tailLeft() - 20, anchor.y()));
    // The tail's tip is one pixel left of and one below the anchor.
    EXPECT_EQ(box->pos() + QPoint(box->tailLeft() + 19, 1), anchor + QPoint(-1, 1));
}

// ------------------------------------------------------------------------------ showing and hiding

using ShowForTest = PopupFixture;

TEST_F(ShowForTest, MinusOneStartsNoTimer)
{
    box->showText(QStringLiteral("File format error!"));
    // -1 shows the popup without arming the auto-hide timer.
    box->showFor(-1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->autoHideTimer()->isActive());
}

TEST_F(ShowForTest, EarlierTimerStillHidesAfterMinusOne)
{
    box->showText(QStringLiteral("Export to file OK!"));
    // The 100 ms timer armed here keeps running through the later showFor(-1) and hides the second
    // message as well.
    box->showFor(100);
    box->showText(QStringLiteral("File format error!"));
    box->showFor(-1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->autoHideTimer()->isActive());
    // Waits up to 10 s for the 100 ms timer. Once it fires, the timer is no longer active.
    ASSERT_TRUE(testing::pumpUntil([&] { return !box->isVisible(); }, 10000));
    EXPECT_FALSE(box->autoHideTimer()->isActive());
}

TEST_F(ShowForTest, PositiveTimeRestartsTheTimer)
{
    box->showText(QStringLiteral("Export to file OK!"));
    box->showFor(3000);
    // The second call restarts the timer with its own interval instead of keeping the 3000 ms one.
    box->showFor(600000);
    EXPECT_TRUE(box->autoHideTimer()->isActive());
    EXPECT_EQ(box->autoHideTimer()->interval(), 600000);
}

TEST_F(ShowForTest, NewMessageWhileVisibleReshapesAndMoves)
{
    QWidget host;
    host.resize(500, 300);
    host.move(20, 20);
    auto* first = new QPushButton(QStringLiteral("Load"), &host);
    first->setGeometry(88, 200, 65, 33);
    auto* second = new QPushButton(QStringLiteral("Retry"), &host);
    second->setGeometry(300, 100, 89, 22);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    box->showText(QStringLiteral("OK"));
    box->pointAt(first);
    box->showFor(3000);
    const QSize firstSize = box->size();
    const QPoint firstPos = box->pos();
    // The longer second message widens the box, and pointing at the other button moves it while it
    // stays visible.
    box->showText(QStringLiteral("VOQ Link Line not found."));
    box->pointAt(second);
    box->showFor(3000);
    EXPECT_TRUE(box->isVisible());
    EXPECT_GT(box->width(), firstSize.width());
    EXPECT_NE(box->pos(), firstPos);
    // The mask was rebuilt at the new width, not left at the first message's width.
    EXPECT_EQ(box->mask().boundingRect().width(), box->width());
}

// Parameterized over the keys that dismiss the popup.
class DismissKey : public PopupFixture, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(DismissKey, HidesAndStopsTheTimer)
{
    box->showText(QStringLiteral("Config import OK!"));
    box->showFor(600000);
    // Each of Return, Enter and Escape hides the popup and stops the 10-minute (600000 ms) timer.
    QTest::keyClick(box.get(), GetParam());
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->autoHideTimer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(Keys, DismissKey, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape));

TEST_F(ShowForTest, OtherKeysDoNothing)
{
    box->showText(QStringLiteral("Config import OK!"));
    box->showFor(-1);
    // Keys other than the dismiss keys leave the popup shown.
    QTest::keyClick(box.get(), Qt::Key_A);
    QTest::keyClick(box.get(), Qt::Key_Space);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(ShowForTest, OkButtonHidesWithoutDragging)
{
    box->showText(QStringLiteral("File format error!"));
    box->placeAt(300, 200);
    box->showFor(600000);
    // Waits until the popup is exposed, so the mouse events below reach a window that is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QPoint ok = box->imageOK()->geometry().center();
    QTest::mouseMove(box.get(), ok);
    // Hovering over OK makes it ImageButton's hot button before the press.
    EXPECT_EQ(ImageButton::hotButton(), ImageButton::of(box->imageOK()));
    QTest::mousePress(box.get(), Qt::LeftButton, {}, ok);
    // A press on OK must not start a window drag. OK shows its pressed state, and the popup hides
    // only on release.
    EXPECT_FALSE(box->drag()->dragging());
    EXPECT_EQ(ImageButton::of(box->imageOK())->state(), ImageButton::Pressed);
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, ok);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->autoHideTimer()->isActive());
}

TEST_F(ShowForTest, DraggingTheBodyMovesThePopup)
{
    box->showText(QStringLiteral("File format error!"));
    box->placeAt(300, 200);
    box->showFor(-1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QPoint start = box->pos();
    const QPoint body(box->width() / 2, 55);  // below the text, on the disabled background picture
    // A press on the body starts the drag. A move of (12, 7) must move the popup by the same
    // offset, which pumpUntil waits for.
    QTest::mousePress(box.get(), Qt::LeftButton, {}, body);
    EXPECT_TRUE(box->drag()->dragging());
    QTest::mouseMove(box.get(), body + QPoint(12, 7));
    ASSERT_TRUE(testing::pumpUntil([&] { return box->pos() == start + QPoint(12, 7); }, 5000))
        << "at " << box->pos().x() << "," << box->pos().y();
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, body);
    EXPECT_FALSE(box->drag()->dragging());
}

TEST(BalloonWindow, CloseButtonOfThePlainTipSitsLeftOfOk)
{
    // The plain BalloonWindow defaults to 231×141. The close button takes the 7 px right margin at
    // x = 206, and OK sits 1 px to its left at x = 231 - 7 - 18 - 18 - 1 = 187.
    BalloonWindow tip;
    EXPECT_EQ(tip.size(), QSize(231, 141));
    tip.shapeBalloon(231, 141, 0, false);
    EXPECT_EQ(tip.imageCls()->geometry(), QRect(231 - 7 - 18, 25, 18, 18));
    EXPECT_EQ(tip.imageOK()->geometry(), QRect(231 - 7 - 18 - 18 - 1, 25, 18, 18));
    EXPECT_EQ(ImageButton::of(tip.imageCls())->baseIndex(), 0);
    EXPECT_EQ(ImageButton::of(tip.imageOK())->baseIndex(), 3);
}

} // namespace
} // namespace gyvar
