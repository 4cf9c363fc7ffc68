/*
 * Lets the user pick a position format and a distance unit in a modal dialog made of two radio
 * groups. Each button's id is its caption's place in the list, so the same integers come in as the
 * current options and go back as the choice. Ask sets both groups before it shows the dialog, so
 * picks from a cancelled opening are normally overwritten at the next. The caller applies the
 * returned pair.
 */
#include "ui/optionsform.h"

#include "ui/runtime.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace ui {

namespace {

// A radio item that reacts to a click anywhere on its row, not only on its
// circle and caption.
class RadioItem : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new RadioItem(items[i], this);
        // Rows are 20 apart and 18 high: the second ends at 18 + 20 + 18 = 56, inside the 65 high
        // frames set below, while a third would end at 76 and be cut off.
        button->setGeometry(8, 18 + 20 * i, 137, 18);
        buttons_->addButton(button, i);
        items_.append(button);
    }
    // With one item checked from the start, ItemIndex does not return -1 for a filled group.
    if (!items_.isEmpty())
        items_.front()->setChecked(true);
}

int TRadioGroup::ItemIndex() const
{
    return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index out of range gives a null item and leaves the selection as it was.
    if (QRadioButton* button = Item(index))
        button->setChecked(true);
}

QRadioButton* TRadioGroup::Item(int index) const
{
    return items_.value(index, nullptr);
}

int TRadioGroup::ItemCount() const
{
    return static_cast<int>(items_.size());
}

TOptionsForm::TOptionsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);

    // Caption order fixes the option numbers: 0 is DD.MM,MMM or Meters, 1 is DD.MM.SS,S or
    // Nautical Miles.
    Position = new TRadioGroup(QStringLiteral("Position input in:"),
                               {QStringLiteral("DD.MM,MMM"), QStringLiteral("DD.MM.SS,S")}, this);
    Position->setGeometry(8, 8, 153, 65);
    Distance = new TRadioGroup(QStringLiteral("Distance in:"),
                               {QStringLiteral("Meters"), QStringLiteral("Nautical Miles")}, this);
    Distance->setGeometry(8, 80, 153, 65);

    // Escape rejects the dialog, Enter presses the default button, and the
    // window's close button rejects it too.
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setGeometry(8, 152, 73, 25);
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setGeometry(96, 152, 57, 25);
    Ok->setDefault(true);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(Position->Item(0), Position->Item(1));
    setTabOrder(Position->Item(1), Distance->Item(0));
    setTabOrder(Distance->Item(0), Distance->Item(1));
    setTabOrder(Distance->Item(1), Cancel);
    setTabOrder(Cancel, Ok);

    move(148, 134);
    setFixedSize(168, 184);
}

std::optional<TOptionsForm::Choice> TOptionsForm::Ask(const Choice& current)
{
    Position->SetItemIndex(current.positionFormat);
    Distance->SetItemIndex(current.distanceUnit);
    if (RunModal(*this) != QDialog::Accepted)
        return std::nullopt;
    return Choice{Position->ItemIndex(), Distance->ItemIndex()};
}

}  // namespace ui
