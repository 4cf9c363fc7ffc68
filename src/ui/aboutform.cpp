/*
 * Lays out the About window at fixed pixel positions and shows it modally. The constructor makes
 * the frames, the labels and the OK button but leaves the three value labels empty; Open fills
 * them each time before it runs the dialog, so the window is to be shown through Open.
 */
#include "ui/aboutform.h"

#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace ui {

namespace {

// A value line: the text sits 8 pixels into its sunken frame.
QLabel* NewValueLabel(QWidget* parent, QFrame* frame)
{
    auto* label = new QLabel(parent);
    // Starting 8 pixels in and 9 narrower, the label ends one pixel short of the frame's right
    // edge: a frame at 168, 49 wide, ends at 217, its label at 176, 40 wide, at 216.
    label->setGeometry(frame->x() + 8, frame->y(), frame->width() - 9, frame->height());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About GPS Kelvane"));

    Bevel1 = NewBevel(this, 8, 8, 313, 145, QFrame::Raised);
    Bevel2 = NewBevel(this, 8, 160, 457, 57, QFrame::Raised);
    Bevel3 = NewBevel(this, 472, 160, 97, 57, QFrame::Raised);

    Label1 = NewLabel(this, 16, 16, QStringLiteral("Kelvane Version "));
    VersionFrame = NewBevel(this, 168, 16, 49, 17, QFrame::Sunken);
    VersionLabel = NewValueLabel(this, VersionFrame);

    const QStringList credits{
        QStringLiteral("Buoy positions for race committees:"),
        QStringLiteral("from the course type, the wind and the"),
        QStringLiteral("reference buoy to the latitude and"),
        QStringLiteral("longitude of every mark of the course."),
    };
    for (int i = 0; i < credits.size(); ++i) {
        // Lines stand 20 pixels apart, at 64, 84, 104 and 124; a fifth at 144 would run into the
        // lower edge of Bevel1 at 153.
        QLabel* line = NewLabel(this, 16, 64 + 20 * i, credits[i]);
        // From x 16 the line may reach 305, inside Bevel1, which ends at 321.
        line->setMaximumWidth(305 - 16);
        CreditLabels.append(line);
    }

    Label12 = NewLabel(this, 16, 168, QStringLiteral("Web site"));
    WebSiteFrame = NewBevel(this, 168, 168, 289, 17, QFrame::Sunken);
    WebSiteLabel = NewValueLabel(this, WebSiteFrame);
    Label9 = NewLabel(this, 16, 192, QStringLiteral("E-Mail"));
    EmailFrame = NewBevel(this, 168, 192, 289, 17, QFrame::Sunken);
    EmailLabel = NewValueLabel(this, EmailFrame);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(488, 176, 65, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(583, 229);
}

void TAboutForm::Open()
{
    setWindowTitle(QStringLiteral("About GPS Kelvane"));
    VersionLabel->setText(kVersionText);
    WebSiteLabel->setText(kWebSiteText);
    EmailLabel->setText(kEmailText);
    SetOkGlyph(BitBtn1);
    RunModal(*this);
}

}  // namespace ui
