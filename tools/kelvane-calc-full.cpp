// kelvane-calc-full: the calculator with the GPS reader and the printed
// sheets (calcfull.h), which kelvane-calc runs for them.
#include "calcfull.h"
#include "calcoptions.h"

int main(int argc, char** argv)
{
    int status = 0;
    {
        // The GUI application the sheets need is gone before standard
        // output is closed.
        calctool::CalcFull full;
        status = calctool::RunTool(argc, argv, &full, nullptr);
    }
    return calctool::FinishOutput(status);
}
