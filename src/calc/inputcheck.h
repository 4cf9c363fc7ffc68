// The input checks of the main window as plain functions, so that the window,
// the command-line tool and every other caller judge inputs alike: for each
// field the outcome (its colour), the message and the value the field stores.
// The window applies the colours and shows the messages; CheckInputSet judges
// a whole set of input texts at once, in the window's order.
#pragma once

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/real48.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace calc {

// The colour of an input field is its validity flag.
enum class Validity {
    Normal,  // valid or empty
    Silver,  // out of range or not yet valid, while typing
    Red,     // rejected
};

// The outcome of a field's leave (or choice) check.
struct LeaveCheck {
    Validity colour = Validity::Normal;  // Red: the text is refused; Normal: accepted or empty
    QString message;                     // the message to show, "" for none
    bool messageFirst = false;           // the message is shown before the colour changes
    std::optional<geo::Real48> stored;   // the value the field stores on leaving, if it stores one

    bool Refused() const { return colour == Validity::Red; }
};

// Wind direction, a whole number 0..360.
Validity WindTyping(const QString& text);
// On leaving: not a number gives the message first, then red; out of range
// gives red, then the message. Nothing is stored.
LeaveCheck WindLeave(const QString& text);
// The wind value for a valid wind text (360 stays 360).
int WindValue(const QString& text);

// "Please choose from drop down list"
QString ChooseFromListMessage();
// "Some data is missing or wrong": a calculation with an empty or invalid input.
QString MissingDataMessage();

// A choice field (reference buoy): a text that is not one of the items,
// exactly, is refused with ChooseFromListMessage. Nothing is stored.
LeaveCheck ChoiceCheck(const QString& text, const QStringList& items);

// Course length against the first and last item of the length choice.
// Typing: a text (or item) that is not a number gives Red.
Validity LengthTyping(const QString& text, const QStringList& items);
// "Out of Range. Please chose between <first> and <last>"
QString LengthRangeMessage(const QStringList& items);
// Leaving: throws plat::ConvertError when the text or an item is not a number
// (or the list is empty). `inRange` tells the colour: Normal when inside.
bool LengthInRange(const QString& text, const QStringList& items);
// On leaving: red, then LengthRangeMessage, when outside the range. The
// length in nautical miles (`unit` 0 meters, 1 nautical miles) is stored
// whether inside or not. Throws plat::ConvertError as LengthInRange does,
// before anything is decided, so that colour and stored length stay.
LeaveCheck LengthLeave(const QString& text, const QStringList& items, int unit);

// Positions: typing colours silver for a failure code.
Validity PositionTyping(const QString& text, bool longitude, int format);
// The message for a failure code (181..186) of a latitude or longitude, by
// the code alone. A code outside 181..186 (an overlong fraction field can give
// any value above 180) gets the format message of 181.
QString PositionMessage(int code, bool longitude, int format);
// On leaving: the parsed position is stored, a failure code too; a failure
// gives its message first, then red.
LeaveCheck PositionLeave(const QString& text, bool longitude, int format);

// Magnetic variation texts (the bearings window's field and kelvane-calc's
// --variation): degrees 0..180 with E or W, e.g. "3.5 W", "2 E", "0"; spaces
// around the parts are allowed, the letter in either case, the decimal
// separator the user's. A variation of 0 needs no letter. The value is signed
// degrees, east positive.
enum class VariationRead { Ok, Unreadable, OutOfRange };
// Leaves `variationEastDeg` unchanged unless the text reads (Ok).
VariationRead ParseVariation(const QString& text, double& variationEastDeg);
// "3.5 W", "2 E", "0": the shortest text that reads back to the value.
QString VariationText(double variationEastDeg);
// Typing: silver for a text that is not valid (yet). On leaving: red and a
// message for a text that cannot be read or lies outside 0..180. An empty
// text is valid and means no variation. Nothing is stored.
Validity VariationTyping(const QString& text);
LeaveCheck VariationLeave(const QString& text);

// A whole set of input texts, as the window's fields hold them.
struct InputSet {
    const course::CourseData* course = nullptr;  // a loaded course
    QString wind, reference, length, latitude, longitude;
    int unit = 0;    // of the length text: 0 meters, 1 nautical miles
    int format = 0;  // of the position texts
};

// The judgement of a whole input set: the calculation's input, or the first
// refusal's message.
struct InputSetCheck {
    std::optional<CalcInput> input;
    QString message;

    bool Accepted() const { return input.has_value(); }
};

// Judges wind, reference, length, latitude and longitude in this order, each
// as its field's check does; an empty text is refused with
// MissingDataMessage, a number error with its plat::ConvertError text.
// The input's reference names the first matching buoy of set.course.
InputSetCheck CheckInputSet(const InputSet& set);

}  // namespace calc
