// Saved set-up files: any bytes are opened or refused with a message naming
// the file. An opened set-up must save and open again as the same set-up,
// and, when no field is empty, be the input of a calculation the window's
// checks accept whole.
#include "calc/calculation.h"
#include "calc/inputcheck.h"
#include "platform/errors.h"
#include "setup/setup.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s: %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

const QString kWhere = QStringLiteral("fuzz.kvset");

void Exercise(const setup::Setup& s)
{
    setup::Setup again;
    try {
        again = setup::SetupFromJson(setup::SetupToJson(s, kWhere), kWhere);
    } catch (const plat::Error& e) {
        Fail("an opened set-up does not save and open again", e.text());
    }
    if (!(again == s))
        Fail("a set-up saved and opened again differs", s.wind + QLatin1Char('|') + s.reference);

    const calc::InputSet inputs = setup::InputsOf(s);
    if (s.wind.isEmpty() || s.reference.isEmpty() || s.length.isEmpty() || s.latitude.isEmpty() ||
        s.longitude.isEmpty())
        return;
    const calc::InputSetCheck check = calc::CheckInputSet(inputs);
    if (!check.Accepted())
        Fail("an opened set-up is refused by the input checks", check.message);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(*check.input, &positions);
    if (grid.RowCount() != s.course.BuoyCount() + 1)
        Fail("the grid does not hold one row per buoy", s.reference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    setup::Setup s;
    try {
        s = setup::SetupFromJson(data, kWhere);
    } catch (const setup::SetupError& e) {
        if (!e.text().startsWith(QStringLiteral("Cannot read set-up \"fuzz.kvset\": ")))
            Fail("a refusal without the file's name", e.text());
        return 0;
    } catch (const plat::Error& e) {
        Fail("a refusal of another kind", e.text());
    }
    try {
        Exercise(s);
    } catch (const plat::Error& e) {
        Fail("an opened set-up failed later", e.text());
    }
    return 0;
}
