// Program-wide state: one instance, set up at start-up before any window
// exists, reachable from every part of the program. Nothing of it is saved
// between runs.
#pragma once

#include "course/course.h"
#include "geo/real48.h"

#include <QString>
#include <QStringList>

namespace state {

struct ProgramState {
    QString ProgramDir;      // working directory at start-up; "Setup.dat" lives here
    int PositionFormat = 0;  // 0 "DD.MM,MMM", 1 "DD.MM.SS,S"
    int DistanceUnit = 0;    // 0 meters, 1 nautical miles

    QStringList CoursePaths;    // line i: course file of item i of the course choice
    course::CourseData Course;  // CourseHeader and CoursePoints of the loaded course
    QStringList UndoSnapshot;   // inputs and grid of the last calculation

    geo::Real48 RefLatitude;  // signed degrees, or a failure code 181..186
    geo::Real48 RefLongitude;
    geo::Real48 SavedLatitude;  // copies taken with the undo snapshot
    geo::Real48 SavedLongitude;
    geo::Real48 CourseLengthNM;  // chosen course length in nautical miles

    int GridMouseX = 0;  // last mouse position over the installed-files grid
    int GridMouseY = 0;
};

ProgramState& State();

// Start-up state: ProgramDir := the current directory, both options 0, the
// lists empty, every number 0.
void InitProgramState();

}  // namespace state
