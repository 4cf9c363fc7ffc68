#include "racelog/recorder.h"

#include "racelog/log.h"

#include <QDateTime>
#include <QMetaObject>

namespace racelog {

// Lives on the writer thread and owns the log's connection there.
class RecorderWorker : public QObject {
public:
    RecorderWorker(Recorder* recorder, const QString& path, const std::atomic<bool>& closing)
        : recorder_(recorder), path_(path), closing_(closing)
    {
    }

    void Write(const Record& record)
    {
        if (closing_ && failing_)
            return;
        try {
            if (!log_.IsOpen()) {
                log_.Open(path_, Log::Access::ReadWrite);
                // A newer version's log stays as it is: that is the one message.
                if (log_.IsReadOnly())
                    Report(log_.Notice());
                else if (!log_.Notice().isEmpty())
                    Post(&Recorder::notice, log_.Notice());
            }
            if (log_.IsReadOnly()) {
                failing_ = true;
                return;
            }
            const qint64 id = log_.Add(record);
            failing_ = false;
            QMetaObject::invokeMethod(
                recorder_, [r = recorder_, id] { emit r->written(id); }, Qt::QueuedConnection);
        } catch (const LogError& e) {
            failing_ = true;
            // Opened again at the next record: the disk may have room by then.
            log_.Close();
            Report(QStringLiteral("The race log could not be written: %1. The calculations go on; "
                                  "this is said once.")
                       .arg(e.text()));
        }
    }

    void Finish() { log_.Close(); }

private:
    void Report(const QString& message)
    {
        if (reported_)
            return;
        reported_ = true;
        Post(&Recorder::failed, message);
    }

    // Emits a signal of the recorder on the recorder's own thread.
    void Post(void (Recorder::*signal)(const QString&), const QString& message)
    {
        QMetaObject::invokeMethod(
            recorder_, [r = recorder_, signal, message] { emit(r->*signal)(message); }, Qt::QueuedConnection);
    }

    Recorder* recorder_;
    QString path_;
    const std::atomic<bool>& closing_;
    Log log_;
    bool failing_ = false;
    bool reported_ = false;
};

Recorder::Recorder(const QString& path, QObject* parent)
    : QObject(parent), path_(path), worker_(new RecorderWorker(this, path, closing_))
{
    thread_.setObjectName(QStringLiteral("race log"));
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
}

Recorder::~Recorder()
{
    closing_ = true;
    // Queued behind every record handed over, so those are written first.
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_] {
            w->Finish();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
}

void Recorder::Record(const calc::ShownResult& result)
{
    if (!result.IsShown())
        return;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, record = MakeRecord(result, QDateTime::currentMSecsSinceEpoch())] { w->Write(record); },
        Qt::QueuedConnection);
}

}  // namespace racelog
