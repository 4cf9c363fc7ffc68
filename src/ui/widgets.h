// Small helpers over Qt widgets that give the main window's controls the
// behaviour the program relies on:
//  - setting an edit's text from code runs its change check (QLineEdit's
//    textChanged does this by itself);
//  - setting a combo box's text from code runs none (SetComboText);
//  - a combo box's items can be emptied without changing its shown text;
//  - a field's background colour is its validity flag.
#pragma once

#include "calc/inputcheck.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QValidator>

namespace ui {

inline const QColor kSilver(192, 192, 192);
inline const QColor kRed(255, 0, 0);
// The system's window background colour of input fields.
QColor NormalFieldColour();

void SetFieldColour(QWidget* field, const QColor& colour);
void SetFieldValidity(QWidget* field, calc::Validity validity);
QColor FieldColour(const QWidget* field);
bool HasNormalColour(const QWidget* field);

// An editable combo box with a drop-down list: no sorting, no completion, no
// insertion of typed texts into the list.
QComboBox* NewChoiceBox(QWidget* parent);

// Sets the shown text without running the change check.
void SetComboText(QComboBox* combo, const QString& text);
// Empties the item list; the shown text stays.
void ClearComboItems(QComboBox* combo);
// Replaces the items; the shown text stays and no item is selected.
void SetComboItems(QComboBox* combo, const QStringList& items);
QStringList ComboItems(const QComboBox* combo);

// Whether `event` is the focus leaving for another control of the window; not
// the window losing the activation, nor a menu or a drop-down list taking the
// keyboard. With a `field`, the focus moving to a widget inside it (a combo
// box's own list opening for the first time takes the focus with an ordinary
// reason) is not leaving either.
bool LeavesForAnotherControl(const QEvent* event, const QObject* field = nullptr);

// A bevel: a panel frame of one line, raised or lowered, at a fixed place.
QFrame* NewBevel(QWidget* parent, int x, int y, int w, int h, QFrame::Shadow shadow);
// A label at a fixed place, as wide as its caption.
QLabel* NewLabel(QWidget* parent, int x, int y, const QString& caption);

// Makes the program's style the application's: the platform's style, with
// one icon that every window with a menu bar loads at once although it is
// seldom shown (the menu bar's extension button, for menus that do not fit)
// loaded when it is first drawn. Call before any window is made.
void UseProgramStyle();

// Gives every window of the program its icon (compiled into the program, so
// that it shows also where no desktop entry is installed).
void UseProgramIcon();

// The look of the windows the program has beside its main window and that
// window's dialogs (bearings, crib sheet, GPS, steering): the system's font,
// not the main window's bold serif.
void UseToolWindowLook(QWidget* window);

// Gives an OK button its glyph, once. Done when its dialog first opens: the
// icon theme lookup would otherwise slow the program's start.
void SetOkGlyph(QPushButton* button);

// Text grids whose row 0 is the fixed title row, shown as the table's
// horizontal header so that it stays in view; rows count the title row.
int GridRowCount(const QTableWidget* grid);
void SetGridRowCount(QTableWidget* grid, int rows);
QString GridCell(const QTableWidget* grid, int column, int row);
void SetGridCell(QTableWidget* grid, int column, int row, const QString& text);

// A single-line edit that does not select its whole text when it receives
// the focus (QLineEdit does on Tab): the cursor stays where it was.
class TEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// Typed letters become capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

}  // namespace ui
