#include "ui/bearingsform.h"

#include "calc/undo.h"
#include "core/state.h"
#include "platform/messages.h"
#include "ui/mainform.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

// A read-only table of texts with its header row.
class TextTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    const geodesy::TextTable& Table() const { return table_; }
    void SetTable(geodesy::TextTable table)
    {
        beginResetModel();
        table_ = std::move(table);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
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

const char kNavigationMenu[] = "&Navigation";
const char kHelpMenu[] = "&Help";

// Focus leaving for another control, not the window losing the activation
// nor a menu taking the keyboard (as for the main window's fields).
bool LeavesForAnotherControl(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

QTableView* NewTable(QWidget* parent, QAbstractItemModel* model)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(24);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultSectionSize(130);
    return view;
}

// The main window's "&Navigation" menu, made in front of "&Help" when it is
// not there yet.
QMenu* NavigationMenu(TMainForm* main)
{
    QMenuBar* bar = main->menuBar();
    QAction* help = nullptr;
    for (QAction* action : bar->actions()) {
        if (!action->menu())
            continue;
        if (action->menu()->title() == QLatin1String(kNavigationMenu))
            return action->menu();
        if (action->menu()->title() == QLatin1String(kHelpMenu))
            help = action;
    }
    auto* menu = new QMenu(QString::fromLatin1(kNavigationMenu), bar);
    if (help)
        bar->insertMenu(help, menu);
    else
        bar->addMenu(menu);
    return menu;
}

bool SameRows(const calc::GridModel& a, const calc::GridModel& b)
{
    if (a.RowCount() != b.RowCount())
        return false;
    for (int r = 1; r < a.RowCount(); ++r)
        for (int c = 0; c < calc::GridModel::kColumns; ++c)
            if (a.Cell(c, r) != b.Cell(c, r))
                return false;
    return true;
}

// Follows the main window from its start: keeps the measurements of the
// last calculated result, so that the window shows them again after Undo
// (which brings that result back), and the window once it is open.
class BearingsTracker : public QObject {
public:
    explicit BearingsTracker(TMainForm* main) : QObject(main), main_(main)
    {
        setObjectName(QStringLiteral("BearingsTracker"));
        connect(main, &TMainForm::ResultCalculated, this,
                [this](const calc::CalcInput& input, const calc::GridModel& grid, const QStringList& replaced) {
                    Guarded([&] { Calculated(input, grid, replaced); });
                });
        connect(main, &TMainForm::ResultShown, this, [this] { Guarded([this] { Shown(); }); });
        connect(main, &TMainForm::ResultCleared, this, [this] { Cleared(); });
    }

    void Open()
    {
        if (!form_) {
            form_ = new TBearingsForm(main_);
            form_->ShowBearings(shown_ ? std::optional(last_->bearings) : std::nullopt);
        }
        form_->show();
        form_->raise();
        form_->activateWindow();
    }

    TBearingsForm* Form() const { return form_; }

private:
    void Calculated(const calc::CalcInput& input, const calc::GridModel& grid, const QStringList& replaced)
    {
        const geodesy::ShownResult now = geodesy::ResultFromGrid(grid, input.reference, input.format);
        // Moves only from a result of the same course that Undo would have
        // brought back; the options have not changed since it was taken.
        std::optional<geodesy::ShownResult> before;
        if (!replaced.isEmpty()) {
            const calc::InputTexts old = calc::SnapshotInputs(replaced);
            if (old.course == main_->CourseEdit->currentText())
                before = geodesy::ResultFromGrid(calc::SnapshotGrid(replaced), old.reference, input.format);
        }
        const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(input);
        last_ = Record{grid, geodesy::MeasureResult(now, before ? &*before : nullptr, &polars)};
    }

    void Shown()
    {
        const calc::GridModel grid = main_->GridContents();
        if (!last_ || !SameRows(grid, last_->grid)) {
            // A result this window did not see calculated: bearings and legs
            // from the grid alone.
            const geodesy::ShownResult now =
                geodesy::ResultFromGrid(grid, main_->ReferenceEdit->currentText(), core::State().PositionFormat);
            last_ = Record{grid, geodesy::MeasureResult(now, nullptr, nullptr)};
        }
        shown_ = true;
        if (form_)
            form_->ShowBearings(last_->bearings);
    }

    void Cleared()
    {
        shown_ = false;
        if (form_)
            form_->ShowBearings(std::nullopt);
    }

    struct Record {
        calc::GridModel grid;
        geodesy::Bearings bearings;
    };
    TMainForm* main_;
    TBearingsForm* form_ = nullptr;
    std::optional<Record> last_;
    bool shown_ = false;
};

}  // namespace

TBearingsForm::TBearingsForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BearingsForm"));
    setWindowTitle(QStringLiteral("Bearings and distances"));
    setFont(TMainForm::WindowFont());

    VariationLabel = new QLabel(QStringLiteral("Magnetic variation:"), this);
    VariationEdit = new QLineEdit(this);
    VariationEdit->setMaxLength(10);
    VariationEdit->setFixedWidth(90);
    VariationEdit->setValidator(new UpperCaseValidator(VariationEdit));
    VariationEdit->setToolTip(QStringLiteral("Degrees with E or W, for example 3.5 W; empty for true bearings only"));
    VariationLabel->setBuddy(VariationEdit);

    Tables = new QTabWidget(this);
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
    resize(660, 420);

    connect(VariationEdit, &QLineEdit::textChanged, this, [this] { Guarded([this] { VariationEditChange(); }); });
    VariationEdit->installEventFilter(this);
    for (QTableView* view : {FromReferenceGrid, LegsGrid, MovesGrid})
        view->installEventFilter(this);
}

void TBearingsForm::ShowBearings(const std::optional<geodesy::Bearings>& bearings)
{
    bearings_ = bearings;
    Refresh();
}

void TBearingsForm::Refresh()
{
    if (!bearings_) {
        for (TextTableModel* model : models_)
            model->SetTable({});
        DifferenceLabel->clear();
        return;
    }
    const int unit = core::State().DistanceUnit;
    const std::optional<double> variation = Variation();
    models_[0]->SetTable(geodesy::FromReferenceTable(*bearings_, unit, variation, true));
    models_[1]->SetTable(geodesy::LegsTable(*bearings_, unit, variation));
    models_[2]->SetTable(geodesy::MovesTable(*bearings_, unit, variation));
    DifferenceLabel->setText(geodesy::DifferenceLine(*bearings_));
}

std::optional<double> TBearingsForm::Variation() const
{
    double east = 0;
    if (VariationEdit->text().isEmpty() || geodesy::ParseVariation(VariationEdit->text(), east) != geodesy::VariationRead::Ok)
        return std::nullopt;
    return east;
}

void TBearingsForm::VariationEditChange()
{
    SetFieldValidity(VariationEdit, geodesy::VariationTyping(VariationEdit->text()));
    Refresh();
}

void TBearingsForm::VariationEditExit()
{
    // As the wind field: a text that cannot be read gets the message, then
    // red; one out of range red, then the message.
    const calc::LeaveCheck check = geodesy::VariationLeave(VariationEdit->text());
    if (check.messageFirst)
        plat::Messages().ShowError(check.message);
    SetFieldValidity(VariationEdit, check.colour);
    if (!check.messageFirst && !check.message.isEmpty())
        plat::Messages().ShowError(check.message);
}

QString TBearingsForm::ShownTableText() const
{
    const int tab = std::clamp(Tables->currentIndex(), 0, 2);
    return geodesy::TabSeparated(models_[tab]->Table());
}

void TBearingsForm::CopyShownTable()
{
    QGuiApplication::clipboard()->setText(ShownTableText());
}

bool TBearingsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VariationEdit && LeavesForAnotherControl(event))
        Guarded([this] { VariationEditExit(); });
    // The tables copy the whole shown table, not the current cell.
    if (watched != VariationEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyShownTable();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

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

QAction* AttachBearingsWindow(TMainForm* main)
{
    auto* tracker = new BearingsTracker(main);
    QAction* item = NavigationMenu(main)->addAction(QStringLiteral("&Bearings and distances..."));
    item->setObjectName(QStringLiteral("ViewBearings"));
    QObject::connect(item, &QAction::triggered, tracker, [tracker] { Guarded([tracker] { tracker->Open(); }); });
    return item;
}

TBearingsForm* BearingsWindow(const TMainForm* main)
{
    const auto* tracker =
        dynamic_cast<BearingsTracker*>(main->findChild<QObject*>(QStringLiteral("BearingsTracker"), Qt::FindDirectChildrenOnly));
    return tracker ? tracker->Form() : nullptr;
}

}  // namespace ui
