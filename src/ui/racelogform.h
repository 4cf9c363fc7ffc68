// The race log in the main window: every result shown after Calculate or
// Undo is handed to a recorder (racelog/recorder.h) writing the program
// directory's log on a thread of its own, and the File menu's "Race &log..."
// opens a window on the log.
//
// The recorder starts with the first result, so that starting the program
// costs nothing. A record that cannot be written, and what the opening of
// the log found (a damaged log moved aside, a newer log only read), are
// each told once per run in an information box, shown from the event loop
// after the grid: the calculation never waits for the log.
//
// The window (non-modal) lists the records newest first, grouped by local
// day (time, course, wind, reference, length); the chosen record's grid
// shows beside the list. "Use this set-up" puts the record's inputs into
// the main window as opening a set-up file does (SetupFiles::Apply); a
// course no longer installed, or whose file holds other lines now, is said
// so and its stored lines are offered for calculating from the log alone.
// The chosen day exports as CSV (Log::DayCsv) or as PDF, one printed sheet
// per record; records before a chosen day are deleted after a question.
#pragma once

#include "racelog/log.h"

#include <QDate>
#include <QObject>
#include <QWidget>

#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace racelog {
class Recorder;
}

namespace ui {

class TMainForm;

class TRaceLogForm : public QWidget {
    Q_OBJECT

public:
    TRaceLogForm(TMainForm* form, const QString& logPath);

    QTreeWidget* Records = nullptr;  // days, each with its records
    QTableWidget* Grid = nullptr;    // the chosen record's grid
    QPushButton* UseSetup = nullptr;
    QPushButton* ExportCsv = nullptr;
    QPushButton* ExportPdf = nullptr;
    QDateEdit* DeleteBefore = nullptr;
    QPushButton* Delete = nullptr;

    // Reads the list again, keeping the chosen record when it is still there.
    void Reload();
    // The chosen record, and the local day of the chosen line (a day or a record).
    const std::optional<racelog::Record>& Chosen() const { return chosen_; }
    std::optional<QDate> ChosenDay() const;
    // Chooses the record of `id` in the list; false when it is not listed.
    bool Choose(qint64 id);

    void UseSetupClick();
    void ExportCsvClick();
    void ExportPdfClick();
    void DeleteClick();
    // The writing behind the exports, once the file is chosen. Throw
    // plat::Error naming the file.
    void ExportCsvTo(const QString& path, QDate day) const;
    void ExportPdfTo(const QString& path, QDate day) const;

private:
    void ShowChosen(QTreeWidgetItem* item);
    void UpdateButtons();

    TMainForm* form_;
    QString path_;
    QLabel* status_ = nullptr;
    std::optional<racelog::Record> chosen_;
};

class RaceLog : public QObject {
    Q_OBJECT

public:
    // Adds "Race &log..." to `menu` before `before` (at the end when null)
    // and records every shown result of `form`.
    RaceLog(TMainForm* form, QMenu* menu, QAction* before);

    QAction* OpenLog = nullptr;
    void OpenLogClick();

    // The window, made at its first opening; null before.
    TRaceLogForm* Window() const { return window_; }
    // The recorder, made at the first result; null before.
    racelog::Recorder* Recorder() const { return recorder_; }
    QString LogPath() const;

    static RaceLog* Of(const TMainForm* form);

private:
    void Record(const calc::ShownResult& shown);

    TMainForm* form_;
    racelog::Recorder* recorder_ = nullptr;
    TRaceLogForm* window_ = nullptr;
};

}  // namespace ui
