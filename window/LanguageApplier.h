#pragma once
// Applies the texts of a language file to a form and its components, and writes the file a
// translator starts from (the template), both by the same per-class rules.
//
// Keys are built from component names in the language object's current section: ".Name.Text",
// ".Name.Hint", ".Name.Font", ".Name.Fontsize", ".Name.List.<Count|i>", ".Name.Columns.<Count|i>",
// ".Name.Title", ".Name.Filter". What a component does with them is chosen by its class name in the
// VCL vocabulary the language files were written for ("TLabel", "TGroupBox", ...); the Qt classes
// are mapped onto those names in one table (writtenClassName). Texts are taken as written: the
// escapes "\r", "\n" and "\~" are the common strings' alone. A "&" in a caption marks its
// accelerator and "&&" stands for a "&", on labels as on buttons, group boxes and pages.
//
// Ownership, which decides how deep a key is:
// - A form owns every named object below it (widgets, the window's actions, its FileDialogTexts),
//   whatever widget they sit in: pages, group boxes and panels only arrange controls, so every key
//   of the main window has one level (".Label24.Text").
// - A component marked with setOwnsComponents(true) (the dynamic property "gyvarOwnsComponents")
//   owns the named objects below it in turn, so a composite component can be translated as
//   written: they are not the form's, and when the walk reaches the marked component through a
//   row that recurses ("TPanel", "TGroupBox", "TTabSheet", "TPageControl", "TForm",
//   "TActionList"), they are read with nested keys ".Owner.Name.Suffix". A marked component of any
//   other class keeps its components untranslated.
// - A widget that is a window of its own below the form (a dialog, a popup; not a menu) owns its
//   components the same way without a mark; a "TForm" (a QDialog, or a plain QWidget window)
//   recurses, so its texts are read as ".Dialog.Name.Suffix".
// - Below an owner, ownership stops again at the next owner.
// - Qt's own parts (objects named "qt_...") are no components; the pages of a QTabWidget are found
//   through the tab widget, the contents of a QScrollArea through the scroll area. Layouts are no
//   components either.

#include <QList>
#include <QString>
#include <string>
#include <string_view>

class QObject;
class QWidget;

namespace gyvar {

class LanguageFile;

namespace LanguageApplier {

inline constexpr const char* kOwnsComponentsProperty = "gyvarOwnsComponents";
// Largest font size taken from a language file; sizes above it are cut to it.
inline constexpr int kMaxFontSize = 144;

// Sets the language's current section to `section`, applies "FontFace", "FontSize" (-1
// ignored), "Caption" and "Hint" to the form, then walks the form's components.
void applyToForm(LanguageFile& language, QWidget& form, std::string_view section);
// The texts of the components inside `part` of a form already applied (controls made later into
// it), read from the form's `section`; the form's own keys (font, caption, hint) are not read again.
void applyToPart(LanguageFile& language, QWidget& part, std::string_view section);
// Translates every component owned by `owner`, with keys starting with `prefix`.
void walk(const LanguageFile& language, QObject& owner, const std::string& prefix);

// The complete language file for `form` in its current (English) texts: section `section`
// with the form's caption and every component key the walk reads for a component that has a
// text, hint, title, filter or column caption, then section "CommonString" with every
// built-in text. Values with surrounding spaces are quoted, line breaks written "\r" "\n".
std::string languageTemplate(const QWidget& form, std::string_view section = "Main");

// The written class name the rules go by ("TLabel", ...); empty for classes without a rule.
QString writtenClassName(const QObject& object);
// Components owned by `owner` (a form, or a component marked as owning its components), in
// tree order.
QList<QObject*> ownedComponents(const QObject& owner);
// Marks `object` as owning (or, with false, as not owning) the named objects below it.
void setOwnsComponents(QObject& object, bool owns);
// Marked, or a window of its own that is no menu.
bool ownsComponents(const QObject& object);

} // namespace LanguageApplier

} // namespace gyvar
