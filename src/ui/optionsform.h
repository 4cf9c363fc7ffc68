// TOptionsForm: the position format and the distance unit. The dialog holds
// no state of its own beyond its two radio groups, whose item index is the
// option value.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <optional>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace ui {

// A titled group of radio buttons, one of which is always checked.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int ItemCount() const;

private:
    QButtonGroup* buttons_ = nullptr;
    QList<QRadioButton*> items_;
};

class TOptionsForm : public QDialog {
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    TRadioGroup* Position = nullptr;  // 0 "DD.MM,MMM", 1 "DD.MM.SS,S"
    TRadioGroup* Distance = nullptr;  // 0 meters, 1 nautical miles
    QPushButton* Cancel = nullptr;
    QPushButton* Ok = nullptr;

    // The two option values as the dialog shows and returns them.
    struct Choice {
        int positionFormat = 0;
        int distanceUnit = 0;
    };
    // Shows the dialog modally with `current` selected, whatever was clicked
    // last time; returns the selected options when it is closed with OK and
    // nothing otherwise. The main window's activation has run when it returns.
    std::optional<Choice> Ask(const Choice& current);
};

}  // namespace ui
