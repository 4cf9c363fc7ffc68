// The main window's menu commands: the options, the course installation, the
// help and readme files and the About window. Each dialog reports what was
// chosen in it; the main window applies it to its own fields.
#include "ui/mainform.h"

#include "course/setupfile.h"
#include "geo/position.h"
#include "state/programstate.h"
#include "ui/aboutform.h"
#include "ui/addremoveform.h"
#include "ui/optionsform.h"
#include "ui/runtime.h"
#include "ui/viewer.h"
#include "ui/widgets.h"

#include <QScopedValueRollback>

namespace ui {

namespace {

// Rewrites a valid position text in the new format. A red, silver or empty
// field keeps its text; it is judged by the new format at its next check.
void RewritePosition(QLineEdit* edit, bool longitude, int oldFormat, int newFormat)
{
    if (!HasNormalColour(edit) || edit->text().isEmpty())
        return;
    const geo::Real48 value = geo::ParsePosition(edit->text(), longitude, oldFormat);
    // setText runs the field's change check: the grid is cleared and the
    // field recoloured by the new format.
    edit->setText(geo::FormatPosition(longitude, newFormat, value));
}

}  // namespace

TOptionsForm* TMainForm::OptionsForm()
{
    if (!optionsForm_)
        optionsForm_ = new TOptionsForm(this);
    return optionsForm_;
}

TAboutForm* TMainForm::AboutForm()
{
    if (!aboutForm_)
        aboutForm_ = new TAboutForm(this);
    return aboutForm_;
}

TAddRemoveForm* TMainForm::AddRemoveForm()
{
    if (!addRemoveForm_)
        addRemoveForm_ = new TAddRemoveForm(this);
    return addRemoveForm_;
}

void TMainForm::ShowoptionsClick()
{
    const state::ProgramState& s = state::State();
    if (const auto chosen = OptionsForm()->Ask({s.PositionFormat, s.DistanceUnit}))
        ApplyOptions(chosen->positionFormat, chosen->distanceUnit);
}

void TMainForm::ApplyOptions(int positionFormat, int distanceUnit)
{
    state::ProgramState& s = state::State();
    const int oldUnit = s.DistanceUnit;
    const int oldFormat = s.PositionFormat;
    s.PositionFormat = positionFormat;
    s.DistanceUnit = distanceUnit;

    // The undo snapshot holds texts in the old unit or format. Undo is
    // disabled first: a length text that is not a number stops the rebuild
    // of the length choices with an error, and the unit has changed all the same.
    if (s.DistanceUnit != oldUnit) {
        Undo->setEnabled(false);
        FillLengthChoices(s.DistanceUnit);
    }
    if (s.PositionFormat != oldFormat) {
        Undo->setEnabled(false);
        ShowPositionPlaceholders();
        // The same positions in another form: where they came from stays.
        const QScopedValueRollback rewriting(rewritingPositions_, true);
        RewritePosition(LattitudeEdit, false, oldFormat, s.PositionFormat);
        RewritePosition(LongtitudeEdit, true, oldFormat, s.PositionFormat);
    }
}

void TMainForm::AddRemoveClick()
{
    ClearResultGrid();
    TAddRemoveForm* dialog = AddRemoveForm();
    dialog->FillInstalledGrid();
    RunModal(*dialog);

    const QStringList lines = course::ReadSetupLines(state::State().ProgramDir);
    ClearComboItems(ReferenceEdit);
    ClearComboItems(LengthEdit);
    SetComboText(CourseEdit, QString());
    SetComboText(ReferenceEdit, QString());
    SetComboText(LengthEdit, QString());
    if (lines.size() >= 2) {
        ReadSetupFile();
        return;
    }
    ClearComboItems(CourseEdit);
    ReferenceEdit->setEnabled(false);
    LengthEdit->setEnabled(false);
}

void TMainForm::ViewHelpClick()
{
    OpenTextFile(QStringLiteral("help.txt"), this);
}

void TMainForm::ViewReadmeClick()
{
    OpenTextFile(QStringLiteral("readme.txt"), this);
}

void TMainForm::ViewAboutClick()
{
    AboutForm()->Open();
}

}  // namespace ui
