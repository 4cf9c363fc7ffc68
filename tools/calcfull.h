// What only kelvane-calc-full has: the GPS reader and the printed sheets,
// with Qt Gui and the GPS links linked in.
#pragma once

#include "calcoptions.h"

#include "gps/fix.h"
#include "gps/source.h"

#include <QGuiApplication>

#include <optional>

namespace calctool {

class CalcFull : public FullParts {
public:
    std::optional<QString> ReadGpsInputs(const QCommandLineParser& parser, const OptionSet& o) override;
    int RunGpsOnly(const ToolInputs& in) override;
    std::optional<int> TakeGpsPosition(ToolInputs& in) override;
    void StartPdf(int argc, char** argv) override;
    QByteArray ResultSheetPdf(const exports::SheetInfo& info, const calc::GridModel& grid,
                              const course::CourseData& data) override;
    void WriteCribSheetPdf(const exports::SheetInfo& info, const exports::CribSheet& crib, QIODevice& out) override;

private:
    std::optional<gps::PositionTexts> ReadGpsFix(int format, QString& why);

    gps::SourceChoice gpsSource_;  // the default gpsd unless --gps names another
    int gpsTimeoutMs_ = 10000;
    int argc_ = 0;  // the application keeps a reference to it
    std::optional<QGuiApplication> gui_;
};

}  // namespace calctool
