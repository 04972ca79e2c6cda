#pragma once

#include "image/OutputFormat.h"

#include "kit/support/SupportDefs.h"

#include <string>

// Where POV-Ray 3.7 puts the image it renders, as measured: in the output
// folder, named after the scene with its last extension replaced by the
// image type's ("glass.pov" gives "glass.png", "a.b.pov" "a.b.png").
//
// In an animation every frame has its own file, the frame's number added
// to the name, padded with zeros to as many digits as the last frame has
// (+KFI1 +KFF10: "anim01.png" to "anim10.png"). POV-Ray renders one frame
// and adds no number when both frames are 0 or both are 1; from frame 2 on,
// also a single frame is numbered.

// The extension, without its dot: "png", "jpg", "tga", "ppm", "exr",
// "hdr", "bmp".
const char* ImageExtension(OutputFormat type);

// The scene's name without its last extension: the stem of its files.
std::string SceneStem(const std::string& sceneLeaf);

// The still image's name.
std::string StillImageLeaf(const std::string& sceneLeaf, OutputFormat type);
// The name of one frame of the animation from firstFrame to lastFrame
// (0 <= firstFrame <= lastFrame).
std::string FrameImageLeaf(const std::string& sceneLeaf, OutputFormat type, int32 firstFrame, int32 lastFrame,
    int32 frame);
