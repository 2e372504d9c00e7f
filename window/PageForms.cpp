/*
 * Fills the main form's six empty tab sheets with their page controls; the flag makes a second
 * call do nothing.
 */
#include "window/PageForms.h"

namespace gyvar {

void PageForms::makeControls(Ui::MainWindow& form)
{
    if (made_) return;
    made_ = true;
    Ui::MountingPage::setupUi(form.TabSheet1);
    Ui::ServoPage::setupUi(form.TabSheet2);
    Ui::ControlPage::setupUi(form.TabSheet3);
    Ui::TailGyroPage::setupUi(form.TabSheet4);
    Ui::AdvancePage::setupUi(form.TabSheet5);
    Ui::RazoPage::setupUi(form.TabSheet6);
}

} // namespace gyvar
