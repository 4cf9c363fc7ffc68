// TOptionsForm: the position format and the distance unit. The dialog holds
// no state of its own beyond its two radio groups, whose item index is the
// option value.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QList>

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
};

// Menu "Options" > "Show options": shows the dialog with the options in
// force, takes the choices over on OK and brings the main window in line.
void ShowoptionsClick();

}  // namespace ui
