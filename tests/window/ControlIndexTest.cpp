// The one-walk index of a form's controls answers what findChild answers, for every name and class.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "window/ControlIndex.h"
#include "window/MainFormFixture.h"
#include "window/skin/ImageControl.h"

namespace gyvar {
namespace {

using test::MainForm;

// Every object's name on the form, and names that are nobody's.
QStringList namesToAsk(const QWidget& form)
{
    QStringList names{QString(), QStringLiteral(""), QStringLiteral("NoSuchControl"), QStringLiteral("configs")};
    for (const QObject* o : form.findChildren<QObject*>()) names << o->objectName();
    return names;
}

template <typename T>
void expectSameAsFindChild(const QWidget& form, const ControlIndex& index, const QStringList& names)
{
    for (const QString& name : names) {
        SCOPED_TRACE(name.isNull() ? std::string("(null)") : name.toStdString());
        EXPECT_EQ(index.find<T>(QStringView(name)), form.findChild<T*>(name)) << T::staticMetaObject.className();
    }
}

TEST(ControlIndex, AnswersAsFindChildForEveryNameAndClass)
{
    MainForm f;
    // Names given twice, in different places and classes: findChild's order decides which wins.
    auto* deep = new QLabel(f.ui.Panel2);
    deep->setObjectName(QStringLiteral("Twice"));
    auto* shallow = new QSlider(&f.form);
    shallow->setObjectName(QStringLiteral("Twice"));
    auto* deeper = new QLabel(f.ui.TabSheet1);
    deeper->setObjectName(QStringLiteral("Twice"));

    const ControlIndex index(&f.form);
    const QStringList names = namesToAsk(f.form) << QStringLiteral("Twice");
    expectSameAsFindChild<QObject>(f.form, index, names);
    expectSameAsFindChild<QWidget>(f.form, index, names);
    expectSameAsFindChild<QLabel>(f.form, index, names);
    expectSameAsFindChild<QGroupBox>(f.form, index, names);
    expectSameAsFindChild<QAbstractButton>(f.form, index, names);
    expectSameAsFindChild<QRadioButton>(f.form, index, names);
    expectSameAsFindChild<QSlider>(f.form, index, names);
    expectSameAsFindChild<QTabWidget>(f.form, index, names);
    expectSameAsFindChild<ImageControl>(f.form, index, names);
    // The slider is a direct child, so findChild meets it before either label.
    EXPECT_EQ(index.find<QWidget>(QStringView(u"Twice")), shallow);
    EXPECT_EQ(index.find<QLabel>(QStringView(u"Twice")), f.form.findChild<QLabel*>(QStringLiteral("Twice")));
}

TEST(ControlIndex, OfNoFormFindsNothing)
{
    const ControlIndex index(nullptr);
    EXPECT_EQ(index.find<QWidget>(QStringView(u"Configs")), nullptr);
    EXPECT_EQ(index.find<QWidget>(std::string_view("Configs")), nullptr);
}

} // namespace
} // namespace gyvar
