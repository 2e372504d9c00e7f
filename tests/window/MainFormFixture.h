#pragma once
// The main window's form built straight from the Designer class, without the window behind it, so
// the layout and the record binding are tested on their own.

#include <QWidget>

#include <memory>

#include "ui_mainwindow.h"

namespace gyvar::test {

struct MainForm {
    MainForm() { ui.setupUi(&form); }

    template <typename T>
    T* get(const char* name) const
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    QWidget form;
    Ui::MainWindow ui;
};

} // namespace gyvar::test
