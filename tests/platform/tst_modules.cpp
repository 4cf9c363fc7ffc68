// The module loader: a plugin of this version is used, one of another
// version, a file or library that is no plugin, one cut short and a missing
// one are refused with the reason, and a refused module is not tried again.
#include "gps/linksinterface.h"
#include "modules/answer.h"
#include "platform/elffile.h"
#include "platform/modules.h"
#include "platform/version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The object without its section header table, as a stripping tool that
// drops it leaves one: the loader then knows the file by its segments alone.
QByteArray WithoutSectionHeaders(QByteArray bytes)
{
    ElfW(Ehdr) header;
    if (bytes.size() < qsizetype{sizeof header})
        qFatal("not an ELF object");
    std::memcpy(&header, bytes.constData(), sizeof header);
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// Where the object's loaded segments end in the file.
qint64 SegmentsEnd(const QByteArray& bytes)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    qint64 end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.constData() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<qint64>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// Whether a file of that name is mapped into this process now.
bool IsMapped(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(QByteArray("/").append(QFile::encodeName(fileName)).append('\n'));
}

const QString kGpsModule = QStringLiteral(KELVANE_MODULE_DIR "/kelvane-gps.so");

}  // namespace

class TestModules : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { plat::SetModuleFolder(QString()); }
    void moduleOfThisVersionIsUsed();
    void unusableModules_data();
    void unusableModules();
    void refusedModuleIsNotTriedAgain();
    void truncatedModuleIsRefusedBeforeItIsMapped_data();
    void truncatedModuleIsRefusedBeforeItIsMapped();
    void wholeModulesPassTheCheck();
    void notARegularFileIsRefused();
};

void TestModules::moduleOfThisVersionIsUsed()
{
    plat::SetModuleFolder(QStringLiteral(KELVANE_TEST_MODULES));
    QString error;
    AnswerInterface* answer = plat::Module<AnswerInterface>("good.so", &error);
    QVERIFY2(answer, qPrintable(error));
    QCOMPARE(answer->Answer(), 42);
    QVERIFY(IsMapped(QStringLiteral("good.so")));
    QCOMPARE(plat::Module<AnswerInterface>("good.so", &error), answer);
}

void TestModules::unusableModules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("other version")
        << "other.so"
        << QString("module %1/other.so is not the one of version %2").arg(KELVANE_TEST_MODULES, plat::kProgramVersion);
    QTest::newRow("missing") << "missing.so"
                             << "module missing.so is not installed";
    QTest::newRow("not a module") << "text.so"
                                  << "module text.so cannot be loaded (";
    QTest::newRow("a library that is no plugin") << "plain.so"
                                                 << "module plain.so cannot be loaded (";
}

void TestModules::unusableModules()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    plat::SetModuleFolder(QStringLiteral(KELVANE_TEST_MODULES));
    QString why;
    QVERIFY(!plat::Module<AnswerInterface>(qPrintable(file), &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
    // Refused from its metadata: none of its code ran.
    QVERIFY(!IsMapped(file));
}

void TestModules::refusedModuleIsNotTriedAgain()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    plat::SetModuleFolder(folder.path());
    QString why;
    QVERIFY(!plat::Module<AnswerInterface>("good.so", &why));
    QCOMPARE(why, QString("module good.so is not installed"));
    QVERIFY(QFile::copy(QStringLiteral(KELVANE_TEST_MODULES "/good.so"), folder.filePath("good.so")));
    why.clear();
    QVERIFY(!plat::Module<AnswerInterface>("good.so", &why));
    QCOMPARE(why, QString("module good.so is not installed"));
    // Choosing the folder again is trying again.
    plat::SetModuleFolder(folder.path());
    QVERIFY2(plat::Module<AnswerInterface>("good.so", &why), qPrintable(why));
}

void TestModules::truncatedModuleIsRefusedBeforeItIsMapped_data()
{
    QTest::addColumn<qint64>("kept");
    QTest::addColumn<bool>("sectionHeaders");
    const QByteArray module = ReadAll(kGpsModule);
    const qint64 size = module.size();
    const qint64 segmentsEnd = SegmentsEnd(module);
    QVERIFY(size > 16384 && segmentsEnd > 16384);
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    QTest::newRow("inside the ELF header") << qint64{40} << true;
    QTest::newRow("inside the program headers") << qint64{100} << true;
    QTest::newRow("one page") << page << true;
    QTest::newRow("10 %") << size / 10 << true;
    QTest::newRow("50 %") << size / 2 << true;
    QTest::newRow("70 %") << size * 7 / 10 << true;
    QTest::newRow("99 %") << size * 99 / 100 << true;
    QTest::newRow("one byte short") << size - 1 << true;
    // Without a section header table only the segments tell the cut.
    QTest::newRow("no section headers, one page") << page << false;
    QTest::newRow("no section headers, half of the segments") << segmentsEnd / 2 << false;
    QTest::newRow("no section headers, last segment one byte short") << segmentsEnd - 1 << false;
}

// A cut copy of the GPS module once ended the program with a bus error
// when it was mapped; it is refused with the reason, and nothing crashes.
void TestModules::truncatedModuleIsRefusedBeforeItIsMapped()
{
    QFETCH(qint64, kept);
    QFETCH(bool, sectionHeaders);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QByteArray bytes = ReadAll(kGpsModule);
    if (!sectionHeaders)
        bytes = WithoutSectionHeaders(bytes);
    QVERIFY(WriteAll(folder.filePath("kelvane-gps.so"), bytes.left(kept)));

    plat::SetModuleFolder(folder.path());
    QString why;
    QVERIFY(!plat::Module<gps::LinksInterface>("kelvane-gps.so", &why));
    const QString expected =
        QStringLiteral(
            "module kelvane-gps.so cannot be loaded (%1: the file is cut short: %2 bytes, its headers describe ")
            .arg(QDir::toNativeSeparators(folder.filePath("kelvane-gps.so")))
            .arg(kept);
    QVERIFY2(why.startsWith(expected), qPrintable(why));
}

// The check refuses nothing the loader takes: the program's modules as
// built, and a module without section headers, which still loads.
void TestModules::wholeModulesPassTheCheck()
{
    for (const char* name : {"kelvane-gps.so", "kelvane-print.so", "kelvane-share.so"}) {
        QString why;
        QVERIFY2(plat::ElfFileIsWhole(QStringLiteral(KELVANE_MODULE_DIR "/") + QLatin1String(name), &why),
                 qPrintable(why));
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(WriteAll(folder.filePath("good.so"),
                     WithoutSectionHeaders(ReadAll(QStringLiteral(KELVANE_TEST_MODULES "/good.so")))));
    plat::SetModuleFolder(folder.path());
    QString why;
    AnswerInterface* answer = plat::Module<AnswerInterface>("good.so", &why);
    QVERIFY2(answer, qPrintable(why));
    QCOMPARE(answer->Answer(), 42);
}

// A named pipe in a module's place is neither opened for long nor mapped.
void TestModules::notARegularFileIsRefused()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pipe = folder.filePath("pipe.so");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QString why;
    QVERIFY(!plat::ElfFileIsWhole(pipe, &why));
    QCOMPARE(why, QDir::toNativeSeparators(pipe) + ": not a regular file");
}

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
