// The Help menu: the help and readme files handed to the desktop's viewer or
// shown in a window of our own, and the About window.
#include "uifixture.h"

#include "ui/aboutform.h"
#include "ui/viewer.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

using testing::ProgramFixture;

// Each test starts a program of its own in a ProgramFixture and puts a function in place of the
// desktop's opener. That function's answer decides the path: true means the desktop took the file,
// false makes the program show it in a TViewerForm. The viewers are children of the main form, so
// the tests find and count them there, and the fixture's message list shows whether anything was
// reported.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test and data row. The openers hold references to local
    // variables of the test that set them, so none may stay in place once that test has returned.
    void cleanup() { ui::SetDesktopOpener({}); }
    void helpFilesGoToTheDesktopViewer_data();
    void helpFilesGoToTheDesktopViewer();
    void withoutADesktopViewerTheFileShowsInAWindowOfOurOwn_data();
    void withoutADesktopViewerTheFileShowsInAWindowOfOurOwn();
    void helpFileThatIsNoRegularFileOrTooLargeIsRefused_data();
    void helpFileThatIsNoRegularFileOrTooLargeIsRefused();
    void ownViewerClosesByKey_data();
    void ownViewerClosesByKey();
    void aboutWindow();
};

void TestAbout::helpFilesGoToTheDesktopViewer_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    QTest::newRow("help") << "help"
                          << "help.txt";
    QTest::newRow("readme") << "readme"
                            << "readme.txt";
}

void TestAbout::helpFilesGoToTheDesktopViewer()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    ProgramFixture f;
    f.Install({});
    f.Start();
    QList<QUrl> opened;
    ui::SetDesktopOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The file of the program directory, wherever the current directory is.
    QDir::setCurrent(QDir::rootPath());
    QAction* action = entry == "help" ? f.form->ViewHelp : f.form->ViewReadme;
    // Triggered twice: each call must reach the opener, with nothing remembered from the first,
    // hence two equal addresses below.
    action->trigger();
    action->trigger();

    const QUrl expected = QUrl::fromLocalFile(f.PathOf(file));
    QCOMPARE(opened, QList<QUrl>({expected, expected}));
    // Neither file exists: nothing is reported, no window of ours opens.
    QVERIFY(!QFile::exists(f.PathOf(file)));
    QVERIFY(f.messages.messages.isEmpty());
    QVERIFY(f.form->findChildren<ui::TViewerForm*>().isEmpty());
}

void TestAbout::withoutADesktopViewerTheFileShowsInAWindowOfOurOwn_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    // This row sends the key to the main form; the other one triggers the menu entry.
    QTest::newRow("help by F1") << "F1"
                                << "help.txt";
    QTest::newRow("readme") << "readme"
                            << "readme.txt";
}

void TestAbout::withoutADesktopViewerTheFileShowsInAWindowOfOurOwn()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    ProgramFixture f;
    f.Install({});
    f.Start(true);
    int tries = 0;
    // Refuses every file as if there were no viewer, and counts how often it was asked.
    ui::SetDesktopOpener([&](const QUrl&) {
        ++tries;
        return false;
    });
    const auto open = [&] {
        if (entry == "F1")
            QTest::keyClick(f.form, Qt::Key_F1);
        else
            f.form->ViewReadme->trigger();
    };

    // A missing file: no window and no message.
    open();
    // The desktop is asked even for a missing file; only after its refusal does the program look
    // for something to show itself.
    QCOMPARE(tries, 1);
    QVERIFY(f.form->findChildren<ui::TViewerForm*>().isEmpty());
    QVERIFY(f.messages.messages.isEmpty());

    // The umlauts show that the viewer decodes the file as it was written.
    f.WriteFile(file, {"First line", "Zweite Zeile: \u00e4\u00f6\u00fc"});
    QDir::setCurrent(QDir::rootPath());
    open();
    QCOMPARE(tries, 2);
    const QList<ui::TViewerForm*> viewers = f.form->findChildren<ui::TViewerForm*>();
    QCOMPARE(viewers.size(), 1);
    ui::TViewerForm* viewer = viewers.front();
    QVERIFY(viewer->isWindow());
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isReadOnly());
    QCOMPARE(viewer->Path(), f.PathOf(file));
    QVERIFY(viewer->windowTitle().startsWith(file));
    QCOMPARE(viewer->toPlainText(), QString("First line\nZweite Zeile: \u00e4\u00f6\u00fc\n"));
    // Typing changes nothing.
    viewer->setFocus();
    QTest::keyClicks(viewer, "typed");
    QCOMPARE(viewer->toPlainText(), QString("First line\nZweite Zeile: \u00e4\u00f6\u00fc\n"));
    QVERIFY(f.messages.messages.isEmpty());
    // Closing the window ends it.
    viewer->close();
    // The list becomes empty only when the viewer object is destroyed, not when it is merely
    // hidden. That may happen after close() has returned, so the check is repeated while events
    // are processed.
    QTRY_VERIFY(f.form->findChildren<ui::TViewerForm*>().isEmpty());
}

void TestAbout::helpFileThatIsNoRegularFileOrTooLargeIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "pipe"
                                << ": it is a named pipe, not a regular file";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << ": it is a character device, not a regular file";
    QTest::newRow("directory") << "directory"
                               << ": it is a directory, not a regular file";
    // The limit is 16 * 1024 * 1024 = 16777216 bytes; the test makes a file of 16777217.
    QTest::newRow("one byte over 16 MB") << "large"
                                         << ": it is larger than 16 MB (16777216 bytes), the most this program reads";
}

// A named pipe once hung the window for good and a link to /dev/zero grew
// the program by gigabytes: such a file is refused before it is opened for
// reading, with the viewer there or not, and nothing is handed to the viewer.
void TestAbout::helpFileThatIsNoRegularFileOrTooLargeIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ProgramFixture f;
    f.Install({});
    f.Start(true);
    const QString path = f.PathOf("help.txt");
    // mkfifo is a system call wrapper and takes the name as bytes in the encoding of the file
    // system.
    const QByteArray name = QFile::encodeName(path);
    if (kind == "pipe")
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "directory")
        QVERIFY(QDir().mkdir(path));
    else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing the 16 MB.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }

    // The refusal must come before the opener is asked, so its answer may make no difference:
    // tries stays 0 in both rounds.
    for (const bool viewerThere : {false, true}) {
        int tries = 0;
        ui::SetDesktopOpener([&](const QUrl&) {
            ++tries;
            return viewerThere;
        });
        // The second round expects exactly one message again, not the one of the first round as
        // well.
        f.messages.Clear();
        QTest::keyClick(f.form, Qt::Key_F1);
        QCOMPARE(tries, 0);
        QCOMPARE(f.messages.messages,
                 QList<testing::Message>(
                     {{"error", "Cannot read file \"" + QDir::toNativeSeparators(path) + "\"" + reason}}));
        QVERIFY(f.form->findChildren<ui::TViewerForm*>().isEmpty());
    }
}

void TestAbout::ownViewerClosesByKey_data()
{
    // Key and modifiers travel as plain int and are cast back where the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestAbout::ownViewerClosesByKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ProgramFixture f;
    f.Install({});
    f.Start(true);
    ui::SetDesktopOpener([](const QUrl&) { return false; });
    f.WriteFile("help.txt", {"Help"});
    QTest::keyClick(f.form, Qt::Key_F1);
    const QList<ui::TViewerForm*> viewers = f.form->findChildren<ui::TViewerForm*>();
    QCOMPARE(viewers.size(), 1);
    ui::TViewerForm* viewer = viewers.front();
    viewer->activateWindow();
    // The window system activates a window in its own time. The keys are sent only once the viewer
    // is the active window, since shortcuts depend on that.
    QTRY_COMPARE(QApplication::activeWindow(), viewer);
    // Other keys leave it open.
    QTest::keyClick(viewer, Qt::Key_W);
    // The modifiers must match exactly: W without Ctrl and Esc with Shift are not the closing
    // keys.
    QTest::keyClick(viewer, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(viewer->isVisible());

    QTest::keyClick(viewer, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(f.form->findChildren<ui::TViewerForm*>().isEmpty());
    // The key closes the viewer alone; the main window behind it stays.
    QVERIFY(f.form->isVisible());
    QVERIFY(f.messages.messages.isEmpty());
}

void TestAbout::aboutWindow()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    ui::TAboutForm* a = f.form->AboutForm();
    QCOMPARE(a->size(), QSize(583, 229));
    // Equal limits mean that the window cannot be resized.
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
    // The lines must lie wholly within x 16 to 304 and y 64 to 144 (289 wide, 81 high), which is
    // inside Bevel1 with its x 8 to 320 and y 8 to 152.
    for (const QLabel* line : a->CreditLabels)
        QVERIFY(QRect(16, 64, 305 - 16, 145 - 64).contains(line->geometry()));

    // Every opening sets the texts again; OK closes the window.
    for (int opening = 0; opening < 2; ++opening) {
        // A text left over from the opening before would show up as "changed" in the comparison
        // below.
        a->VersionLabel->setText("changed");
        QStringList shown;
        // Triggering ViewAbout does not return until the window has closed, so the texts are read
        // and OK is clicked from a timer that fires in the window's own event loop. It has to be
        // set before the trigger.
        QTimer::singleShot(0, a, [&] {
            shown = {a->windowTitle(), a->VersionLabel->text(), a->WebSiteLabel->text(), a->EmailLabel->text()};
            QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
            if (a->isVisible())
                a->reject();
        });
        f.form->ViewAbout->trigger();
        // Had the timer not run while the window was open, the list would still be empty and the
        // comparison would fail.
        QCOMPARE(shown,
                 QStringList({"About GPS Kelvane", "1.0B", "https://www.example.org/kelvane", "kelvane@example.org"}));
        QVERIFY(!a->isVisible());
    }
    QVERIFY(f.messages.messages.isEmpty());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
