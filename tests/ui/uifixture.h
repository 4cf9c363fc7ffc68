// Shared fixture of the window tests: a temporary program directory with
// "Setup.dat" and course files, the four windows, and messages recorded
// instead of shown. A recorded box "closing" runs the main window's
// activation, as a real box does.
#pragma once

#include "platform/convert.h"
#include "platform/messages.h"
#include "state/programstate.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace testing {

struct Message {
    QString kind;  // "error" or "info"
    QString text;
    friend bool operator==(const Message&, const Message&) = default;
};

class RecordingMessages : public plat::MessageSink {
public:
    void ShowError(const QString& text) override { Record({QStringLiteral("error"), text}); }
    void ShowInfo(const QString& text) override { Record({QStringLiteral("info"), text}); }
    QList<Message> messages;
    // Called while the "box" is open, before it closes (to look at the state then).
    std::function<void(const Message&)> whileOpen;

    QStringList Texts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts.append(m.text);
        return texts;
    }
    void Clear() { messages.clear(); }

private:
    void Record(const Message& message)
    {
        messages.append(message);
        if (whileOpen)
            whileOpen(message);
        ui::ModalClosed();
    }
};

// A small course: two buoys on a vertical line, 100 units apart, and one extra point.
inline QStringList SmallCourseLines(const QString& title = QStringLiteral("Test course"))
{
    return {title, "0",   "1",  "500", "250", "2000",   "20",  "20",  "250", "30",  "150",   "170", "100", "2", "1",
            "Top", "150", "50", "160", "45",  "Bottom", "150", "150", "160", "145", "Extra", "100", "100", "0", "0"};
}

// The edit of a line edit or of an editable combo box.
inline QLineEdit* EditOf(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(field);
}

// Replaces the field's text by typing, as a user would.
inline void Type(QWidget* field, const QString& text)
{
    QLineEdit* edit = EditOf(field);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Gives `field` the focus by Tab and moves it on to `next`, as leaving the
// field does.
inline void LeaveTo(QWidget* field, QWidget* next)
{
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    next->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!field->hasFocus());
}

// Chooses an item from a combo box's drop-down list with the mouse.
inline void Choose(QComboBox* combo, int index)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
}

class ProgramFixture {
public:
    ProgramFixture()
    {
        plat::SetDecimalSeparator(QLatin1Char('.'));
        previousDir_ = QDir::currentPath();
    }
    ~ProgramFixture()
    {
        Stop();
        QDir::setCurrent(previousDir_);
    }

    QString Dir() const { return dir_.path(); }
    QString PathOf(const QString& name) const { return QDir(dir_.path()).absoluteFilePath(name); }

    void WriteFile(const QString& name, const QStringList& lines, const QByteArray& eol = "\r\n") const
    {
        QFile file(PathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& line : lines)
            file.write(line.toUtf8() + eol);
    }
    QStringList ReadFile(const QString& name) const
    {
        QFile file(PathOf(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Writes course files and a "Setup.dat" listing them (name = first line).
    void Install(const QList<QPair<QString, QStringList>>& courses)
    {
        QStringList setup{QStringLiteral("[SetupFile. DO NOT EDIT]")};
        for (const auto& [file, lines] : courses) {
            WriteFile(file, lines);
            setup << lines.value(0) << PathOf(file);
        }
        WriteFile(QStringLiteral("Setup.dat"), setup);
    }

    // Start-up: program state with this directory as program directory, the
    // four windows, the first activation.
    void Start(bool show = false)
    {
        QDir::setCurrent(dir_.path());
        state::InitProgramState();
        plat::SetMessages(&messages);
        ui::SetEndProgramHook([this](int code) { endedWith = code; });
        ui::CreateForms();
        form = ui::MainForm;
        if (show) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
        }
        form->FormActivate();
    }

    // Installs `courses`, starts with the window shown and waits until it
    // holds the activation.
    void StartShown(const QList<QPair<QString, QStringList>>& courses)
    {
        Install(courses);
        Start(true);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void Stop()
    {
        if (!form)
            return;
        ui::DestroyForms();
        form = nullptr;
        plat::SetMessages(nullptr);
        ui::SetEndProgramHook({});
    }

    RecordingMessages messages;
    ui::TMainForm* form = nullptr;
    int endedWith = -1;

private:
    QTemporaryDir dir_;
    QString previousDir_;
};

}  // namespace testing
