#pragma once

#include "kit/interface/View.h"

// The thin line in the main window's bottom margin, below the two buttons,
// that fills from left to right as POV-Ray renders. It is hidden while no
// render runs. It stands beside the window's background view, not in it,
// so the window's own view tree is as it always was.
class RDProgressLine : public BView {
public:
    // windowBounds: the bounds of the window the line goes into.
    explicit RDProgressLine(BRect windowBounds);

    // Shows the line filled to fraction (0 to 1) of the window's width.
    void ShowFraction(float fraction);
    void Clear();

    static constexpr float Thickness = 2;  // three pixels on screen
};
