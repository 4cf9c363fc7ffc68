/*
 * Gives Qt controls the colours, texts and signals the program relies on. A field's validity lives
 * in its palette's Base colour alone: SetFieldValidity() writes it and HasNormalColour() reads it
 * back. The choice box helpers change items or text with the combo's signals blocked, so that
 * filling a list sets off no change check. The grid helpers count the table's header as row 0 and
 * shift the other rows by one. The style and icon functions act on the whole application and put
 * off the loading of image files.
 */
#include "ui/widgets.h"

#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyle>

namespace ui {

namespace {

// An icon that is loaded at its first use.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> load) : load_(std::move(load)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredIconEngine(load_); }
    QString key() const override { return QStringLiteral("KelvaneDeferredIcon"); }

private:
    // The loader doubles as the mark that nothing is loaded yet. It is dropped after its first
    // run, so a null icon it returned is kept too and not asked for again.
    const QIcon& Icon()
    {
        if (load_) {
            icon_ = load_();
            load_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> load_;
    QIcon icon_;
};

class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        // Only the plain request is put off: the later load passes no option, and a style option
        // need not live beyond this call.
        if (icon != SP_ToolBarHorizontalExtensionButton || option)
            return QProxyStyle::standardIcon(icon, option, widget);
        // Loading the style's icon files takes longer than the rest of the
        // menu bar; the icon is drawn only when the menus do not fit.
        const QPointer<QStyle> base(baseStyle());
        // The icon may outlive the style; the guarded pointer is then null and an empty icon is
        // used instead of a deleted style.
        return QIcon(new DeferredIconEngine([base, icon] { return base ? base->standardIcon(icon) : QIcon(); }));
    }
};

}  // namespace

void UseProgramStyle()
{
    // With the base given by name the proxy makes a style object of its own, and does not rest on
    // the current one, which setStyle() replaces.
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}

void UseProgramIcon()
{
    // Files added with their size are read only when a window system asks
    // for that size. Two sizes cover title bars, task bars and switchers;
    // each is sent to the window system with every window.
    QIcon icon;
    for (int size : {48, 128})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

void UseToolWindowLook(QWidget* window)
{
    window->setFont(QApplication::font());
}

QColor NormalFieldColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

void SetFieldColour(QWidget* field, const QColor& colour)
{
    QPalette palette = field->palette();
    // Without a colour group this sets Base for active, inactive and disabled alike, so the flag
    // stays visible in a window that loses the focus.
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(palette);
}

void SetFieldValidity(QWidget* field, calc::Validity validity)
{
    switch (validity) {
    case calc::Validity::Normal:
        SetFieldColour(field, NormalFieldColour());
        break;
    case calc::Validity::Silver:
        SetFieldColour(field, kSilver);
        break;
    case calc::Validity::Red:
        SetFieldColour(field, kRed);
        break;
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
    // The editable text is given its own edit: setEditable() would also make
    // the drop-down list's window at once and a completer over the items,
    // which is thrown away below; the list's window is made at its first
    // opening instead.
    auto* edit = new QLineEdit(combo);
    // A completer of its own keeps setLineEdit() from making one; the choice
    // boxes of one window share it.
    const QString stand_in = QStringLiteral("NoCompletion");
    // Found by its object name among the parent's direct children: the first box makes the
    // completer, later ones take it. Without a parent each combo owns one.
    auto* completer = parent ? parent->findChild<QCompleter*>(stand_in, Qt::FindDirectChildrenOnly) : nullptr;
    if (!completer) {
        completer = new QCompleter(parent ? static_cast<QObject*>(parent) : combo);
        completer->setObjectName(stand_in);
    }
    edit->setCompleter(completer);
    combo->setLineEdit(edit);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Takes the completer off again. Qt deletes it here only when the line edit is its parent, so
    // the shared one lives on for the next box.
    combo->setCompleter(nullptr);
    combo->setDuplicatesEnabled(true);
    combo->setMaxVisibleItems(12);
    return combo;
}

void SetComboText(QComboBox* combo, const QString& text)
{
    // Blocks the combo's own signals only; the line edit inside still emits textChanged, so a
    // change check must be connected to the combo.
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
    // Read before clear(), which empties the edit. Adding to an empty list then selects its first
    // item, and deselecting that empties the edit again, so the text is put back last. With "7"
    // shown and new items "5" and "7", the edit passes through "5" and ends at "7", no item
    // selected.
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

QFrame* NewBevel(QWidget* parent, int x, int y, int w, int h, QFrame::Shadow shadow)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameStyle(QFrame::Panel | shadow);
    bevel->setLineWidth(1);
    bevel->setGeometry(x, y, w, h);
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bevel;
}

QLabel* NewLabel(QWidget* parent, int x, int y, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

void SetOkGlyph(QPushButton* button)
{
    if (button->icon().isNull())
        button->setIcon(button->style()->standardIcon(QStyle::SP_DialogOkButton));
}

int GridRowCount(const QTableWidget* grid)
{
    return grid->rowCount() + 1;
}

void SetGridRowCount(QTableWidget* grid, int rows)
{
    // The title row is not a table row: 4 rows leave 3 in the table; 0 or 1 leave none, and
    // GridRowCount() then gives 1.
    grid->setRowCount(std::max(rows - 1, 0));
}

QString GridCell(const QTableWidget* grid, int column, int row)
{
    const QTableWidgetItem* item = row == 0 ? grid->horizontalHeaderItem(column) : grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void SetGridCell(QTableWidget* grid, int column, int row, const QString& text)
{
    if (row == 0) {
        if (QTableWidgetItem* header = grid->horizontalHeaderItem(column))
            header->setText(text);
        else
            grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    if (QTableWidgetItem* item = grid->item(row - 1, column)) {
        item->setText(text);
        return;
    }
    // The table takes ownership of the item but adds no row for it, so SetGridRowCount() must have
    // made the row first.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(row - 1, column, item);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    const bool selected = hasSelectedText();
    const int cursor = cursorPosition();
    QLineEdit::focusInEvent(event);
    // Undoes only a selection the base class has just made; an earlier one stays. Selecting all
    // also moves the cursor: in "ABC" with the cursor at 1, Tab would leave it at 3.
    if (!selected && hasSelectedText()) {
        deselect();
        setCursorPosition(cursor);
    }
}

QValidator::State UpperCaseValidator::validate(QString& input, int&) const
{
    input = input.toUpper();
    return Acceptable;
}

namespace {

// Whether `widget` is `field` or lies inside it, its drop-down list included.
bool IsWithin(const QWidget* widget, const QObject* field)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == field)
            return true;
    return false;
}

}  // namespace

bool LeavesForAnotherControl(const QEvent* event, const QObject* field)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // Qt has already named the new focus widget when it sends FocusOut, so this sees where the
    // focus goes.
    if (field && IsWithin(QApplication::focusWidget(), field))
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

}  // namespace ui
