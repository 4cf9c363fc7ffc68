// The input checks of the main window as plain functions, so that the window
// and the command-line tool judge inputs alike. The window applies the
// colours and shows the messages.
#pragma once

#include "geo/real48.h"

#include <QString>
#include <QStringList>

namespace calc {

// The colour of an input field is its validity flag.
enum class Validity {
    Normal,  // valid or empty
    Silver,  // out of range or not yet valid, while typing
    Red,     // rejected
};

// Wind direction, a whole number 0..360.
Validity WindTyping(const QString& text);
// On leaving: the message to show ("" for none) and the colour.
struct LeaveCheck {
    Validity colour = Validity::Normal;
    QString message;
    bool messageFirst = false;  // the message is shown before the colour changes
};
LeaveCheck WindLeave(const QString& text);
// The wind value for a valid wind text (360 stays 360).
int WindValue(const QString& text);

// "Please choose from drop down list"
QString ChooseFromListMessage();
// "Some data is missing or wrong": a calculation with an empty or invalid input.
QString MissingDataMessage();

// Course length against the first and last item of the length choice.
// Typing: a text (or item) that is not a number gives Red.
Validity LengthTyping(const QString& text, const QStringList& items);
// "Out of Range. Please chose between <first> and <last>"
QString LengthRangeMessage(const QStringList& items);
// Leaving: throws plat::ConvertError when the text or an item is not a number
// (or the list is empty). `inRange` tells the colour: Normal when inside.
bool LengthInRange(const QString& text, const QStringList& items);

// Positions: typing colours silver for a failure code.
Validity PositionTyping(const QString& text, bool longitude, int format);
// The message for a failure code (181..186) of a latitude or longitude, by
// the code alone. A code outside 181..186 (an overlong fraction field can give
// any value above 180) gets the format message of 181.
QString PositionMessage(int code, bool longitude, int format);

}  // namespace calc
