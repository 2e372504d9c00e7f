// The window around the pages: the message popup going along with a minimised window, the stacking
// of the about panel, the pages' tabs, and where the settings name the language file.

#include "window/WindowFixture.h"
#include "support/Watchdog.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>

#include "window/SingleInstance.h"
#include "base/LanguageFile.h"

using namespace gyvar;
using namespace gyvar::testing;
using namespace std::chrono_literals;

namespace {

class ShellWindow : public WindowFixture {
protected:
    void SetUp() override { ::unsetenv("GYVAR_PORTS"); }

    // A scan over no ports at all ends in the "not found" message at Retry, shown for 3000 ms.
    void showNotFound()
    {
        window->scanForCable();
        ASSERT_TRUE(control<QPushButton>("sbScanPort")->isEnabled());
    }

    int indexOf(const char* name) const
    {
        const QObjectList& children = window->children();
        const auto* w = window->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        EXPECT_NE(w, nullptr) << name;
        return static_cast<int>(children.indexOf(const_cast<QWidget*>(w)));
    }
};

// A balloon must not float over other programs while the window sits in the task bar: it goes
// with the window and comes back with it, unless its time ran out meanwhile.
TEST_F(ShellWindow, MinimiseTakesThePopupAlongAndRestoreBringsItBack)
{
    makeWindow({});
    showNotFound();
    ASSERT_TRUE(msgBox->isVisible());
    const QPoint at = msgBox->pos();

    window->showMinimized();
    ASSERT_TRUE(pumpUntil([&] { return window->isMinimized(); }));
    EXPECT_FALSE(msgBox->isVisible());

    window->handleInstanceMessage(SingleInstance::kRestoreMessage);
    ASSERT_TRUE(pumpUntil([&] { return !window->isMinimized(); }));
    EXPECT_TRUE(msgBox->isVisible());
    EXPECT_EQ(msgBox->pos(), at);
    EXPECT_TRUE(msgBox->autoHideTimer()->isActive());

    // Its time runs out while the window is down: it stays away.
    window->showMinimized();
    ASSERT_TRUE(pumpUntil([&] { return window->isMinimized(); }));
    msgBox->autoHideTimer()->start(20);
    pumpFor(150);
    window->showNormal();
    ASSERT_TRUE(pumpUntil([&] { return !window->isMinimized(); }));
    pumpFor(50);
    EXPECT_FALSE(msgBox->isVisible());
}

TEST_F(ShellWindow, AMessageWhileMinimisedWaitsForTheWindow)
{
    makeWindow({});
    window->showMinimized();
    ASSERT_TRUE(pumpUntil([&] { return window->isMinimized(); }));
    showNotFound();
    EXPECT_FALSE(msgBox->isVisible());
    window->showNormal();
    ASSERT_TRUE(pumpUntil([&] { return !window->isMinimized(); }));
    EXPECT_TRUE(msgBox->isVisible());
    EXPECT_EQ(msgBox->label()->text(), QStringLiteral("VOQ Link Line not found."));
}

// The about panel lies beneath the pages and the button bar, but above the frame pictures: they
// are painted on the window itself, beneath every control.
TEST_F(ShellWindow, AboutPanelLiesBelowThePagesAndAboveTheFrame)
{
    makeWindow({});
    const int panel = indexOf("Panel2");
    for (const char* piece : {"Image1", "ImageT", "ImageTr", "ImageL", "ImageBl", "ImageB", "ImageBr", "ImageR"})
        EXPECT_LT(indexOf(piece), panel) << piece;
    EXPECT_LT(panel, indexOf("Configs"));
    EXPECT_LT(panel, indexOf("Panel1"));
    // The top band stays visible above the panel where the two overlap.
    EXPECT_EQ(window->childAt(QPoint(400, 40))->objectName(), QStringLiteral("ImageT"));
}

// The pages' tabs are a row of buttons above the pages, without the frame of ordinary tabs.
TEST_F(ShellWindow, PagesTabsAreButtons)
{
    makeWindow({});
    auto* pages = control<QTabWidget>("Configs");
    EXPECT_TRUE(pages->documentMode());
    QTabBar* bar = pages->tabBar();
    EXPECT_FALSE(bar->drawBase());
    ASSERT_GE(bar->count(), 2);
    // The pages cover the about panel beneath them.
    EXPECT_TRUE(pages->autoFillBackground());
    // Each tab is a button of its own: between two of them the bar's background shows, as it does
    // right of the last one.
    const QImage picture = bar->grab().toImage();
    const int middle = bar->tabRect(0).center().y();
    const QRgb background = picture.pixel(picture.width() - 1, middle);
    EXPECT_EQ(picture.pixel(bar->tabRect(0).right(), middle), background);
    EXPECT_NE(picture.pixel(bar->tabRect(0).center()), background);
}

// A language name that is an absolute path still lies in the program's folder: it is joined to
// the folder as written.
TEST_F(ShellWindow, AbsoluteLanguageNameIsTakenInTheProgramsFolder)
{
    TempDir elsewhere;
    const std::filesystem::path outside = elsewhere.write("lang.lng", "[Main]\nCaption=Outside\n");
    const std::filesystem::path inside = dir.file(outside.relative_path().string());
    std::filesystem::create_directories(inside.parent_path());
    dir.write(outside.relative_path().string(), "[Main]\nCaption=Inside\n");
    settingsText = "[Gui]\nLanguage=" + outside.string() + "\n";
    makeWindow({});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Inside"));
    EXPECT_EQ(window->language().path().lexically_normal(), inside.lexically_normal());
}

// Settings and language files that never end or are far too large are no reason to hang: the
// window comes up with the built-in texts and defaults.
struct OddFile {
    const char* name;
    const char* settingsLink;   // the settings file is a link to this, if given
    const char* languageLink;   // the language file is a link to this, if given
    bool hugeLanguage;          // the language file is a plain file just over 1 MiB
};

class OddSettingsFiles : public ShellWindow, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddSettingsFiles, GiveTheBuiltInTextsWithoutHanging)
{
    const OddFile& c = GetParam();
    if (c.settingsLink) std::filesystem::create_symlink(c.settingsLink, dir.file("gyvar.INI"));
    else settingsText = "[Gui]\nLanguage=odd.lng\n[Com]\nReadTimeout=50\n";
    if (c.languageLink) std::filesystem::create_symlink(c.languageLink, dir.file("odd.lng"));
    if (c.hugeLanguage) dir.write("odd.lng", "[Main]\nCaption=Huge\n" + std::string(1024 * 1024, ';') + "\n");
    const Watchdog watch("building the window over an endless settings or language file", 60s);
    makeWindow({});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Gyvar"));
    EXPECT_EQ(window->statusText(LinkState::NoAdapter), QStringLiteral("No adapter"));
    EXPECT_EQ(window->settings().readTimeoutMs(), c.settingsLink ? 1000 : 50);
}

INSTANTIATE_TEST_SUITE_P(Files, OddSettingsFiles,
                         ::testing::Values(OddFile{"SettingsAreDevZero", "/dev/zero", nullptr, false},
                                           OddFile{"LanguageIsDevZero", nullptr, "/dev/zero", false},
                                           OddFile{"LanguageIsAFolder", nullptr, "/", false},
                                           OddFile{"LanguageOverOneMebibyte", nullptr, nullptr, true}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
