// Test helper: adds COUNT records to the race log at PATH, one transaction
// each, and prints each record's id on its own line once it is committed.
// The records of TAG have the course name TAG and wind i % 360.
//   racelog_writer PATH COUNT TAG
#include "racelog/log.h"
#include "racelog/racelogtest.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: racelog_writer PATH COUNT TAG\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    const QString tag = QString::fromLocal8Bit(argv[3]);
    try {
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadWrite);
        for (int i = 0; i < count; ++i) {
            const qint64 id =
                log.Add(racelog::MakeRecord(racelogtest::Result(8, i % 360, calc::ShownResult::Origin::Calculate, tag),
                                            QDateTime::currentMSecsSinceEpoch()));
            std::printf("%lld\n", static_cast<long long>(id));
            std::fflush(stdout);
        }
    } catch (const racelog::LogError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
