#include "ui/widgets.h"

#include <QApplication>
#include <QPalette>
#include <QSignalBlocker>

namespace ui {

QColor NormalFieldColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

void SetFieldColour(QWidget* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(palette);
}

void SetFieldValidity(QWidget* field, calc::Validity validity)
{
    switch (validity) {
    case calc::Validity::Normal: SetFieldColour(field, NormalFieldColour()); break;
    case calc::Validity::Silver: SetFieldColour(field, kSilver); break;
    case calc::Validity::Red: SetFieldColour(field, kRed); break;
    }
}

QColor FieldColour(const QWidget* field)
{
    return field->palette().color(QPalette::Active, QPalette::Base);
}

bool HasNormalColour(const QWidget* field)
{
    return FieldColour(field) == NormalFieldColour();
}

QComboBox* NewChoiceBox(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setDuplicatesEnabled(true);
    combo->setMaxVisibleItems(12);
    return combo;
}

void SetComboText(QComboBox* combo, const QString& text)
{
    const QSignalBlocker block(combo);
    combo->setEditText(text);
}

void ClearComboItems(QComboBox* combo)
{
    SetComboItems(combo, {});
}

void SetComboItems(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

QValidator::State UpperCaseValidator::validate(QString& input, int&) const
{
    input = input.toUpper();
    return Acceptable;
}

}  // namespace ui
