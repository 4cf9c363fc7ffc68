// The module loader: a module of this version is used, one of another
// version, a file that is no module and a missing one are refused with the
// reason, and a refused module is not tried again.
#include "platform/modules.h"
#include "platform/version.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestModules : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { plat::SetModuleFolder(QString()); }
    void moduleOfThisVersionIsUsed();
    void unusableModules_data();
    void unusableModules();
    void refusedModuleIsNotTriedAgain();
};

void TestModules::moduleOfThisVersionIsUsed()
{
    plat::SetModuleFolder(QStringLiteral(KELVANE_TEST_MODULES));
    QString error;
    const auto answer = reinterpret_cast<int (*)()>(plat::ModuleEntry(QStringLiteral("good.so"), "kelvane_test_answer", &error));
    QVERIFY2(answer, qPrintable(error));
    QCOMPARE(answer(), 42);
    QVERIFY(!plat::ModuleEntry(QStringLiteral("good.so"), "no_such_entry", &error));
    QCOMPARE(error, QString("module good.so has no entry no_such_entry"));
}

void TestModules::unusableModules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("other version") << "other.so"
                                   << QString("module %1/other.so is not the one of version %2").arg(KELVANE_TEST_MODULES, plat::kProgramVersion);
    QTest::newRow("missing") << "missing.so" << "module missing.so is not installed";
    QTest::newRow("not a module") << "text.so" << "module text.so cannot be loaded (";
}

void TestModules::unusableModules()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    plat::SetModuleFolder(QStringLiteral(KELVANE_TEST_MODULES));
    QString why;
    QVERIFY(!plat::ModuleEntry(file, "kelvane_test_answer", &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

void TestModules::refusedModuleIsNotTriedAgain()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    plat::SetModuleFolder(folder.path());
    QString why;
    QVERIFY(!plat::ModuleEntry(QStringLiteral("good.so"), "kelvane_test_answer", &why));
    QCOMPARE(why, QString("module good.so is not installed"));
    QVERIFY(QFile::copy(QStringLiteral(KELVANE_TEST_MODULES "/good.so"), folder.filePath("good.so")));
    why.clear();
    QVERIFY(!plat::ModuleEntry(QStringLiteral("good.so"), "kelvane_test_answer", &why));
    QCOMPARE(why, QString("module good.so is not installed"));
    // Choosing the folder again is trying again.
    plat::SetModuleFolder(folder.path());
    QVERIFY(plat::ModuleEntry(QStringLiteral("good.so"), "kelvane_test_answer", &why));
}

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
