// "Share with mark boats..." in the real window: the module loaded at the
// first use and not before, the page's positions following Calculate and the
// bearings window's variation, and the message when the module is missing.
#include "uifixture.h"

#include "platform/modules.h"
#include "ui/bearingsform.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTcpServer>

using testing::Choose;
using testing::ProgramFixture;
using testing::Type;

namespace {

// Waits in a local event loop, so events of this process, where the share module is loaded, are
// still handled during the request. A failed request or a body that is not JSON gives an empty
// object.
QJsonObject Get(const QString& url)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

// Listening without a port number lets the system choose a free one. The probe closes on return,
// so the number is not reserved; 0 means that listening failed, and the caller then skips.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The texts of column `column` of a view's model, row by row.
QStringList Column(const QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

// True when this process has mapped a file whose name starts with `name`.
bool Mapped(const QByteArray& name)
{
    // The leading slash ties the match to the start of a file name, while the end stays open, so
    // "libQt6HttpServer.so" also matches a name with a version after it. If the list cannot be
    // read the answer is false, which the later check that the module is mapped would reveal.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/" + name);
}

// Looks for part of the caption without regard to case, so the test does not depend on a fixed
// column number; -1 when no caption matches.
int ColumnCaptioned(const QAbstractItemModel* model, const QString& part)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().contains(part, Qt::CaseInsensitive))
            return c;
    return -1;
}

}  // namespace

// The module folder is set for the whole process and not per window, so init sets it before each
// test and cleanupTestCase resets it at the end.
class TestShareWindow : public QObject {
    Q_OBJECT

private:
    // Enters everything but the wind, which Calculate types. Moving from each field to the grid
    // gives it the loss of focus on which it takes over its text.
    void Start(ProgramFixture& f)
    {
        f.StartShown({{"test.crs", testing::SmallCourseLines()}});
        ui::TMainForm* m = f.form;
        Choose(m->CourseEdit, 0);
        Choose(m->ReferenceEdit, 1);
        Type(m->LengthEdit, "1852");
        testing::LeaveTo(m->LengthEdit, m->Grid);
        Type(m->LattitudeEdit, "55.40,123 N");
        testing::LeaveTo(m->LattitudeEdit, m->Grid);
        Type(m->LongtitudeEdit, "12.05,000 E");
        testing::LeaveTo(m->LongtitudeEdit, m->Grid);
        f.messages.Clear();
    }
    // Typing a new wind and clicking goes the way a user does. A failed check in here returns only
    // from this helper, not from the calling test.
    void Calculate(ProgramFixture& f, const QString& wind)
    {
        Type(f.form->WindEdit, wind);
        QTest::mouseClick(f.form->Calculate, Qt::LeftButton);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    }
    QAction* ShareItem(ProgramFixture& f) { return f.form->findChild<QAction*>(QStringLiteral("ShareWithMarkBoats")); }
    QStringList GridColumn(ProgramFixture& f, int column)
    {
        QStringList texts;
        // Starts at row 1 to skip the heading, so the list lines up with the buoys of the page one
        // to one.
        for (int r = 1; r < f.form->GridRowCount(); ++r)
            texts << f.form->GridCell(column, r);
        return texts;
    }
    // A missing key gives an empty text and not an error, so the list has one entry per buoy in
    // any case.
    static QStringList Field(const QJsonObject& positions, const QString& key)
    {
        QStringList texts;
        for (const QJsonValue& buoy : positions.value(QStringLiteral("buoys")).toArray())
            texts << buoy.toObject().value(key).toString();
        return texts;
    }
    static QStringList FromReference(const QJsonObject& positions, const QString& key)
    {
        QStringList texts;
        for (const QJsonValue& buoy : positions.value(QStringLiteral("buoys")).toArray())
            texts << buoy.toObject().value(QStringLiteral("fromReference")).toObject().value(key).toString();
        return texts;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Also undoes the empty folder that withoutTheShareModuleSaysSo sets, whichever order the
    // tests run in.
    void init() { plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR)); }
    void cleanupTestCase() { plat::SetModuleFolder(QString()); }
    void pageFollowsCalculateAndTheVariation();
    void withoutTheShareModuleSaysSo();
};

void TestShareWindow::pageFollowsCalculateAndTheVariation()
{
    ProgramFixture f;
    Start(f);
    Calculate(f, "45");
    // Nothing of the web server is loaded before the first use.
    for (const QByteArray name : {"kelvane-share.so", "libQt6HttpServer.so", "libQt6WebSockets.so", "libqrencode.so"})
        QVERIFY2(!Mapped(name), name.constData());
    QAction* item = ShareItem(f);
    QVERIFY(item);
    item->trigger();
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    // The counterpart of the check above: the same lookup now finds the module, so its earlier
    // "not mapped" was a real answer.
    QVERIFY(Mapped("kelvane-share.so"));
    auto* dialog = f.form->findChild<QWidget*>(QStringLiteral("ShareDialog"));
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* address = dialog->findChild<QComboBox*>();
    auto* port = dialog->findChild<QSpinBox*>();
    auto* start = dialog->findChild<QPushButton*>();
    QVERIFY(address && port && start);
    // Selects the loopback by the data of the entry and not by its shown text, so the requests
    // below stay on this machine.
    address->setCurrentIndex(address->findData(QStringLiteral("127.0.0.1")));
    const quint16 free = FreePort();
    if (!free)
        QSKIP("no free port on the loopback");
    port->setValue(free);
    QTest::mouseClick(start, Qt::LeftButton);
    QLabel* urlLabel = nullptr;
    // The label's text is the address itself, not known in advance, so the label is found by its
    // accessible name.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->accessibleName() == QLatin1String("Address to open"))
            urlLabel = label;
    QVERIFY(urlLabel);
    const QString url = urlLabel->text();
    QVERIFY2(url.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(free)), qPrintable(url));
    QCOMPARE(urlLabel->accessibleDescription(), url);

    // The result shown when the window opened, then each new one.
    QJsonObject positions = Get(url + QStringLiteral("positions.json"));
    QCOMPARE(positions.value("inputs").toObject().value("wind").toString(), QString("45"));
    QCOMPARE(Field(positions, "latitude"), GridColumn(f, 1));
    QCOMPARE(Field(positions, "longitude"), GridColumn(f, 2));
    // Before any variation is given the key must be absent altogether; Field-like reading would
    // not tell a missing key from an empty text.
    QVERIFY(!positions.value("buoys")
                 .toArray()
                 .first()
                 .toObject()
                 .value("fromReference")
                 .toObject()
                 .contains("magneticBearingText"));
    Calculate(f, "123");
    // The page may follow a moment later, so each try sends a new request until the wind is 123 or
    // the time runs out.
    QTRY_COMPARE(Get(url + QStringLiteral("positions.json")).value("inputs").toObject().value("wind").toString(),
                 QString("123"));
    positions = Get(url + QStringLiteral("positions.json"));
    QCOMPARE(Field(positions, "latitude"), GridColumn(f, 1));
    // The calculation for 45 has now been followed by one for 123, so there are earlier positions
    // to compare with.
    QVERIFY(positions.value("hasMoves").toBool());

    // A variation typed in the bearings window: the page's magnetic bearings
    // are the ones that window shows.
    f.form->findChild<QAction*>(QStringLiteral("ViewBearings"))->trigger();
    ui::TBearingsForm* bearings = ui::BearingsWindow(f.form);
    QVERIFY(bearings);
    QVERIFY(QTest::qWaitForWindowExposed(bearings));
    // Arriving by Tab makes a line edit select its text, so the typed keys replace whatever was
    // there.
    bearings->VariationEdit->setFocus(Qt::TabFocusReason);
    // West counts as negative and a small letter will do: "3.5 w" has to reach the page as -3.5.
    // The field is not left first, so the value must take effect while it is typed.
    QTest::keyClicks(bearings->VariationEdit, "3.5 w");
    positions = Get(url + QStringLiteral("positions.json"));
    QCOMPARE(positions.value("variation").toDouble(), -3.5);
    const QAbstractItemModel* table = bearings->FromReferenceGrid->model();
    const int magnetic = ColumnCaptioned(table, QStringLiteral("magnetic"));
    // Rejects -1 for no such column, and column 0 as well.
    QVERIFY(magnetic > 0);
    QCOMPARE(FromReference(positions, "magneticBearingText"), Column(table, magnetic));
    bearings->VariationEdit->clear();
    positions = Get(url + QStringLiteral("positions.json"));
    QVERIFY(positions.value("variation").isNull());
    // With the variation cleared the expected list is one empty text per table row, which
    // FromReference also gives where the key is missing.
    QCOMPARE(FromReference(positions, "magneticBearingText"), QStringList(table->rowCount(), QString()));
}

void TestShareWindow::withoutTheShareModuleSaysSo()
{
    QTemporaryDir empty;
    // Replaces the folder that init has just set, and before the item is triggered, since that is
    // when the module is looked for. `empty` has to live until then.
    plat::SetModuleFolder(empty.path());
    ProgramFixture f;
    Start(f);
    Calculate(f, "45");
    QAction* item = ShareItem(f);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(f.messages.Texts(), QStringList({"Cannot share: module kelvane-share.so is not installed."}));
    // The failed load must leave only the message, with no half-built dialog under the main
    // window.
    QVERIFY(!f.form->findChild<QWidget*>(QStringLiteral("ShareDialog")));
}

QTEST_MAIN(TestShareWindow)
#include "tst_sharewindow.moc"
