// TAboutForm: the program's name, version and contact lines. The help and
// readme entries of the same menu are in viewer.h.
#pragma once

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QPushButton;

namespace ui {

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;  // around the version and credit lines
    QFrame* Bevel2 = nullptr;  // around the web and e-mail lines
    QFrame* Bevel3 = nullptr;  // around the OK button
    QFrame* VersionFrame = nullptr;
    QFrame* WebSiteFrame = nullptr;
    QFrame* EmailFrame = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* VersionLabel = nullptr;
    QList<QLabel*> CreditLabels;
    QLabel* Label12 = nullptr;
    QLabel* WebSiteLabel = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* EmailLabel = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Sets the caption and the three value lines again and shows the window
    // modally; the result is not used.
    void Open();
};

inline const QString kVersionText = QStringLiteral("1.0B");
inline const QString kWebSiteText = QStringLiteral("https://www.example.org/kelvane");
inline const QString kEmailText = QStringLiteral("kelvane@example.org");

}  // namespace ui
