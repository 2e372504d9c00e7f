#pragma once
// The main window's form built straight from the Designer classes, without the window behind it, so
// the layout and the record binding are tested on their own: the main form, then the pages'
// controls made into its pages as the window makes them.

#include <QWidget>

#include <memory>

#include "ui_mainwindow.h"
#include "window/PageForms.h"

namespace gyvar::test {

struct MainForm {
    MainForm()
    {
        ui.setupUi(&form);
        pages.makeControls(ui);
    }

    template <typename T>
    T* get(const char* name) const
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    QWidget form;
    Ui::MainWindow ui;
    PageForms pages;
};

} // namespace gyvar::test
