/*
 * Checks that FileDialogTexts turns written filters, made of description and patterns joined by
 * "|" in pairs, into Qt name filters, and that its settings reach a QFileDialog for saving or
 * opening. The setters only store values, and configure copies them onto the dialog, so the dialog
 * is checked after configure. The same settings are Qt properties, set and read by name.
 */
#include <gtest/gtest.h>

#include <QFileDialog>

#include "window/FileDialogTexts.h"

using gyvar::FileDialogTexts;

namespace {

TEST(FileDialogTexts, WrittenFilterToQtNameFilters)
{
    struct Case {
        const char* written;
        QStringList qt;
    };
    // For example, "Pictures|*.bmp;*.png" gains its patterns in brackets with spaces for ";". A
    // description already ending in the same bracketed patterns is kept as it is. Empty pieces
    // drop out.
    const Case cases[] = {
        {"Config file (*.cfg)|*.cfg", {"Config file (*.cfg)"}},
        {"Config file|*.cfg", {"Config file (*.cfg)"}},
        {"Config file (*.cfg)|*.cfg|All files (*.*)|*.*", {"Config file (*.cfg)", "All files (*.*)"}},
        {"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}},
        {"Pictures (*.bmp;*.png)|*.bmp;*.png", {"Pictures (*.bmp;*.png)"}},
        // Brackets that show other patterns than the written ones: the written ones decide.
        {"Konfiguration (*.cfg)|*.bin", {"Konfiguration (*.cfg) (*.bin)"}},
        {"|*.cfg", {"*.cfg"}},
        {"Only text", {"Only text"}},
        {"Config file (*.cfg)|", {"Config file (*.cfg)"}},
        {"", {}},
        {"||", {}},
    };
    // The written text names any failing case.
    for (const Case& c : cases) EXPECT_EQ(FileDialogTexts::toNameFilters(c.written), c.qt) << c.written;
}

TEST(FileDialogTexts, ConfiguresASaveDialog)
{
    FileDialogTexts texts(FileDialogTexts::Kind::Save, "SaveDialog1");
    EXPECT_EQ(texts.objectName(), "SaveDialog1");
    texts.setTitle("Save config to file");
    texts.setFilter("Config file (*.cfg)|*.cfg");
    texts.setDefaultSuffix(".cfg");
    // A leading dot is dropped, so ".cfg" reads back as "cfg".
    EXPECT_EQ(texts.defaultSuffix(), "cfg");
    texts.setFileName("myconfig");
    texts.setConfirmOverwrite(true);

    QFileDialog dialog;
    // Uses Qt's own dialog instead of the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    texts.configure(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Save config to file");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Config file (*.cfg)"});
    EXPECT_EQ(dialog.defaultSuffix(), "cfg");
    // setConfirmOverwrite(true) shows up as the DontConfirmOverwrite option left off.
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(FileDialogTexts, ConfiguresAnOpenDialog)
{
    FileDialogTexts texts(FileDialogTexts::Kind::Open, "OpenDialog1");
    texts.setTitle("Load config from file");
    texts.setFilter("Config file (*.cfg)|*.cfg");
    texts.setDefaultSuffix("cfg");
    texts.setMustExist(true);

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    texts.configure(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Load config from file");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Config file (*.cfg)"});

    // Properties are reachable by name as well (Designer and the language code use them so).
    EXPECT_EQ(texts.property("title").toString(), "Load config from file");
    // setProperty returns true for a declared property. The new filter goes through the same
    // conversion as setFilter.
    EXPECT_TRUE(texts.setProperty("filter", "Alle|*.*"));
    EXPECT_EQ(texts.nameFilters(), QStringList{"Alle (*.*)"});
}

} // namespace
