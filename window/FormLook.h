#pragma once
// How the main window looks before any record is shown: the pages' tabs, the borderless frame of
// fixed size in the middle of the screen, and the two file dialogs as named components, so that a
// language file can retitle them.

class QTabWidget;
class QObject;
class QWidget;

namespace gyvar {

class FileDialogTexts;

namespace FormLook {

// The pages' tabs are a row of buttons, the chosen one pressed in, with no tab frame around the
// pages; the page control paints the pages' ground itself.
void styleTabs(QTabWidget& pages);
// Borderless, 784 x 576, centred on the primary screen.
void frameWindow(QWidget& window);
// "SaveDialog1" and "OpenDialog1" with their built-in English texts.
FileDialogTexts* makeSaveDialog(QObject* parent);
FileDialogTexts* makeOpenDialog(QObject* parent);

} // namespace FormLook
} // namespace gyvar
