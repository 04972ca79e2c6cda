#include "povray/PovRayFrames.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A double as POV-Ray's conversion to a 32-bit frame gives it, kept within
// the range so that nothing here overflows.
int64 WholeFrame(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (!(value < INT_MAX))
        return INT_MAX;
    return static_cast<int64>(std::trunc(value));
}

// A subset's end: a frame, or between 0 and 1 (both left out) a fraction of
// the frames, counted from 0 whatever the initial frame.
int64 SubsetFrame(double value, int64 initial, int64 final)
{
    double part = std::max(value, 0.0);
    if (part == 0.0 || part >= 1.0)
        return WholeFrame(part);
    return WholeFrame(static_cast<double>(final - initial + 1) * part);
}

int32 Within(int64 value)
{
    return static_cast<int32>(std::clamp<int64>(value, INT_MIN, INT_MAX));
}

}

int32 PovRayFrames::Count() const
{
    if (!animation)
        return 1;
    return Within((static_cast<int64>(last) - first) / step + 1);
}

PovRayFrames FramesOf(const PovRaySettings& settings)
{
    PovRayFrames frames;
    // Which runs are stills is decided on the frames as given, unset being 0.
    int32 givenInitial = settings.initialFrame.value_or(0);
    int32 givenFinal = settings.finalFrame.value_or(0);
    if ((givenInitial == 0 && givenFinal == 0) || (givenInitial == 1 && givenFinal == 1))
        return frames;

    // The animation's own reading takes unset as 1.
    frames.animation = true;
    bool cyclic = settings.cyclicAnimation.value_or(false);
    int64 initial = std::max<int64>(settings.initialFrame.value_or(1), 0);
    int64 final = std::max<int64>(settings.finalFrame.value_or(1), initial);
    int64 step = std::max<int64>(settings.frameStep.value_or(1), 1);
    if (cyclic)
        ++final;

    int64 first = initial;
    if (settings.subsetStartFrame)
        first = std::max(SubsetFrame(*settings.subsetStartFrame, initial, final), initial);
    int64 last = cyclic ? final - 1 : final;
    if (settings.subsetEndFrame)
        last = std::max(SubsetFrame(*settings.subsetEndFrame, initial, final), first);

    frames.digits = 1;
    for (int64 rest = final; rest >= 10; rest /= 10)
        ++frames.digits;
    frames.initialFrame = Within(initial);
    frames.finalFrame = Within(final);
    frames.first = Within(first);
    frames.last = Within(std::max(last, first));
    frames.step = Within(step);
    return frames;
}
