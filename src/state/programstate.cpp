/*
 * Holds the one program-wide state, created by the first State call and reset by InitProgramState.
 */
#include "state/programstate.h"

#include <QDir>

namespace state {

ProgramState& State()
{
    static ProgramState state;
    return state;
}

void InitProgramState()
{
    ProgramState& s = State();
    s = ProgramState{};
    s.ProgramDir = QDir::currentPath();
}

}  // namespace state
