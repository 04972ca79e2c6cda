#pragma once

#include "povray/PovRaySettings.h"

// The frames POV-Ray 3.7 renders for a run of options, worked out as it
// does. Without frames, or with frames 0 to 0 or 1 to 1, it renders a still:
// one image, named without a number. Anything else is an animation, also a
// single frame 2 to 2 (whose image is numbered), and +KFF4 alone (frames 1
// to 4). Its frames run from the subset's start to its end, a frame step
// apart; the images are numbered with as many digits as the final frame
// has, which with Cyclic_Animation is one past the last.
struct PovRayFrames {
    bool animation = false;
    // The animation's range, and the part of it rendered: frames first,
    // first + step, ... up to last.
    int32 initialFrame = 1;
    int32 finalFrame = 1;
    int32 first = 1;
    int32 last = 1;
    int32 step = 1;
    // The digits of every frame's number in an image's name.
    int32 digits = 0;

    // How many images the run writes: 1 for a still.
    int32 Count() const;
    // The frame rendered at that place (from 0) of the run.
    int32 Frame(int32 index) const { return first + index * step; }
};

PovRayFrames FramesOf(const PovRaySettings& settings);
