// Writes the race log on a thread of its own, so that a slow, full, locked or
// read-only disk never holds up the caller: Record() copies the result
// (its texts are shared, so this is cheap) and returns at once; the writer
// thread adds it to the log in its own transaction.
//
// The log is opened at the first record. The first record of a run that
// cannot be written is reported once through failed(); later records are
// still tried, silently, and go in again once the disk has room.
// Notices of the opening (a damaged log moved aside) come through notice().
#pragma once

#include "calc/shownresult.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

namespace racelog {

class RecorderWorker;

class Recorder : public QObject {
    Q_OBJECT
public:
    // The log at `path` (LogFilePath of the program directory).
    explicit Recorder(const QString& path, QObject* parent = nullptr);
    // Writes the records handed over so far, then ends the writer thread;
    // after a failed write the records still waiting are dropped, so that
    // quitting does not wait for a locked log once per record.
    ~Recorder() override;

    const QString& Path() const { return path_; }

public slots:
    // Hands a shown result over to the writer thread without waiting. A
    // result that is not shown (the grid was cleared) is not recorded.
    void Record(const calc::ShownResult& result);

signals:
    // A record was committed; its id in the log.
    void written(qint64 id);
    // The first record of this run that could not be written: the message
    // names the log and the reason.
    void failed(const QString& message);
    // The log was found damaged and moved aside, or is of a newer version.
    void notice(const QString& message);

private:
    QString path_;
    QThread thread_;
    RecorderWorker* worker_;
    std::atomic<bool> closing_{false};
};

}  // namespace racelog
