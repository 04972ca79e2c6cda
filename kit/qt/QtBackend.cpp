/*
 * Gives the display engine's installer a function that makes a QtDisplay.
 */
#include "kit/qt/QtBackend.h"

#include "kit/qt/QtDisplay.h"

namespace kit::qt {

namespace {

std::unique_ptr<DisplayEngine> MakeQtDisplay()
{
    return std::make_unique<QtDisplay>();
}

}

void InstallDisplay()
{
    InstallDisplayEngine(MakeQtDisplay);
}

}
