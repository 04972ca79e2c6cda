#pragma once

#include "image/OutputFormat.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

class PovRayLinks;

// One render as the runner hands it to an engine: POV-Ray's command line as
// a render on this computer runs it, and what the engine needs to know of
// it. Copied out of the runner's entries when its summoner gets going, and
// kept by that run to its end.
struct RenderLaunch {
    std::vector<std::string> arguments;
    std::string folder;  // where POV-Ray runs, empty when unknown
    std::string refused;  // a path POV-Ray cannot be given, if any
    // The paths the arguments name, and where in them the library
    // folder and the output folder stand (-1: not passed).
    std::string scene;
    std::string libraryFolder;
    std::string outputFolder;
    int32 outputFolderArgument = -1;
    // The scene's folder, where POV-Ray writes the image, its stream
    // files and its render state; empty when unknown.
    std::string sceneFolder;
    // This run's own fatal-error file, and the render state POV-Ray
    // keeps for the scene while it renders.
    std::string fatalFile;
    std::string givenFatalLeaf;  // the name the run's is made from
    std::string stateFile;
    // The folder POV-Ray writes into: the chosen output folder, or the
    // scene's; what it is called in a sentence to the user.
    std::string writeFolder;
    const char* writeFolderName = "The scene's folder";
    // The image of the still, or of the animation's last frame.
    std::string imageFile;
    bool display = false;

    // What the render is, for an engine that splits it: the image's type
    // and size, an animation's frames, and the Threads choice (0: all
    // cores).
    OutputFormat type = OutputFormat::Png;
    bool animation = false;
    int32 firstFrame = 0;
    int32 lastFrame = 0;
    int32 width = 0;
    int32 height = 0;
    bool antiAliased = false;
    int32 threads = 0;

    // The links through which the arguments name folders POV-Ray cannot
    // read by their own paths, which live as long as the run; null where
    // none may be made (PovRayLinks.h).
    const PovRayLinks* links = nullptr;
};
