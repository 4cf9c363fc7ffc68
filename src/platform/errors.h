// Errors of the platform layer. Every command of the program lets these
// propagate to the event boundary, where the general error report shows the
// text in one modal box and the program goes on (ui::Guarded, ui/runtime.h).
#pragma once

#include <QString>
#include <stdexcept>

namespace plat {

// Base of every error the program reports with its text alone.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A text that a number conversion refuses.
class ConvertError : public Error {
public:
    using Error::Error;
};

// A list index that names no line.
class ListError : public Error {
public:
    using Error::Error;
};

// Arithmetic errors of the extended and 6-byte real arithmetic.
class MathError : public Error {
public:
    using Error::Error;
};

// A file or directory that cannot be opened, read, written or made current.
class FileError : public Error {
public:
    using Error::Error;
};

// Error texts, as the user sees them.
QString InvalidIntegerText(const QString& text);  // "'%s' is not a valid integer value"
QString InvalidFloatText(const QString& text);    // "'%s' is not a valid floating point value"
inline QString ListIndexText()
{
    return QStringLiteral("List index out of bounds");
}
inline QString OverflowText()
{
    return QStringLiteral("Floating point overflow");
}
inline QString InvalidOpText()
{
    return QStringLiteral("Invalid floating point operation");
}
inline QString ZeroDivideText()
{
    return QStringLiteral("Floating point division by zero");
}

}  // namespace plat
