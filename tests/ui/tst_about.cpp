// The Help menu: the help and readme files handed to the text viewer, and
// the About window.
#include "uifixture.h"

#include "ui/aboutform.h"
#include "ui/viewer.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using testing::ProgramFixture;

namespace {

struct Start {
    QString program;
    QStringList args;
    QString workDir;
    friend bool operator==(const Start&, const Start&) = default;
};

}  // namespace

namespace QTest {
template <>
char* toString(const Start& s)
{
    return qstrdup(QStringLiteral("%1 %2 in %3").arg(s.program, s.args.join(' '), s.workDir).toUtf8().constData());
}
}  // namespace QTest

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ui::SetViewerStarter({}); }
    void helpFilesGoToTheViewer_data();
    void helpFilesGoToTheViewer();
    void aboutWindow();
};

void TestAbout::helpFilesGoToTheViewer_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    QTest::newRow("help") << "help" << "help.txt";
    QTest::newRow("readme") << "readme" << "readme.txt";
}

void TestAbout::helpFilesGoToTheViewer()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    ProgramFixture f;
    f.Install({});
    f.Start();
    QList<Start> starts;
    ui::SetViewerStarter([&](const QString& program, const QStringList& args, const QString& workDir) {
        starts.append({program, args, workDir});
    });
    // The viewer runs in the program directory wherever the current directory is.
    QDir::setCurrent(QDir::rootPath());
    QAction* action = entry == "help" ? f.form->ViewHelp : f.form->ViewReadme;
    action->trigger();
    action->trigger();

    const Start expected{"xdg-open", {file}, f.Dir()};
    QCOMPARE(starts, QList<Start>({expected, expected}));
    // Neither file exists: nothing is reported.
    QVERIFY(!QFile::exists(f.PathOf(file)));
    QVERIFY(f.messages.messages.isEmpty());
}

void TestAbout::aboutWindow()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    ui::TAboutForm* a = ui::AboutForm;
    QCOMPARE(a->size(), QSize(583, 229));
    QCOMPARE(a->minimumSize(), a->maximumSize());
    QCOMPARE(a->Label1->text(), QString("Kelvane Version "));
    QCOMPARE(a->Label1->pos(), QPoint(16, 16));
    QCOMPARE(a->VersionLabel->pos(), QPoint(176, 16));
    QCOMPARE(a->VersionFrame->geometry(), QRect(168, 16, 49, 17));
    QCOMPARE(a->WebSiteFrame->geometry(), QRect(168, 168, 289, 17));
    QCOMPARE(a->EmailFrame->geometry(), QRect(168, 192, 289, 17));
    QCOMPARE(a->Label12->text(), QString("Web site"));
    QCOMPARE(a->Label9->text(), QString("E-Mail"));
    QCOMPARE(a->BitBtn1->geometry(), QRect(488, 176, 65, 25));
    QCOMPARE(a->BitBtn1->text(), QString("OK"));
    QCOMPARE(a->Bevel1->geometry(), QRect(8, 8, 313, 145));
    QCOMPARE(a->Bevel2->geometry(), QRect(8, 160, 457, 57));
    QCOMPARE(a->Bevel3->geometry(), QRect(472, 160, 97, 57));
    for (const QLabel* line : a->CreditLabels)
        QVERIFY(QRect(16, 64, 305 - 16, 145 - 64).contains(line->geometry()));

    // Every opening sets the texts again; OK closes the window.
    for (int opening = 0; opening < 2; ++opening) {
        a->VersionLabel->setText("changed");
        QStringList shown;
        QTimer::singleShot(0, a, [&] {
            shown = {a->windowTitle(), a->VersionLabel->text(), a->WebSiteLabel->text(), a->EmailLabel->text()};
            QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
            if (a->isVisible())
                a->reject();
        });
        f.form->ViewAbout->trigger();
        QCOMPARE(shown, QStringList({"About GPS Kelvane", "1.0B", "https://www.example.org/kelvane", "kelvane@example.org"}));
        QVERIFY(!a->isVisible());
    }
    QVERIFY(f.messages.messages.isEmpty());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
