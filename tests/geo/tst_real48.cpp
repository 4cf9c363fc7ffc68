// The 6-byte real: byte layout, rounding on store, range limits, exact
// reading, and the two whole-number conversions.
#include "geotest.h"

#include "geo/real48.h"
#include "platform/errors.h"

#include <QTest>
#include <cmath>

using geo::Extended;
using geo::Real48;

namespace {

// The long double argument picks the long double overload. With a plain 1.0 the result would be a
// double, and 2^-16400, used below as a subnormal, would already be zero.
Extended Pow2(int exponent)
{
    return std::ldexp(1.0L, exponent);
}

}  // namespace

// Qt Test runs a slot ending in _data first to fill a table, then runs the slot of the same name
// without the ending once for each row.
class TestReal48 : public QObject {
    Q_OBJECT

private slots:
    void storeBytes_data();
    void storeBytes();
    void storeOverflow_data();
    void storeOverflow();
    void readBackExact_data();
    void readBackExact();
    void zeroExponentIsZero();
    void roundToInt_data();
    void roundToInt();
    void truncToInt_data();
    void truncToInt();
};

void TestReal48::storeBytes_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<Real48::Bytes>("bytes");

    const Extended one = 1;
    // Byte 0 is the exponent plus 129, and bytes 1 to 5 hold 39 fraction bits after a leading 1
    // that is not stored. So 1 = 2^0 gives 129 and an empty fraction.
    QTest::newRow("one") << one << Real48::Bytes{129, 0, 0, 0, 0, 0};
    QTest::newRow("minus one: sign in bit 7 of byte 5") << -one << Real48::Bytes{129, 0, 0, 0, 0, 0x80};
    QTest::newRow("one half") << one / 2 << Real48::Bytes{128, 0, 0, 0, 0, 0};
    // 181 = 1.4140625 * 2^7, so byte 0 is 7 + 129 = 136. The fraction times 128 is 53, which sits
    // in the seven bits of byte 5 below the sign.
    QTest::newRow("181: top fraction byte 53") << Extended(181) << Real48::Bytes{136, 0, 0, 0, 0, 53};
    QTest::newRow("lowest fraction bit in byte 1") << one + Pow2(-39) << Real48::Bytes{129, 1, 0, 0, 0, 0};
    QTest::newRow("fraction bytes lowest first") << one + Pow2(-39) * 0x4030201 << Real48::Bytes{129, 1, 2, 3, 4, 0};
    // 1/3 = 4/3 * 2^-2 gives exponent byte 127. The 39 kept bits read 0x2aaaaaaaaa and the next
    // bit is 1, so the last byte goes from 0xaa to 0xab.
    QTest::newRow("1/3 rounds up on a set dropped bit") << one / 3 << Real48::Bytes{127, 0xab, 0xaa, 0xaa, 0xaa, 0x2a};
    QTest::newRow("zero") << Extended(0) << Real48::Bytes{0, 0, 0, 0, 0, 0};
    QTest::newRow("minus zero: no negative zero") << -Extended(0) << Real48::Bytes{0, 0, 0, 0, 0, 0};

    // Rounding looks at the highest dropped bit alone: ties go away from zero.
    QTest::newRow("tie on an even last bit rounds up, not to even")
        << one + Pow2(-40) << Real48::Bytes{129, 1, 0, 0, 0, 0};
    QTest::newRow("half of the last bit rounds away from zero when negative")
        << -(one + Pow2(-40)) << Real48::Bytes{129, 1, 0, 0, 0, 0x80};
    QTest::newRow("just below half of the last bit truncates")
        << one + Pow2(-40) - Pow2(-63) << Real48::Bytes{129, 0, 0, 0, 0, 0};
    QTest::newRow("carry out of the top raises the exponent") << 2 - Pow2(-40) << Real48::Bytes{130, 0, 0, 0, 0, 0};
    QTest::newRow("largest value") << (2 - Pow2(-39)) * Pow2(126) << Real48::Bytes{255, 0xff, 0xff, 0xff, 0xff, 0x7f};

    // The bottom of the range.
    QTest::newRow("smallest value 2^-128") << Pow2(-128) << Real48::Bytes{1, 0, 0, 0, 0, 0};
    QTest::newRow("2^-129 is below the range: zero") << Pow2(-129) << Real48::Bytes{0, 0, 0, 0, 0, 0};
    QTest::newRow("negative below the range: plain zero") << -Pow2(-129) << Real48::Bytes{0, 0, 0, 0, 0, 0};
    // The range is judged after rounding: the exponent byte would be 0 before it, but the carry
    // lifts the value to 2^-128 and the byte to 1.
    QTest::newRow("just below 2^-128 rounds up into the range")
        << (2 - Pow2(-40)) * Pow2(-129) << Real48::Bytes{1, 0, 0, 0, 0, 0};
    QTest::newRow("extended subnormal is zero") << Pow2(-16400) << Real48::Bytes{0, 0, 0, 0, 0, 0};
}

void TestReal48::storeBytes()
{
    QFETCH(Extended, value);
    QFETCH(Real48::Bytes, bytes);
    QCOMPARE(Real48::Store(value).ToBytes(), bytes);
}

void TestReal48::storeOverflow_data()
{
    QTest::addColumn<Extended>("value");
    QTest::newRow("2^127") << Pow2(127);
    QTest::newRow("minus 2^127") << -Pow2(127);
    // Before rounding the exponent byte would be a valid 255. The carry makes it 256, which no
    // longer fits, so this must throw although the unrounded value is below 2^127.
    QTest::newRow("carry from the largest value") << (2 - Pow2(-40)) * Pow2(126);
    QTest::newRow("infinity") << std::numeric_limits<Extended>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<Extended>::quiet_NaN();
}

void TestReal48::storeOverflow()
{
    QFETCH(Extended, value);
    QVERIFY_THROWS_EXCEPTION(plat::MathError, Real48::Store(value));
}

void TestReal48::readBackExact_data()
{
    QTest::addColumn<Real48::Bytes>("bytes");
    QTest::addColumn<Extended>("value");
    QTest::newRow("one plus lowest bit") << Real48::Bytes{129, 1, 0, 0, 0, 0} << 1 + Pow2(-39);
    QTest::newRow("all fraction bits, negative")
        << Real48::Bytes{130, 0xff, 0xff, 0xff, 0xff, 0xff} << -(2 - Pow2(-39)) * 2;
    QTest::newRow("smallest") << Real48::Bytes{1, 0, 0, 0, 0, 0} << Pow2(-128);
    QTest::newRow("largest") << Real48::Bytes{255, 0xff, 0xff, 0xff, 0xff, 0x7f} << (2 - Pow2(-39)) * Pow2(126);
    // Bytes 5 down to 1 read as one number give the fraction 0x33f00fa55a, and the exponent is 140
    // - 129 = 11. Bit 7 of 0x33 is clear, so the value is positive.
    QTest::newRow("a mixed pattern") << Real48::Bytes{140, 0x5a, 0xa5, 0x0f, 0xf0, 0x33}
                                     << (1 + Extended(0x33f00fa55aLL) * Pow2(-39)) * Pow2(11);
}

// The round trip holds for a nonzero exponent byte. A pattern with exponent 0 and fraction bits
// would not come back, since it reads as zero and zero is stored as six zero bytes.
void TestReal48::readBackExact()
{
    QFETCH(Real48::Bytes, bytes);
    QFETCH(Extended, value);
    const Real48 r = Real48::FromBytes(bytes);
    QCOMPARE(r.Value(), value);
    QCOMPARE(Real48::Store(r.Value()).ToBytes(), bytes);  // storing a read value changes nothing
}

void TestReal48::zeroExponentIsZero()
{
    const Real48 r = Real48::FromBytes({0, 0x12, 0x34, 0x56, 0x78, 0x9a});
    QVERIFY(r.IsZero());
    QCOMPARE(r.Value(), 0.0L);
    // -0.0 compares equal to 0.0, so the sign needs a check of its own; 0x9a in byte 5 has the
    // sign bit set.
    QVERIFY(!std::signbit(r.Value()));
}

void TestReal48::roundToInt_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<bool>("fails");
    // In a row that must fail, the result is a filler that no check compares.
    QTest::addColumn<int>("result");
    QTest::newRow("0.5 to even 0") << 0.5L << false << 0;
    QTest::newRow("1.5 to even 2") << 1.5L << false << 2;
    QTest::newRow("2.5 to even 2") << 2.5L << false << 2;
    QTest::newRow("-2.5 to even -2") << -2.5L << false << -2;
    QTest::newRow("62.5 to even 62") << 62.5L << false << 62;
    QTest::newRow("187.5 to even 188") << 187.5L << false << 188;
    QTest::newRow("2.500001 up") << 2.500001L << false << 3;
    QTest::newRow("largest int") << 2147483647.4L << false << 2147483647;
    // The limit applies to the rounded value. This tie goes to the even neighbour 2147483648, one
    // past the largest int, while 2147483647.4 above rounds back into range.
    QTest::newRow("2147483647.5 rounds out of range") << 2147483647.5L << true << 0;
    // The lowest int is written as a difference because the literal 2147483648 does not fit an
    // int.
    QTest::newRow("-2147483648.5 to even -2147483648") << -2147483648.5L << false << int(-2147483647 - 1);
    QTest::newRow("-2147483649 out of range") << -2147483649.0L << true << 0;
    QTest::newRow("1e20 out of range") << 1e20L << true << 0;
}

void TestReal48::roundToInt()
{
    QFETCH(Extended, value);
    QFETCH(bool, fails);
    QFETCH(int, result);
    if (fails)
        QVERIFY_THROWS_EXCEPTION(plat::MathError, geo::RoundToInt(value));
    else
        QCOMPARE(geo::RoundToInt(value), result);
}

void TestReal48::truncToInt_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("result");
    QTest::newRow("2.9 down") << 2.9L << false << 2;
    QTest::newRow("-2.9 toward zero") << -2.9L << false << -2;
    // Stored in six bytes this value would round to 5, as the last fraction bit is worth 2^-37
    // there. Getting 4 needs truncation of the full extended value.
    QTest::newRow("a hair below 5") << 5 - Pow2(-40) << false << 4;
    QTest::newRow("2147483647.9") << 2147483647.9L << false << 2147483647;
    QTest::newRow("2147483648 out of range") << 2147483648.0L << true << 0;
    QTest::newRow("-2147483648.9") << -2147483648.9L << false << int(-2147483647 - 1);
    QTest::newRow("-2147483649 out of range") << -2147483649.0L << true << 0;
}

void TestReal48::truncToInt()
{
    QFETCH(Extended, value);
    QFETCH(bool, fails);
    QFETCH(int, result);
    if (fails)
        QVERIFY_THROWS_EXCEPTION(plat::MathError, geo::TruncToInt(value));
    else
        QCOMPARE(geo::TruncToInt(value), result);
}

QTEST_GUILESS_MAIN(TestReal48)
#include "tst_real48.moc"
