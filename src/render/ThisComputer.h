#pragma once

#include "render/RenderEngine.h"

class FramePoolPlan;

// Renders on this computer, the runner's own engine. A still, and an
// animation the pool cannot split (POV-Ray's display on, frames or INI
// files of the user's own, one frame), is one POV-Ray, as POV-Ray runs when
// started by hand: in the scene's folder, where the image and the fatal-
// error file land and scene-relative files and a povray.ini beside the
// scene are found. Any other animation is a pool of POV-Rays over its
// frames (FramePool), ended as one render: one end, POV-Ray's words of the
// first frame that failed.
//
// Every run removes what it made beside the scene once POV-Ray has gone:
// its fatal-error files, and the render state POV-Ray keeps for a continue
// the program never asks for.
class ThisComputer : public RenderEngine {
public:
    bool RunsHere() const override { return true; }
    // The machine's processors.
    int32 MostThreads() const override;
    RenderEnd Render(const RenderLaunch& launch, EngineRun& run) override;

private:
    static RenderEnd RenderAlone(const RenderLaunch& launch, EngineRun& run);
    static RenderEnd RenderInPool(const FramePoolPlan& plan, const RenderLaunch& launch, EngineRun& run);
    static void Explain(const RenderLaunch& launch, RenderEnd& end);
};
