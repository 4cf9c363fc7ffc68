// The look shared by the program's windows: one font for the windows beside
// the main window, the main window's own font untouched, and the program's
// icon on every window.
#include "uifixture.h"

#include "ui/aboutform.h"
#include "ui/addremoveform.h"
#include "ui/bearingsform.h"
#include "ui/cribsheetdialog.h"
#include "ui/gpsform.h"
#include "ui/gpsnavigation.h"
#include "ui/optionsform.h"
#include "ui/steerform.h"

#include <QAction>
#include <QApplication>

using testing::ProgramFixture;
using testing::SmallCourseLines;

namespace {

struct NamedWindow {
    const char* name;
    QWidget* window;
};

// The windows beside the main window and its dialogs, each made as the menus make it.
QList<NamedWindow> ToolWindows(ui::TMainForm* main, ui::TCribSheetForm* crib)
{
    auto* nav = main->findChild<ui::GpsNavigation*>();
    main->findChild<QAction*>(QStringLiteral("ViewBearings"))->trigger();
    return {{"bearings", ui::BearingsWindow(main)},
            {"steering", nav->SteerForm()},
            {"GPS", nav->GpsForm()},
            {"crib sheet", crib}};
}

}  // namespace

class TestWindowLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsBesideTheMainWindowShareTheSystemFont();
    void everyWindowHasTheProgramIcon();
};

void TestWindowLook::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestWindowLook::windowsBesideTheMainWindowShareTheSystemFont()
{
    ProgramFixture f;
    f.Install({{"test.crs", SmallCourseLines()}});
    f.Start();
    // The main window keeps its bold serif.
    const QFont mainFont = f.form->font();
    QCOMPARE(mainFont.family(), QString("Times New Roman"));
    QVERIFY(mainFont.bold());
    QCOMPARE(mainFont.pixelSize(), 15);

    ui::TCribSheetForm crib({}, {}, {}, f.form);
    const QList<NamedWindow> windows = ToolWindows(f.form, &crib);
    for (const NamedWindow& w : windows) {
        QVERIFY2(w.window, w.name);
        QVERIFY2(w.window->font() == QApplication::font(), w.name);
        QVERIFY2(w.window->font() != mainFont, w.name);
    }
    ui::BearingsWindow(f.form)->close();
}

void TestWindowLook::everyWindowHasTheProgramIcon()
{
    ui::UseProgramIcon();
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(48, 48), QSize(128, 128)}));
    // Compiled in: the bitmaps load.
    for (int size : {48, 128})
        QCOMPARE(icon.pixmap(size).size(), QSize(size, size));

    ProgramFixture f;
    f.Install({{"test.crs", SmallCourseLines()}});
    f.Start();
    ui::TCribSheetForm crib({}, {}, {}, f.form);
    QList<NamedWindow> windows = ToolWindows(f.form, &crib);
    windows << NamedWindow{"main", f.form} << NamedWindow{"options", f.form->OptionsForm()}
            << NamedWindow{"about", f.form->AboutForm()} << NamedWindow{"courses", f.form->AddRemoveForm()};
    for (const NamedWindow& w : windows) {
        QVERIFY2(w.window, w.name);
        QVERIFY2(!w.window->windowIcon().isNull(), w.name);
        QVERIFY2(w.window->windowIcon().cacheKey() == icon.cacheKey(), w.name);
    }
    ui::BearingsWindow(f.form)->close();
    QApplication::setWindowIcon({});
}

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
