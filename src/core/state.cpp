/*
 * Keeps one shared program state, built on first use, resettable in place.
 */
#include "core/state.h"

#include <QDir>

namespace core {

ProgramState& State()
{
    static ProgramState state;
    return state;
}

void InitProgramState()
{
    ProgramState& s = State();
    s = ProgramState{};
    // Read after the reset, which would otherwise overwrite it.
    s.ProgramDir = QDir::currentPath();
}

}  // namespace core
