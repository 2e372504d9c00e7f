// The program's own start: the window is shown before the pages' controls are made, and they are
// made once it has been painted. The window it ends up as must be the one a complete start makes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <memory>
#include <string>

#include "base/Settings.h"
#include "window/LanguageApplier.h"
#include "window/MainWindow.h"
#include "support/FileBytes.h"
#include "support/Pump.h"
#include "support/TempDir.h"

using namespace gyvar;
using gyvar::testing::pumpFor;
using gyvar::testing::pumpUntil;

namespace {

// A program folder with the German sample as its language, so that every text the pages' controls
// show comes from the file.
struct GermanFolder {
    GermanFolder()
    {
        const std::string german = gyvar::testing::readAll(GYVAR_LANG_SAMPLE);
        EXPECT_FALSE(german.empty()) << GYVAR_LANG_SAMPLE;
        dir.write("gyvar-deu.lng", german);
        dir.write(Settings::pathFor(dir.file("gyvar")).filename().string(), "[Gui]\nLanguage=gyvar-deu.lng\n");
    }

    AppOptions options(bool pagesAfterFirstPaint) const
    {
        AppOptions o;
        o.executable = dir.file("gyvar");
        o.autoScan = true;  // over no ports at all: it ends in the "not found" message at once
        o.systemPorts = false;
        o.pagesAfterFirstPaint = pagesAfterFirstPaint;
        return o;
    }

    TempDir dir;
};

bool pagesMade(const MainWindow& w) { return w.findChild<QSlider*>() != nullptr; }

// Everything a pilot or a screen reader meets of a named control.
std::string describe(const QWidget& w, const QWidget& window)
{
    std::string d = w.objectName().toStdString();
    d += " geometry " + std::to_string(w.x()) + "," + std::to_string(w.y()) + " " + std::to_string(w.width()) + "x" +
         std::to_string(w.height());
    d += w.isEnabled() ? " enabled" : " disabled";
    d += w.isVisibleTo(&window) ? " visible" : " hidden";
    d += " name '" + w.accessibleName().toStdString() + "' description '" + w.accessibleDescription().toStdString() +
         "' hint '" + w.toolTip().toStdString() + "' font " + w.font().toString().toStdString();
    d += " focus " + std::to_string(static_cast<int>(w.focusPolicy()));
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w))
        d += " text '" + b->text().toStdString() + "' checked " + std::to_string(b->isChecked());
    if (const auto* s = qobject_cast<const QSlider*>(&w)) d += " value " + std::to_string(s->value());
    return d;
}

TEST(PagesAfterFirstPaint, TheWindowShowsFirstAndEndsAsACompleteStartMakesIt)
{
    GermanFolder folder;
    MainWindow later(folder.options(true));
    EXPECT_FALSE(pagesMade(later));
    // The window around the pages has its language already.
    const std::string shellTemplate = LanguageApplier::languageTemplate(later);

    later.show();
    ASSERT_TRUE(pumpUntil([&] { return pagesMade(later); }));
    // The automatic scan was left to the completed window.
    ASSERT_TRUE(pumpUntil([&] { return later.findChild<QPushButton*>(QStringLiteral("sbScanPort"))->isEnabled(); }));

    MainWindow atOnce(folder.options(false));
    atOnce.show();
    ASSERT_TRUE(pumpUntil([&] { return atOnce.findChild<QPushButton*>(QStringLiteral("sbScanPort"))->isEnabled(); }));
    pumpFor(50);

    // Same components, same texts, in the same order, and the German texts on the pages too.
    const std::string complete = LanguageApplier::languageTemplate(atOnce);
    EXPECT_EQ(LanguageApplier::languageTemplate(later), complete);
    EXPECT_NE(shellTemplate, complete);
    // Made after the language was applied to the window, the pages' controls take it as well.
    EXPECT_EQ(later.findChild<QAbstractButton*>(QStringLiteral("OrientRight"))->text(), QStringLiteral("Vorne"));
    EXPECT_EQ(later.findChild<QGroupBox*>(QStringLiteral("GroupBox3"))->title(), QStringLiteral("Einbaulage"));
    // The same controls, named, placed and bound alike.
    const QList<QWidget*> mine = later.findChildren<QWidget*>();
    const QList<QWidget*> theirs = atOnce.findChildren<QWidget*>();
    ASSERT_EQ(mine.size(), theirs.size());
    for (const QWidget* w : theirs) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        const auto* same = later.findChild<QWidget*>(w->objectName());
        ASSERT_NE(same, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(describe(*same, later), describe(*w, atOnce));
    }
    // The pages' controls are bound to the record: the factory values show on them.
    later.resetToFactory();
    atOnce.resetToFactory();
    EXPECT_EQ(later.editRecord(), atOnce.editRecord());
}

// Closed within moments of the start, before its first painting: nothing to keep, nothing made.
TEST(PagesAfterFirstPaint, AWindowClosedBeforeItWasPaintedMakesNoPages)
{
    GermanFolder folder;
    TempDir data;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    {
        MainWindow w(folder.options(true));
        w.show();
        EXPECT_TRUE(w.close());
        pumpFor(400);  // past the moment a window that was never painted is completed all the same
        EXPECT_FALSE(pagesMade(w));
    }
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
