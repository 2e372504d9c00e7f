#pragma once
// The controls of the six pages, one Designer form per page. The main form holds the pages empty,
// with their tab titles; the controls are made into them here, so that the window can be shown
// before them: the pages stay hidden until the pilot loads a record.

#include "ui_advancepage.h"
#include "ui_controlpage.h"
#include "ui_mainwindow.h"
#include "ui_mountingpage.h"
#include "ui_razopage.h"
#include "ui_servopage.h"
#include "ui_tailgyropage.h"

namespace gyvar {

// The pages' controls by name, as the main form names its own (each name is used once in the window).
class PageForms : public Ui::MountingPage,
                  public Ui::ServoPage,
                  public Ui::ControlPage,
                  public Ui::TailGyroPage,
                  public Ui::AdvancePage,
                  public Ui::RazoPage {
public:
    // Makes each page's controls in the main form's page, in the pages' order.
    void makeControls(Ui::MainWindow& form);
    bool made() const { return made_; }

private:
    bool made_ = false;
};

} // namespace gyvar
