/*
 * Keeps a window of bearing and distance tables in step with the main window's shown result. A
 * tracker, created with the menu item as a child of the main window, hears each result change,
 * drops its old measurements and measures again only when the window is there to show them. The
 * window keeps a copy of the measurements and turns them into three text tables for the current
 * distance unit and variation. A change to any of these ends in Refresh, the one place where the
 * tables are written. The tracker is found again by its object name, so AttachBearingsWindow has
 * to run before BearingsWindow or FollowVariation can have any effect.
 */
#include "ui/bearingsform.h"

#include "calc/inputcheck.h"
#include "calc/undo.h"
#include "platform/messages.h"
#include "state/programstate.h"
#include "ui/mainform.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ui {

// A read-only table of texts with its header row.
class TextTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    const geodesy::TextTable& Table() const { return table_; }
    // The swap stands between the reset calls because the number of rows and columns may both
    // change: attached views then drop their old indexes and read sizes, headings and texts anew.
    void SetTable(geodesy::TextTable table)
    {
        beginResetModel();
        table_ = std::move(table);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(table_.header.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // value() gives an empty default outside the list, so a row with fewer texts than the
        // header shows blank cells.
        return table_.rows.value(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return table_.header.value(section);
    }

private:
    geodesy::TextTable table_;
};

namespace {

// Makes one table view over a model that the caller keeps: setModel takes no ownership, so the
// model needs a parent of its own.
QTableView* NewTable(QWidget* parent, QAbstractItemModel* model)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of stepping through the cells.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(24);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultSectionSize(130);
    // The last column takes the width left over, so the default of 130 holds for the columns
    // before it.
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setMinimumSectionSize(60);
    return view;
}

// Follows the main window's shown result, so that the window shows it
// whenever it is opened. The tables are measured only when the window shows
// them: while it is closed, a calculation costs no more than before.
class BearingsTracker : public QObject {
    Q_OBJECT

public:
    explicit BearingsTracker(TMainForm* main) : QObject(main), main_(main)
    {
        setObjectName(QStringLiteral("BearingsTracker"));
        connect(main, &TMainForm::ShownResultChanged, this,
                [this](const calc::ShownResult& shown) { Guarded([&] { Changed(shown); }); });
    }

    void Open()
    {
        // The window is made at the first opening and reused afterwards. Its signal is passed on
        // through the tracker, so that those who connected before there was a window hear it too.
        if (!form_) {
            form_ = new TBearingsForm(main_);
            connect(form_, &TBearingsForm::VariationChanged, this, &BearingsTracker::VariationChanged);
        }
        form_->show();
        form_->raise();
        form_->activateWindow();
        // A result that arrived while the window was hidden has not been handed over yet, so the
        // tables may still be the earlier ones until this call.
        Present();
    }

    TBearingsForm* Form() const { return form_; }

signals:
    // The variation of the window, once it is open.
    void VariationChanged(std::optional<double> eastDeg);

private:
    // The cached measurements go first, whether or not there is a window, as they belong to the
    // result just replaced. A cleared result empties even a hidden window, while a new one waits
    // for Open if the window is not visible.
    void Changed(const calc::ShownResult& shown)
    {
        bearings_.reset();
        if (!form_)
            return;
        if (!shown.IsShown())
            form_->ShowBearings(std::nullopt);
        else if (form_->isVisible())
            Present();
    }

    // Shows the result in the grid in the window.
    void Present()
    {
        if (!form_)
            return;
        const calc::ShownResult& shown = main_->Shown();
        if (!shown.IsShown()) {
            form_->ShowBearings(std::nullopt);
            return;
        }
        // One measuring serves every opening until the next result; this holds because Changed
        // resets the cache each time.
        if (!bearings_)
            bearings_ = Measure(shown);
        form_->ShowBearings(bearings_);
    }

    // Reads the shown grid and, where there is a comparable one, the replaced grid back into
    // positions, both in the current position format, and measures them together with the
    // flat-earth polars of the computed result.
    static geodesy::Bearings Measure(const calc::ShownResult& shown)
    {
        const int format = shown.positionFormat;
        const geodesy::ShownResult now = geodesy::ResultFromGrid(shown.grid, shown.inputs.reference, format);
        // Moves only from a result of the same course that Undo would have
        // brought back (the options have not changed since it was taken).
        std::optional<geodesy::ShownResult> before;
        if (shown.replaced && shown.replaced->inputs.course == shown.inputs.course)
            before = geodesy::ResultFromGrid(shown.replaced->grid, shown.replaced->inputs.reference, format);
        const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(shown.computed, shown.lengthNM);
        // A null earlier result means there is nothing to compare with. The pointers lead to
        // locals and are good for this call only.
        return geodesy::MeasureResult(now, before ? &*before : nullptr, &polars);
    }

    TMainForm* main_;
    TBearingsForm* form_ = nullptr;
    // The tables of main_->Shown(), once measured.
    std::optional<geodesy::Bearings> bearings_;
};

}  // namespace

// Qt::Window makes this a window of its own although it has a parent, which still owns and
// destroys it. The models are made before the views that show them, and the signals are connected
// once every control exists, since their handlers use the models and the labels.
TBearingsForm::TBearingsForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BearingsForm"));
    setWindowTitle(QStringLiteral("Bearings and distances"));
    UseToolWindowLook(this);

    VariationLabel = new QLabel(QStringLiteral("Magnetic variation:"), this);
    VariationEdit = new QLineEdit(this);
    VariationEdit->setMaxLength(10);
    VariationEdit->setFixedWidth(90);
    VariationEdit->setValidator(new UpperCaseValidator(VariationEdit));
    VariationEdit->setToolTip(QStringLiteral("Degrees with E or W, for example 3.5 W; empty for true bearings only"));
    VariationLabel->setBuddy(VariationEdit);

    Tables = new QTabWidget(this);
    // The reference to the pointer lets the loop fill models_ itself. Index 0, 1 and 2 must stay
    // in the order of the tabs, because ShownTableText picks the model by tab number.
    for (auto*& model : models_)
        model = new TextTableModel(this);
    FromReferenceGrid = NewTable(Tables, models_[0]);
    LegsGrid = NewTable(Tables, models_[1]);
    MovesGrid = NewTable(Tables, models_[2]);
    Tables->addTab(FromReferenceGrid, QStringLiteral("From the reference buoy"));
    Tables->addTab(LegsGrid, QStringLiteral("Legs"));
    Tables->addTab(MovesGrid, QStringLiteral("Moves"));
    DifferenceLabel = new QLabel(this);

    auto* variationRow = new QHBoxLayout;
    variationRow->addWidget(VariationLabel);
    variationRow->addWidget(VariationEdit);
    variationRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(variationRow);
    layout->addWidget(Tables);
    layout->addWidget(DifferenceLabel);
    resize(760, 420);

    connect(VariationEdit, &QLineEdit::textChanged, this, [this] { Guarded([this] { VariationEditChange(); }); });
    VariationEdit->installEventFilter(this);
    for (QTableView* view : {FromReferenceGrid, LegsGrid, MovesGrid})
        view->installEventFilter(this);

    // The options change the distance unit after their dialog has closed
    // and given the focus back, without clearing the grid: the unit is
    // looked at again once the event loop has the control back.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] {
        // One user action can move the focus several times; the flag lets them share a single
        // check.
        if (unitCheckDue_)
            return;
        unitCheckDue_ = true;
        QTimer::singleShot(0, this, [this] {
            unitCheckDue_ = false;
            // unit_ is the unit of the last tables written, so they are rewritten only when it
            // really differs.
            if (bearings_ && unit_ != state::State().DistanceUnit)
                Refresh();
        });
    });
}

TBearingsForm::~TBearingsForm()
{
    // QWidget's destructor closes the window, which moves the focus: by then
    // this is no longer a TBearingsForm.
    disconnect(focusWatch_);
}

void TBearingsForm::ShowBearings(const std::optional<geodesy::Bearings>& bearings)
{
    // The copy lets a new unit or variation rewrite the tables without measuring again.
    bearings_ = bearings;
    Refresh();
}

// Writes all three tables and the difference line from the kept measurements. Without measurements
// each model gets an empty table, which takes away its headings as well as its rows.
void TBearingsForm::Refresh()
{
    if (!bearings_) {
        for (TextTableModel* model : models_)
            model->SetTable({});
        DifferenceLabel->clear();
        return;
    }
    const int unit = unit_ = state::State().DistanceUnit;
    const std::optional<double> variation = Variation();
    models_[0]->SetTable(geodesy::FromReferenceTable(*bearings_, unit, variation, true));
    models_[1]->SetTable(geodesy::LegsTable(*bearings_, unit, variation));
    models_[2]->SetTable(geodesy::MovesTable(*bearings_, unit, variation));
    DifferenceLabel->setText(geodesy::DifferenceLine(*bearings_));
}

// Reads the field afresh at each call. Empty, unreadable and out-of-range texts all give nothing,
// so callers need not tell them apart.
std::optional<double> TBearingsForm::Variation() const
{
    double east = 0;
    if (VariationEdit->text().isEmpty() || calc::ParseVariation(VariationEdit->text(), east) != calc::VariationRead::Ok)
        return std::nullopt;
    return east;
}

// Runs at each keystroke: colours the field, rewrites the tables, then reports the variation if
// its value changed. Going from one unreadable text to another, for instance, is nothing to
// nothing and sends no signal.
void TBearingsForm::VariationEditChange()
{
    SetFieldValidity(VariationEdit, calc::VariationTyping(VariationEdit->text()));
    Refresh();
    const std::optional<double> variation = Variation();
    if (variation != variation_) {
        // Stored before the signal goes out, so that a further change made by a receiver is
        // compared with the new value.
        variation_ = variation;
        emit VariationChanged(variation);
    }
}

void TBearingsForm::VariationEditExit()
{
    // As the wind field: a text that cannot be read gets the message, then
    // red; one out of range red, then the message.
    const calc::LeaveCheck check = calc::VariationLeave(VariationEdit->text());
    if (check.messageFirst)
        plat::Messages().ShowError(check.message);
    SetFieldValidity(VariationEdit, check.colour);
    // An empty message means that the colour alone is enough.
    if (!check.messageFirst && !check.message.isEmpty())
        plat::Messages().ShowError(check.message);
}

QString TBearingsForm::ShownTableText() const
{
    // currentIndex() is -1 when no tab is current; the clamp turns that into 0 and keeps the index
    // within models_.
    const int tab = std::clamp(Tables->currentIndex(), 0, 2);
    return geodesy::TabSeparated(models_[tab]->Table());
}

void TBearingsForm::CopyShownTable()
{
    QGuiApplication::clipboard()->setText(ShownTableText());
}

bool TBearingsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the field is only observed: the event still goes on below, so the focus moves as
    // usual.
    if (watched == VariationEdit && LeavesForAnotherControl(event))
        Guarded([this] { VariationEditExit(); });
    // The tables copy the whole shown table, not the current cell.
    if (watched != VariationEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Returning true keeps the key from the view, whose own copying would otherwise replace
        // the clipboard text. The variation field is left out above so that Ctrl+C there copies
        // its selected text.
        CopyShownTable();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the focused child did not use, so Ctrl+C also works with the focus on the tab
// bar, for example.
void TBearingsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyShownTable();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBearingsForm::showEvent(QShowEvent* event)
{
    // The distance unit may have changed while the window was closed.
    Refresh();
    QWidget::showEvent(event);
}

// Meant to be called once for a main window, since TrackerOf looks for a single tracker. The
// tracker belongs to `main` and the item to `menu`.
QAction* AttachBearingsWindow(TMainForm* main, QMenu* menu)
{
    auto* tracker = new BearingsTracker(main);
    QAction* item = menu->addAction(QStringLiteral("&Bearings and distances..."));
    item->setObjectName(QStringLiteral("ViewBearings"));
    QObject::connect(item, &QAction::triggered, tracker, [tracker] { Guarded([tracker] { tracker->Open(); }); });
    return item;
}

namespace {

// Searches direct children only, which is where the tracker's constructor puts it; null when no
// tracker was attached.
BearingsTracker* TrackerOf(const TMainForm* main)
{
    return dynamic_cast<BearingsTracker*>(
        main->findChild<QObject*>(QStringLiteral("BearingsTracker"), Qt::FindDirectChildrenOnly));
}

}  // namespace

TBearingsForm* BearingsWindow(const TMainForm* main)
{
    const BearingsTracker* tracker = TrackerOf(main);
    return tracker ? tracker->Form() : nullptr;
}

// Connects to the tracker, not the window, which may not exist yet. `changed` is not called with
// the present value at once, only at the next change; without a tracker nothing is connected.
void FollowVariation(TMainForm* main, QObject* context, std::function<void(std::optional<double>)> changed)
{
    if (BearingsTracker* tracker = TrackerOf(main))
        QObject::connect(tracker, &BearingsTracker::VariationChanged, context, std::move(changed));
}

}  // namespace ui

#include "bearingsform.moc"
