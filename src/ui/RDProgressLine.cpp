/*
 * Draws progress as a plain colored view whose width is the fraction done, hidden when there is
 * nothing to show.
 */
#include "ui/RDProgressLine.h"

#include "kit/interface/Window.h"

#include <algorithm>

RDProgressLine::RDProgressLine(BRect windowBounds)
    : BView(BRect(0, windowBounds.bottom - Thickness, 0, windowBounds.bottom), "render progress",
          B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, 0)
{
    SetViewColor(51, 102, 204);
    Hide();
}

void RDProgressLine::ShowFraction(float fraction)
{
    // From the window's width now: the user may have resized it meanwhile.
    float width = Window() ? Window()->Bounds().Width() : Frame().Width();
    ResizeTo(width * std::clamp(fraction, 0.0f, 1.0f), Thickness);
    // Hide calls on a BView add up, so both methods test IsHidden first to keep one Show enough.
    if (IsHidden())
        Show();
}

void RDProgressLine::Clear()
{
    ResizeTo(0, Thickness);
    if (!IsHidden())
        Hide();
}
