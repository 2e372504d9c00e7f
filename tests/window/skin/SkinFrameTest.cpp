// The skinned frame of a borderless window: frame layout, the drag rule and the image buttons, on a
// small stand-in window built like the main window (frame images, logo, a label, a button, a panel).

#define QTEST_QPA_MOUSE_HANDLING
#include <QAccessible>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Pump.h"
#include "window/AccessibleFactory.h"
#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"
#include "window/skin/ImageList.h"
#include "window/skin/SkinFrame.h"
#include "window/skin/WindowDrag.h"

namespace gyvar {
namespace {

// Pairs a child's object name with a rectangle; the same shape serves as the place a form gives a
// piece before layout and as the place a layout case expects.
struct Placed {
    const char* name;
    QRect rect;
};

// The frame pieces as a form places them before the first layout.
const Placed kFramePieces[] = {
    {"Image1", {0, 0, 12, 70}},    {"ImageT", {8, 0, 8, 70}},     {"ImageTr", {600, 0, 8, 70}},
    {"ImageL", {0, 70, 8, 16}},    {"ImageBl", {0, 400, 8, 32}},  {"ImageB", {8, 400, 8, 32}},
    {"ImageBr", {600, 400, 8, 32}}, {"ImageR", {600, 70, 8, 16}}, {"ButtonCls", {733, 0, 43, 22}},
    {"ButtonMin", {707, 0, 26, 22}}, {"Image9", {3, 5, 46, 37}},
};

// Where a window is, for a failure message.
std::string at(QPoint p)
{
    // Builds the text printed when a polled move check fails, e.g. QPoint(80, 60) gives "window at
    // 80,60".
    return "window at " + std::to_string(p.x()) + "," + std::to_string(p.y());
}

// Makes one ImageControl per entry of kFramePieces, named and placed as listed; each is a Qt child
// of the window. They join the child list in table order, which FramePiecesAreDisabledAndPainted
// checks, e.g. Image1 before ImageT.
void addFramePieces(QWidget& window)
{
    for (const Placed& p : kFramePieces) {
        auto* image = new ImageControl(&window);
        image->setObjectName(QLatin1String(p.name));
        image->setGeometry(p.rect);
    }
}

// Builds one window per test in a set order. Panel and disabled button come first, then frame
// pieces, logo, label, push button and picture. Then resize, SkinFrame, move and show. The raw
// pointers are children of the window and are valid only until TearDown resets it.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before any widget: Qt keeps the first interface it makes for a control.
        AccessibleFactory::install();
        // ImageButton::hotButton() is shared by every button and outlives the window, so a hover
        // left by an earlier test would otherwise carry into this one.
        clearHotButton();
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setObjectName(QStringLiteral("VOQ_GYVAR_CFG_APP"));
        // Made before the frame pieces, yet it must end up above them.
        panel = new QFrame(window.get());
        panel->setGeometry(6, 100, 171, 300);
        // A disabled control inside an enabled panel; PressesOnEnabledControlsDoNotDrag expects a
        // press on it not to start a drag.
        disabledInPanel = new QPushButton(QStringLiteral("Load "), panel);
        disabledInPanel->setGeometry(20, 20, 65, 33);
        disabledInPanel->setEnabled(false);
        addFramePieces(*window);
        // Image9 gets the logo so its pixmap is not null; it is the one frame piece that shows a
        // picture here and also takes part in DragFromPiece.
        window->findChild<ImageControl*>(QStringLiteral("Image9"))->setPicture(QStringLiteral(":/pictures/logo.png"));
        label = new QLabel(QStringLiteral("Gyvar"), window.get());
        label->setGeometry(56, 16, 80, 20);
        button = new QPushButton(QStringLiteral("Retry"), window.get());
        button->setGeometry(300, 200, 89, 22);
        // An enabled ImageControl that is not a frame piece: pressing it must not drag, and its
        // accessible role must be Graphic, not Button.
        picture = new ImageControl(window.get());
        picture->setGeometry(300, 300, 64, 64);
        picture->setPicture(QStringLiteral(":/pictures/swash_3s120.png"));

        // The size must be set before SkinFrame is made, since the frame lays out once for the
        // size it finds; 784x576 gives the "designed" layout case, e.g. ButtonCls at x 784 - 43 =
        // 741.
        window->resize(784, 576);
        frame = new SkinFrame(window.get());
        // Moved after the frame is made; drag tests measure window->pos() against this start.
        window->move(50, 40);
        window->show();
        // An ASSERT in SetUp stops the test if the window never shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Releases both buttons at the centre so a test that ends with a press, left or right, leaves
    // no drag or pressed button behind. Then it destroys the window, and with it the frame and
    // every child.
    void TearDown() override
    {
        // Leave no button held between tests.
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, window->rect().center());
        QTest::mouseRelease(window.get(), Qt::RightButton, {}, window->rect().center());
        window.reset();
    }

    // Both helpers search all descendants by object name and return nullptr when none matches.
    QWidget* child(const char* name) const { return window->findChild<QWidget*>(QLatin1String(name)); }
    ImageControl* image(const char* name) const { return window->findChild<ImageControl*>(QLatin1String(name)); }

    // A move with the left button held that did not come from a press (the button went down
    // somewhere else).
    void sendHeldMove(QPoint windowPos)
    {
        // The buttons field says the left button is held while the event's own button is NoButton,
        // as in a real move. The event is sent straight to the window with no press before it, so
        // the drag code sees a held move it never saw begin.
        QMouseEvent move(QEvent::MouseMove, windowPos, window->mapToGlobal(windowPos), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &move);
    }

    std::unique_ptr<QWidget> window;
    SkinFrame* frame = nullptr;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    ImageControl* picture = nullptr;
    QFrame* panel = nullptr;
    QPushButton* disabledInPanel = nullptr;
};

// --------------------------------------------------------------------------------- layout

// The frame is laid out once, for the size the window has when the frame is made.
struct LayoutCase {
    const char* what;
    QSize windowSize;
    std::vector<Placed> expected;
};

class FrameLayout : public ::testing::TestWithParam<LayoutCase> {};

// Works on a fresh window that is not shown, so only the layout done by the SkinFrame constructor
// is checked. With 784x576, ImageT spans 784 - 8 - 8 = 768, and ImageTr sits at 784 - 8 = 776.
// ImageL is 576 - 70 - 32 = 474 high, and ImageBl sits at y 576 - 32 = 544. ButtonMin sits left of
// the close button at 741 - 26 = 715. Image1 keeps its form place.
TEST_P(FrameLayout, EveryPieceFollowsTheWindowSize)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    addFramePieces(window);
    // Resize before making the frame; a later resize is not what this checks.
    window.resize(GetParam().windowSize);
    SkinFrame frame(&window);
    for (const Placed& e : GetParam().expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(window.findChild<QWidget*>(QLatin1String(e.name))->geometry(), e.rect);
    }
}

// The third argument names each case by its what field, e.g. .../designed and .../smaller. In the
// 600x400 case ImageT is 584 wide and ButtonCls sits at x 557.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameLayout,
    ::testing::Values(
        LayoutCase{"designed",
                   {784, 576},
                   {{"Image1", {0, 0, 12, 70}},     {"ImageT", {8, 0, 768, 70}},   {"ImageTr", {776, 0, 8, 70}},
                    {"ImageL", {0, 70, 8, 474}},    {"ImageBl", {0, 544, 8, 32}},  {"ImageB", {8, 544, 768, 32}},
                    {"ImageBr", {776, 544, 8, 32}}, {"ImageR", {776, 70, 8, 474}}, {"ButtonCls", {741, 0, 43, 22}},
                    {"ButtonMin", {715, 0, 26, 22}}}},
        LayoutCase{"smaller",
                   {600, 400},
                   {{"Image1", {0, 0, 12, 70}},     {"ImageT", {8, 0, 584, 70}},   {"ImageTr", {592, 0, 8, 70}},
                    {"ImageL", {0, 70, 8, 298}},    {"ImageBl", {0, 368, 8, 32}},  {"ImageB", {8, 368, 584, 32}},
                    {"ImageBr", {592, 368, 8, 32}}, {"ImageR", {592, 70, 8, 298}}, {"ButtonCls", {557, 0, 43, 22}},
                    {"ButtonMin", {531, 0, 26, 22}}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.what); });

// Only ImageTr exists, yet it is still placed at 300 - 8 = 292. With no ButtonCls the frame has no
// close button, and construction must not fail on the absent pieces.
TEST(SkinFrame, LayoutSkipsMissingPieces)
{
    QWidget bare;
    auto* tr = new ImageControl(&bare);
    tr->setObjectName(QStringLiteral("ImageTr"));
    tr->resize(8, 70);
    bare.resize(300, 200);
    SkinFrame frame(&bare);
    EXPECT_EQ(tr->x(), 292);
    EXPECT_EQ(frame.closeButton(), nullptr);
}

// In children() order, a later child is drawn above an earlier one. sendToBack must put the button
// below the panel and the label, yet still above the frame pieces.
TEST_F(Fixture, SendToBackKeepsTheFrameBeneath)
{
    frame->sendToBack(*button);
    const QObjectList& kids = window->children();
    auto index = [&](const QObject* o) { return kids.indexOf(o); };
    EXPECT_LT(index(child("ImageR")), index(button));
    EXPECT_LT(index(button), index(panel));
    EXPECT_LT(index(button), index(label));
}

// The eight border pieces and the logo are disabled and each has a picture, while the close button
// stays enabled so it can take presses. The panel was made before the pieces, yet it must come
// after ImageR, so the frame reorders its pieces to the bottom.
TEST_F(Fixture, FramePiecesAreDisabledAndPainted)
{
    for (const char* name : {"Image1", "ImageT", "ImageTr", "ImageL", "ImageBl", "ImageB", "ImageBr", "ImageR", "Image9"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(child(name)->isEnabled());
        EXPECT_FALSE(image(name)->pixmap().isNull());
    }
    // Drawn beneath every other control, in their own drawing order.
    const QObjectList& kids = window->children();
    auto index = [&](const char* name) { return kids.indexOf(child(name)); };
    EXPECT_LT(index("Image1"), index("ImageT"));
    EXPECT_LT(index("ImageBr"), index("ImageR"));
    EXPECT_LT(index("ImageR"), kids.indexOf(panel));
    EXPECT_TRUE(child("ButtonCls")->isEnabled());
}

// The frame strips must have their designed sizes. btn_close is 129x22, three 43x22 pictures
// matching ButtonCls. btn_min is 78x22, three 26x22 pictures matching ButtonMin.
TEST(SkinPictures, EveryPictureLoadsAtItsSize)
{
    ImageControl::ensureResources();
    struct Picture {
        const char* path;
        QSize size;
    };
    const Picture pictures[] = {
        {":/pictures/frame_tl.xpm", {12, 70}}, {":/pictures/frame_t.xpm", {8, 70}},
        {":/pictures/frame_tr.xpm", {8, 70}},  {":/pictures/frame_l.xpm", {8, 16}},
        {":/pictures/frame_r.xpm", {8, 16}},   {":/pictures/frame_bl.xpm", {8, 32}},
        {":/pictures/frame_b.xpm", {8, 32}},   {":/pictures/frame_br.xpm", {8, 32}},
        {":/pictures/btn_close.xpm", {129, 22}}, {":/pictures/btn_min.xpm", {78, 22}},
        {":/pictures/tip_style.xpm", {20, 57}}, {":/pictures/tip_buttons.xpm", {108, 18}},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(QImage(QLatin1String(p.path)).size(), p.size);
    }
    // Each drawing is loaded through an ImageControl of 40x30 and must leave at least one pixel
    // with non-zero alpha; both loop conditions stop at the first such pixel.
    for (const char* svg : {"logo", "product", "orient_front", "orient_left", "orient_rear", "orient_right",
                            "rotor_right", "rotor_left", "swash_3s120", "swash_3s140", "swash_4s90",
                            "swash_4s9045", "servo_layout", "icon_device", "icon_file", "icon_buffer",
                            "indicator", "product_no", "progress"}) {
        SCOPED_TRACE(svg);
        ImageControl c;
        c.resize(40, 30);
        c.setPicture(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(svg)));
        const QImage img = c.pixmap().toImage();
        ASSERT_FALSE(img.isNull());
        bool painted = false;
        for (int y = 0; y < img.height() && !painted; ++y)
            for (int x = 0; x < img.width() && !painted; ++x) painted = qAlpha(img.pixel(x, y)) != 0;
        EXPECT_TRUE(painted);
    }
}

// The drawings are made by the build at the size they are shown and at twice that size; a screen
// at 200 % gets the larger one, so nothing is scaled up. (Run once at scale 1 and once with
// QT_SCALE_FACTOR=2, as skin_frame_test_scale2.)
TEST(SkinPictures, DrawingsComeAtTheScreensScale)
{
    // ensureResources is called before any ":/pictures" path is read, as in the other picture
    // tests.
    ImageControl::ensureResources();
    const std::pair<const char*, QSize> drawings[] = {
        {"logo", {46, 37}},          {"swash_3s120", {64, 64}}, {"servo_layout", {178, 229}},
        {"orient_front", {125, 175}}, {"indicator", {16, 16}},  {"progress", {60, 9}},
    };
    // Shown so devicePixelRatioF comes from a real screen. Any ratio above 1, 1.5 included,
    // expects the 2x drawing, so a logo of 46x37 gives a 92x74 pixmap with ratio 2.
    QWidget window;
    window.resize(300, 300);
    window.show();
    const qreal dpr = window.devicePixelRatioF();
    const qreal wanted = dpr > 1.0 ? 2.0 : 1.0;
    // Each drawing needs both files: the plain one at its size and the @2x one at twice that.
    for (const auto& [name, size] : drawings) {
        SCOPED_TRACE(name);
        const QString picture = QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name));
        EXPECT_EQ(QImage(picture).size(), size);
        EXPECT_EQ(QImage(QStringLiteral(":/pictures/%1@2x.png").arg(QLatin1String(name))).size(), size * 2);
        // Parented to the window so each control is deleted with it.
        auto* c = new ImageControl(&window);
        c->resize(size);
        c->setPicture(picture);
        EXPECT_EQ(c->pixmap().devicePixelRatio(), wanted);
        EXPECT_EQ(c->pixmap().size(), size * wanted);
        // What shows on the screen is the picture, pixel for pixel.
        const QImage shown = c->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage made = QImage(wanted > 1.0 ? QStringLiteral(":/pictures/%1@2x.png").arg(QLatin1String(name))
                                                : picture);
        EXPECT_EQ(shown.size(), made.size());
        // With the sizes already reported unequal, the pixel check is skipped rather than reading
        // a point outside the grabbed image.
        if (shown.size() != made.size()) continue;
        const QPoint middle(made.width() / 2, made.height() / 2);
        const QRgb under = made.pixel(middle);
        // A pixel with any transparency is blended with what lies behind the control when grabbed,
        // so only a fully opaque middle pixel must match exactly.
        if (qAlpha(under) == 255) {
            EXPECT_EQ(shown.pixel(middle), under);
        }
    }
}

// --------------------------------------------------------------------------------- drag

TEST_F(Fixture, MoveWithButtonHeldBeforeAnyPressDoesNotMove)
{
    // No press reached the frame, so moves with the left button held leave the window still and
    // the drag unarmed.
    const QPoint start = window->pos();
    sendHeldMove(QPoint(200, 200));
    sendHeldMove(QPoint(260, 230));
    EXPECT_EQ(window->pos(), start);
    EXPECT_FALSE(frame->drag()->dragging());
}

// Presses on the frame pieces and the logo start a drag; the pressed point stays under the pointer.
class DragFromPiece : public Fixture, public ::testing::WithParamInterface<const char*> {};

// Pieces are direct children, so geometry().center() is already in window coordinates. For ImageT
// {8,0,768,70} the press lands at (391,34), both left of and above the middle, so d = (30,20). The
// window then moves to start + (30,20). Moving to pressAt + d/2 = (406,44) moves it a further
// (15,10).
TEST_P(DragFromPiece, PressedPointFollowsThePointer)
{
    QWidget* piece = child(GetParam());
    const QPoint pressAt = piece->geometry().center();
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, pressAt);
    EXPECT_EQ(frame->drag()->dragX(), pressAt.x());
    EXPECT_EQ(frame->drag()->dragY(), pressAt.y());
    // Towards the middle, so the pointer stays over the window.
    const QPoint d(pressAt.x() < window->width() / 2 ? 30 : -30, pressAt.y() < window->height() / 2 ? 20 : -20);
    QTest::mouseMove(window.get(), pressAt + d);
    // The move reaches the window's position later, so the position is polled up to the limit of
    // 5000 and the failure message shows where the window ended up.
    ASSERT_TRUE(testing::pumpUntil([&] { return window->pos() == start + d; }, 5000)) << at(window->pos());
    // The window has moved under the pointer: the pressed point is back under it, so the same
    // window point moves it again.
    QTest::mouseMove(window.get(), pressAt + d / 2);
    ASSERT_TRUE(testing::pumpUntil([&] { return window->pos() == start + d + d / 2; }, 5000)) << at(window->pos());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, pressAt);
    EXPECT_FALSE(frame->drag()->dragging());
}

// The eight border pieces and the logo; the two frame buttons are left out, as their presses do
// not drag.
INSTANTIATE_TEST_SUITE_P(Surface, DragFromPiece,
                         ::testing::Values("Image1", "ImageT", "ImageTr", "ImageL", "ImageR", "ImageBl", "ImageB",
                                           "ImageBr", "Image9"));

// (500,450) lies on no child: the panel ends at x 177 and the picture at y 364, so the press lands
// on the window itself and a move of (10,5) moves it by (10,5).
TEST_F(Fixture, PressOnBareSurfaceDrags)
{
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(500, 450));
    QTest::mouseMove(window.get(), QPoint(510, 455));
    ASSERT_TRUE(testing::pumpUntil([&] { return window->pos() == start + QPoint(10, 5); }, 5000))
        << at(window->pos());
}

// (400,30) lies on ImageT and clear of the label (x 56 to 136) and the frame buttons (x 715 and
// up), so each press arms the drag. For the right release a right press is sent first, so the
// release has a matching press. The last left release clears the held left button before the next
// round.
TEST_F(Fixture, AnyReleaseEndsTheDrag)
{
    for (Qt::MouseButton releaseWith : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(releaseWith == Qt::LeftButton ? "left" : "right");
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(400, 30));
        ASSERT_TRUE(frame->drag()->dragging());
        if (releaseWith == Qt::RightButton) QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(400, 30));
        QTest::mouseRelease(window.get(), releaseWith, {}, QPoint(400, 30));
        EXPECT_FALSE(frame->drag()->dragging());
        const QPoint start = window->pos();
        sendHeldMove(QPoint(450, 60));
        EXPECT_EQ(window->pos(), start);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(400, 30));
    }
}

// A right press arms the drag just as a left press does, yet a move with only the right button
// held leaves the window where it was.
TEST_F(Fixture, PressWithAnyButtonArmsButOnlyTheLeftButtonMoves)
{
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(400, 30));
    EXPECT_TRUE(frame->drag()->dragging());
    QTest::mouseMove(window.get(), QPoint(430, 60));
    EXPECT_EQ(window->pos(), start);
}

// Each point is given in the target's coordinates and mapped to the window. The disabled button's
// (10,10) becomes (36,130) through the panel at (6,100), and the close button's (20,10) becomes
// (761,10). The release goes to the moved point so no press is left held.
TEST_F(Fixture, PressesOnEnabledControlsDoNotDrag)
{
    struct Case {
        const char* what;
        QWidget* target;
        QPoint at;  // in the target's coordinates
    };
    const Case cases[] = {
        {"label", label, QPoint(10, 10)},
        {"push button", button, QPoint(10, 10)},
        {"enabled image", picture, QPoint(30, 30)},
        {"panel", panel, QPoint(150, 250)},
        {"disabled button on a panel", disabledInPanel, QPoint(10, 10)},
        {"close button", child("ButtonCls"), QPoint(20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint start = window->pos();
        const QPoint at = c.target->mapTo(window.get(), c.at);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(frame->drag()->dragging());
        QTest::mouseMove(window.get(), at + QPoint(-25, 15));
        EXPECT_EQ(window->pos(), start);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at + QPoint(-25, 15));
    }
}

// --------------------------------------------------------------------------------- image buttons

QImage pictureOf(const ImageList& list, int index)
{
    // Converts to QImage so pictures compare by pixels in EXPECT_EQ and EXPECT_NE.
    return list.picture(index).toImage();
}

// The close strip is cut into three 43x22 pictures; an index outside 0 to 2 gives a null pixmap,
// and a null strip gives no pictures at all.
TEST(ImageList, CutsTheStripIntoEqualPictures)
{
    ImageControl::ensureResources();
    const ImageList list = SkinFrame::closeButtonList();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.picture(2).size(), QSize(43, 22));
    EXPECT_TRUE(list.picture(3).isNull());
    EXPECT_TRUE(list.picture(-1).isNull());
    EXPECT_NE(pictureOf(list, 0), pictureOf(list, 1));
    EXPECT_NE(pictureOf(list, 1), pictureOf(list, 2));
    EXPECT_EQ(ImageList(QPixmap(), QSize(4, 4)).count(), 0);
}

// The frame buttons' strips are compiled in from the files the resources hold: the same pixels.
TEST(ImageList, FrameButtonStripsAreTheResourcePictures)
{
    // Reading the resource with the compiled list's picture size cuts both strips the same way, so
    // picture i of one is compared with picture i of the other.
    ImageControl::ensureResources();
    const struct {
        ImageList compiled;
        const char* resource;
    } strips[] = {{SkinFrame::closeButtonList(), ":/pictures/btn_close.xpm"},
                  {SkinFrame::minimizeButtonList(), ":/pictures/btn_min.xpm"}};
    for (const auto& s : strips) {
        SCOPED_TRACE(s.resource);
        const ImageList read(QString::fromLatin1(s.resource), s.compiled.pictureSize());
        ASSERT_EQ(s.compiled.count(), 3);
        ASSERT_EQ(read.count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pictureOf(s.compiled, i), pictureOf(read, i)) << i;
    }
}

// Strip pictures are used as 0 for hovered, 1 for normal and 2 for pressed; at start both frame
// buttons show picture 1. ImageButton::of finds the button the frame attached to the ButtonCls
// image.
TEST_F(Fixture, FrameButtonsDrawNormalAtStart)
{
    ASSERT_NE(frame->closeButton(), nullptr);
    ASSERT_NE(frame->minimizeButton(), nullptr);
    EXPECT_EQ(ImageButton::of(image("ButtonCls")), frame->closeButton());
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Normal);
    EXPECT_FALSE(frame->closeButton()->lit());
    EXPECT_EQ(image("ButtonCls")->pixmap().toImage(), pictureOf(SkinFrame::closeButtonList(), 1));
    EXPECT_EQ(image("ButtonMin")->pixmap().toImage(), pictureOf(SkinFrame::minimizeButtonList(), 1));
}

// Hovering shows picture 0 and makes the close button hot. A move to (400,20) lands over ImageT;
// the hover ends and the hot button is cleared. A move straight to the bare surface ends it as
// well.
TEST_F(Fixture, HoverLastsUntilAMoveOverTheSurface)
{
    ImageButton* cls = frame->closeButton();
    QTest::mouseMove(window.get(), child("ButtonCls")->geometry().center());
    EXPECT_EQ(cls->state(), ImageButton::Hovered);
    EXPECT_EQ(ImageButton::hotButton(), cls);
    EXPECT_EQ(image("ButtonCls")->pixmap().toImage(), pictureOf(SkinFrame::closeButtonList(), 0));
    // Moves over a disabled frame piece reach the window's surface too.
    QTest::mouseMove(window.get(), QPoint(400, 20));
    EXPECT_EQ(cls->state(), ImageButton::Normal);
    EXPECT_EQ(ImageButton::hotButton(), nullptr);

    QTest::mouseMove(window.get(), child("ButtonCls")->geometry().center());
    QTest::mouseMove(window.get(), QPoint(500, 450));
    EXPECT_EQ(cls->state(), ImageButton::Normal);
}

// Only one button is hot at a time: hovering the minimize button returns the close button to
// normal.
TEST_F(Fixture, MovingOntoAnotherButtonMovesTheHover)
{
    ImageButton* cls = frame->closeButton();
    ImageButton* min = frame->minimizeButton();
    QTest::mouseMove(window.get(), child("ButtonCls")->geometry().center());
    QTest::mouseMove(window.get(), child("ButtonMin")->geometry().center());
    EXPECT_EQ(cls->state(), ImageButton::Normal);
    EXPECT_EQ(min->state(), ImageButton::Hovered);
    EXPECT_EQ(ImageButton::hotButton(), min);
}

// The press draws picture 2 and holds the button. (3,2) from the centre is still inside the 43x22
// image, so the release there clicks once and draws normal again.
TEST_F(Fixture, PressAndReleaseInsideClicks)
{
    ImageControl* cls = image("ButtonCls");
    QSignalSpy clicks(cls, &ImageControl::clicked);
    const QPoint at = cls->geometry().center();
    QTest::mouseMove(window.get(), at);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Pressed);
    EXPECT_TRUE(frame->closeButton()->held());
    EXPECT_EQ(cls->pixmap().toImage(), pictureOf(SkinFrame::closeButtonList(), 2));
    // Moving over the pressed button changes nothing: it is lit.
    QTest::mouseMove(window.get(), at + QPoint(3, 2));
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Pressed);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at + QPoint(3, 2));
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Normal);
    EXPECT_FALSE(frame->closeButton()->held());
    EXPECT_EQ(clicks.count(), 1);
    // The hot button stays, so the next move over the image draws it hovered again.
    EXPECT_EQ(ImageButton::hotButton(), frame->closeButton());
    QTest::mouseMove(window.get(), at);
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Hovered);
}

// The button stays pressed while the pointer is away; releasing outside draws normal, gives no
// click and starts no drag, since the press was on a button.
TEST_F(Fixture, ReleaseOutsideDrawsNormalWithoutClick)
{
    ImageControl* cls = image("ButtonCls");
    QSignalSpy clicks(cls, &ImageControl::clicked);
    const QPoint at = cls->geometry().center();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
    QTest::mouseMove(window.get(), QPoint(600, 300));
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Pressed);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_EQ(frame->closeButton()->state(), ImageButton::Normal);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(frame->drag()->dragging());
}

// A right press draws the button pressed, but only a left release clicks.
TEST_F(Fixture, OtherButtonsPressButDoNotClick)
{
    ImageControl* min = image("ButtonMin");
    QSignalSpy clicks(min, &ImageControl::clicked);
    const QPoint at = min->geometry().center();
    QTest::mousePress(window.get(), Qt::RightButton, {}, at);
    EXPECT_EQ(frame->minimizeButton()->state(), ImageButton::Pressed);
    QTest::mouseRelease(window.get(), Qt::RightButton, {}, at);
    EXPECT_EQ(frame->minimizeButton()->state(), ImageButton::Normal);
    EXPECT_EQ(clicks.count(), 0);
}

// The image is standalone and never shown; a move with no button held over it makes its button
// hot. Only the image is destroyed, and afterwards the hot button reads null.
TEST(ImageButton, DestroyingTheHotButtonForgetsIt)
{
    ImageControl::ensureResources();
    auto image = std::make_unique<ImageControl>();
    image->resize(43, 22);
    auto* button = new ImageButton(image.get(), SkinFrame::closeButtonList(), 0);
    // Local and global points are the same, as the image has no parent.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image.get(), &move);
    EXPECT_EQ(ImageButton::hotButton(), button);
    image.reset();
    EXPECT_EQ(ImageButton::hotButton(), nullptr);
    clearHotButton();  // must not touch the destroyed button
}

// --------------------------------------------------------------------------------- keyboard

// The frame's image buttons from the keyboard: Tab reaches them, Space clicks on release (drawn
// pressed while held), Enter and Return click at once; a mouse click does not take the focus.
struct ImageKeyCase {
    const char* name;
    const char* button;
    Qt::Key key;
};

class ImageButtonKeys : public Fixture, public ::testing::WithParamInterface<ImageKeyCase> {};

// The policy is TabFocus, so Tab reaches the button. Space draws it pressed with no click until
// the key is released. Enter and Return go through keyClick, press and release together, and click
// once. Key A must not add a click.
TEST_P(ImageButtonKeys, ClickFromTheKeyboard)
{
    ImageControl* img = image(GetParam().button);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->focusPolicy(), Qt::TabFocus);
    QSignalSpy clicks(img, &ImageControl::clicked);
    img->setFocus(Qt::TabFocusReason);
    if (GetParam().key == Qt::Key_Space) {
        QTest::keyPress(img, Qt::Key_Space);
        EXPECT_EQ(ImageButton::of(img)->state(), ImageButton::Pressed);
        EXPECT_EQ(clicks.count(), 0);
        QTest::keyRelease(img, Qt::Key_Space);
        EXPECT_EQ(ImageButton::of(img)->state(), ImageButton::Normal);
    } else {
        QTest::keyClick(img, GetParam().key);
    }
    EXPECT_EQ(clicks.count(), 1);
    // Other keys do nothing.
    QTest::keyClick(img, Qt::Key_A);
    EXPECT_EQ(clicks.count(), 1);
}

// Return is tried on the close button and the keypad Enter on the minimize button; each name
// becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Keys, ImageButtonKeys,
                         ::testing::Values(ImageKeyCase{"CloseSpace", "ButtonCls", Qt::Key_Space},
                                           ImageKeyCase{"CloseReturn", "ButtonCls", Qt::Key_Return},
                                           ImageKeyCase{"MinimiseSpace", "ButtonMin", Qt::Key_Space},
                                           ImageKeyCase{"MinimiseEnter", "ButtonMin", Qt::Key_Enter}),
                         [](const ::testing::TestParamInfo<ImageKeyCase>& i) { return std::string(i.param.name); });

// With TabFocus a click does not take the focus, so the push button keeps it while the click still
// fires once.
TEST_F(Fixture, AMouseClickOnAnImageButtonLeavesTheFocusWhereItWas)
{
    button->setFocus(Qt::OtherFocusReason);
    ImageControl* cls = image("ButtonCls");
    QSignalSpy clicks(cls, &ImageControl::clicked);
    QTest::mouseClick(cls, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button->hasFocus());
}

// AccessibleFactory was installed in SetUp before any widget existed. The tooltip becomes the
// button's name, and pressAction clicks it once. A plain picture is a Graphic, and the window's
// accessible children hold the buttons and the push button but neither the picture nor the frame
// piece Image1.
TEST_F(Fixture, ImageButtonsAreNamedPushButtonsAndPicturesAreGraphics)
{
    image("ButtonCls")->setToolTip(QStringLiteral("Close"));
    QAccessibleInterface* cls = QAccessible::queryAccessibleInterface(image("ButtonCls"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->role(), QAccessible::Button);
    EXPECT_EQ(cls->text(QAccessible::Name), QStringLiteral("Close"));
    EXPECT_TRUE(cls->state().focusable);
    ASSERT_NE(cls->actionInterface(), nullptr);
    QSignalSpy clicks(image("ButtonCls"), &ImageControl::clicked);
    cls->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picture)->role(), QAccessible::Graphic);
    // The window lists the buttons but not its bare pictures.
    QAccessibleInterface* win = QAccessible::queryAccessibleInterface(window.get());
    QList<QObject*> kids;
    for (int i = 0; i < win->childCount(); ++i) kids << win->child(i)->object();
    EXPECT_TRUE(kids.contains(image("ButtonCls")));
    EXPECT_TRUE(kids.contains(image("ButtonMin")));
    EXPECT_FALSE(kids.contains(picture));
    EXPECT_FALSE(kids.contains(image("Image1")));
    EXPECT_TRUE(kids.contains(button));
}

} // namespace
} // namespace gyvar
