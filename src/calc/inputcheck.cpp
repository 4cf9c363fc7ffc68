/*
 * Judges input texts one field at a time and then as a whole set. The typing checks give just a
 * colour, while the leave checks also give a message and, for length and position, the value to
 * store. An empty text passes each field check, so a field can be left blank, but CheckInputSet
 * refuses it. CheckInputSet runs the same leave checks in a fixed order, stops at the first
 * refusal and builds the calculation's input from the values they stored. The variation checks
 * share ParseVariation and take no part in that set.
 */
#include "calc/inputcheck.h"

#include "course/lengths.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <cmath>

namespace calc {

namespace {

// QChar::isDigit would also accept digits of other scripts; the variation scan takes only 0 to 9.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool WindInRange(int value)
{
    return value >= 0 && value <= 360;
}

// Item i of a choice list, or an empty text when there is none (an empty
// text is not a number, so an empty list refuses every length).
QString ItemOrEmpty(const QStringList& items, qsizetype i)
{
    return i >= 0 && i < items.size() ? items[i] : QString();
}

// Leaves `stored` empty, so a caller that stores a value even on refusal must set it after taking
// this result.
LeaveCheck Refusal(const QString& message, bool messageFirst = false)
{
    LeaveCheck check;
    check.colour = Validity::Red;
    check.message = message;
    check.messageFirst = messageFirst;
    return check;
}

}  // namespace

// Text that is no whole number is red at once, but a number outside the range is only silver:
// "361" shows silver here and turns red in WindLeave.
Validity WindTyping(const QString& text)
{
    if (text.isEmpty())
        return Validity::Normal;
    int value = 0;
    if (!plat::TryStrToInt(text, value))
        return Validity::Red;
    return WindInRange(value) ? Validity::Normal : Validity::Silver;
}

LeaveCheck WindLeave(const QString& text)
{
    if (text.isEmpty())
        return {};
    int value = 0;
    if (!plat::TryStrToInt(text, value))
        return Refusal(QStringLiteral("Must be a number between 0 and 360"), true);
    if (!WindInRange(value))
        return Refusal(QStringLiteral("Must be between 0 and 360 degress"));
    return {};
}

// Call it only with a text that WindLeave accepted and that is not empty; there is no range check
// here.
int WindValue(const QString& text)
{
    return plat::StrToInt(text);
}

QString ChooseFromListMessage()
{
    return QStringLiteral("Please choose from drop down list");
}

QString MissingDataMessage()
{
    return QStringLiteral("Some data is missing or wrong");
}

// The comparison is case-sensitive and covers the whole text, so a stray space is enough for a
// refusal.
LeaveCheck ChoiceCheck(const QString& text, const QStringList& items)
{
    if (text.isEmpty() || items.contains(text))
        return {};
    return Refusal(ChooseFromListMessage());
}

Validity LengthTyping(const QString& text, const QStringList& items)
{
    if (text.isEmpty())
        return Validity::Normal;
    // The first item is converted before the field's text, the last one only
    // when the text is not below the first.
    long double first = 0;
    long double value = 0;
    if (!plat::TryStrToFloat(ItemOrEmpty(items, 0), first) || !plat::TryStrToFloat(text, value))
        return Validity::Red;
    if (value < first)
        return Validity::Silver;
    long double last = 0;
    if (!plat::TryStrToFloat(ItemOrEmpty(items, items.size() - 1), last))
        return Validity::Red;
    return value > last ? Validity::Silver : Validity::Normal;
}

QString LengthRangeMessage(const QStringList& items)
{
    return QStringLiteral("Out of Range. Please chose between ") + ItemOrEmpty(items, 0) + QStringLiteral(" and ") +
           ItemOrEmpty(items, items.size() - 1);
}

bool LengthInRange(const QString& text, const QStringList& items)
{
    const long double first = plat::StrToFloat(ItemOrEmpty(items, 0));
    const long double value = plat::StrToFloat(text);
    // A value below the first item returns before the last item is converted, so an unreadable
    // last item raises no error in that case.
    if (value < first)
        return false;
    const long double last = plat::StrToFloat(ItemOrEmpty(items, items.size() - 1));
    return value <= last;
}

LeaveCheck LengthLeave(const QString& text, const QStringList& items, int unit)
{
    if (text.isEmpty())
        return {};
    LeaveCheck check;
    if (!LengthInRange(text, items))
        check = Refusal(LengthRangeMessage(items));
    // Must follow the range check: Refusal replaces the whole LeaveCheck and would wipe a length
    // stored earlier.
    check.stored = course::LengthToNM(plat::StrToFloat(text), unit);
    return check;
}

Validity PositionTyping(const QString& text, bool longitude, int format)
{
    if (text.isEmpty())
        return Validity::Normal;
    return geo::IsPositionFailure(geo::ParsePosition(text, longitude, format)) ? Validity::Silver : Validity::Normal;
}

QString PositionMessage(int code, bool longitude, int format)
{
    // The switch sees only the rounded code, so `longitude` has to pick the wording: both letter
    // codes share one branch.
    switch (code) {
    case geo::kBadLatitudeLetter:
    case geo::kBadLongitudeLetter:
        return longitude ? QStringLiteral("Please specify E for East or W for West")
                         : QStringLiteral("Please specify N for North or S for South");
    case geo::kBadDegrees:
        return QStringLiteral("Degress are out of range");
    case geo::kBadMinutes:
        return QStringLiteral("Minutes are out of range");
    case geo::kBadSeconds:
        return QStringLiteral("Seconds are out of range");
    default:
        // 181, and any value beyond the codes that an overlong fraction field
        // can give (179.59,999999 E is 196.65): the text does not have the
        // shape of the format.
        break;
    }
    // Format 0 is the one without seconds; any other number gets the text with seconds.
    if (format == 0)
        return longitude ? QStringLiteral("Format: DD.MM,MMM X where X is E(ast) or W(est)")
                         : QStringLiteral("Format: DD.MM,MMM X where X is N(orth) or S(outh)");
    return longitude ? QStringLiteral("Format: DD.MM.SS,S X where X is E(ast) or W(est)")
                     : QStringLiteral("Format: DD.MM.SS,S X where X is N(orth) or S(outh)");
}

LeaveCheck PositionLeave(const QString& text, bool longitude, int format)
{
    if (text.isEmpty())
        return {};
    LeaveCheck check;
    check.stored = geo::ParsePosition(text, longitude, format);
    if (geo::IsPositionFailure(*check.stored)) {
        // The parsed value is copied out first because assigning the refusal clears
        // `check.stored`; it is then put back, so the field keeps the failure code.
        const geo::Real48 stored = *check.stored;
        check = Refusal(PositionMessage(geo::RoundToInt(stored), longitude, format), true);
        check.stored = stored;
    }
    return check;
}

InputSetCheck CheckInputSet(const InputSet& set)
{
    const auto refuse = [](const QString& message) { return InputSetCheck{std::nullopt, message}; };
    // `set.course` must not be null. The accepted input keeps this pointer, so the course has to
    // outlive it.
    const QStringList names = set.course->BuoyNames();
    const QStringList items = course::LengthItems(set.course->CourseHeader, set.unit);

    // The field checks accept empty text, so each one here is preceded by its own test for
    // emptiness.
    if (set.wind.isEmpty())
        return refuse(MissingDataMessage());
    if (const LeaveCheck wind = WindLeave(set.wind); wind.Refused())
        return refuse(wind.message);

    if (set.reference.isEmpty())
        return refuse(MissingDataMessage());
    if (const LeaveCheck reference = ChoiceCheck(set.reference, names); reference.Refused())
        return refuse(reference.message);

    if (set.length.isEmpty())
        return refuse(MissingDataMessage());
    LeaveCheck length;
    // LengthLeave reports an unreadable number by throwing; catching it here turns it into an
    // ordinary refusal with the error's text.
    try {
        length = LengthLeave(set.length, items, set.unit);
    } catch (const plat::ConvertError& e) {
        return refuse(e.text());
    }
    if (length.Refused())
        return refuse(length.message);

    geo::Real48 position[2];
    const QString* texts[2] = {&set.latitude, &set.longitude};
    // Index 0 is latitude and 1 longitude, in `texts` and `position` alike; `i == 1` passes that
    // on to the parser.
    for (int i = 0; i < 2; ++i) {
        if (texts[i]->isEmpty())
            return refuse(MissingDataMessage());
        const LeaveCheck check = PositionLeave(*texts[i], i == 1, set.format);
        if (check.Refused())
            return refuse(check.message);
        // PositionLeave stores a value for any text that is not empty, so the optional is filled
        // here.
        position[i] = *check.stored;
    }

    CalcInput input;
    input.course = set.course;
    input.wind = WindValue(set.wind);
    input.reference = set.reference;
    input.buoyNames = names;
    input.lengthNM = *length.stored;
    input.refLatitude = position[0];
    input.refLongitude = position[1];
    input.format = set.format;
    return {input, {}};
}

VariationRead ParseVariation(const QString& text, double& variationEastDeg)
{
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n && IsAsciiDigit(t[i]))
        ++i;
    // Counts digits without the separator, so a separator standing alone is not taken for a
    // number.
    qsizetype digits = i;
    if (i < n && t[i] == plat::DecimalSeparator()) {
        ++i;
        while (i < n && IsAsciiDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    long double value = 0;
    if (digits == 0 || !plat::TryStrToFloat(t.left(i), value))
        return VariationRead::Unreadable;
    while (i < n && t[i] == QLatin1Char(' '))
        ++i;
    QChar letter;
    if (i < n) {
        letter = t[i].toUpper();
        if (letter != QLatin1Char('E') && letter != QLatin1Char('W'))
            return VariationRead::Unreadable;
        ++i;
    }
    // Anything after the letter refuses the text: "3 East" stops at the "a".
    if (i != n)
        return VariationRead::Unreadable;
    // The range is tested before the missing letter, so "200" is out of range while "20" is
    // unreadable.
    if (value > 180)
        return VariationRead::OutOfRange;
    if (letter.isNull() && value != 0)
        return VariationRead::Unreadable;
    variationEastDeg = letter == QLatin1Char('W') ? -static_cast<double>(value) : static_cast<double>(value);
    // "0 W" negates zero to -0, which compares equal to 0 and is replaced here.
    if (variationEastDeg == 0)
        variationEastDeg = 0;  // no -0
    return VariationRead::Ok;
}

QString VariationText(double variationEastDeg)
{
    // Zero is written without a letter, which ParseVariation accepts for zero alone.
    if (variationEastDeg == 0)
        return QStringLiteral("0");
    return plat::FloatToStr(std::fabs(variationEastDeg)) +
           (variationEastDeg < 0 ? QStringLiteral(" W") : QStringLiteral(" E"));
}

Validity VariationTyping(const QString& text)
{
    if (text.isEmpty())
        return Validity::Normal;
    double east = 0;
    // Both kinds of failure are silver, since a text such as "3.5" merely lacks its letter while
    // it is being typed.
    return ParseVariation(text, east) == VariationRead::Ok ? Validity::Normal : Validity::Silver;
}

LeaveCheck VariationLeave(const QString& text)
{
    // Only a truly empty text passes here; one made of spaces goes on to ParseVariation and is
    // refused as unreadable.
    if (text.isEmpty())
        return {};
    double east = 0;
    switch (ParseVariation(text, east)) {
    case VariationRead::Ok:
        return {};
    case VariationRead::Unreadable:
        return Refusal(QStringLiteral("Format: DDD.D X where X is E(ast) or W(est)"), true);
    case VariationRead::OutOfRange:
        return Refusal(QStringLiteral("Must be between 0 and 180 degrees"));
    }
    return {};
}

}  // namespace calc
