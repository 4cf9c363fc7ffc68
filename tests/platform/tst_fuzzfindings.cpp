// Faults the fuzzers found, kept as regression tests.
#include "platform/convert.h"

#include <QtTest>

#include <cstring>

namespace {

// Leaves digits in the stack below the caller, where the locals of the
// caller's next call will lie.
Q_NEVER_INLINE void DirtyStack(char digit)
{
    char junk[4096];
    std::memset(junk, digit, sizeof junk);
    asm volatile("" : : "r"(junk) : "memory");  // the stores must happen
}

}  // namespace

class TestFuzzFindings : public QObject {
    Q_OBJECT

private slots:
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }
    void floatToStrReadsNoDigitsAfterTheExponent_data();
    void floatToStrReadsNoDigitsAfterTheExponent();
};

void TestFuzzFindings::floatToStrReadsNoDigitsAfterTheExponent_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1.0L << "1";
    QTest::newRow("whole number") << 191.0L << "191";
    QTest::newRow("fraction") << 21.4902807775361L << "21.4902807775361";
    QTest::newRow("negative fraction") << -0.993520518358309L << "-0.993520518358309";
    QTest::newRow("exponent form") << 1.5e-7L << "1.5E-7";
}

// A conversion whose text did not end where its digits ended took the bytes
// left in its buffer as more exponent digits: 1 came out as "1000".
void TestFuzzFindings::floatToStrReadsNoDigitsAfterTheExponent()
{
    QFETCH(long double, value);
    QFETCH(QString, text);
    for (char digit = '0'; digit <= '9'; ++digit) {
        DirtyStack(digit);
        QCOMPARE(plat::FloatToStr(value), text);
    }
}

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
