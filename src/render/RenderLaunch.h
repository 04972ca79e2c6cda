#pragma once

#include "image/OutputFormat.h"
#include "image/RowBand.h"
#include "render/LaunchPlan.h"

#include "kit/support/SupportDefs.h"

#include <optional>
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
    // The paths the arguments name, and where in them the scene, the
    // library folder and the output folder stand (-1: not passed).
    std::string scene;
    std::string libraryFolder;
    std::string outputFolder;
    int32 inputArgument = -1;
    int32 libraryArgument = -1;
    int32 outputFolderArgument = -1;
    // The user's names (and an INI's) that POV-Ray would garble.
    std::vector<GarbledName> garbled;
    // The scene POV-Ray renders: the chosen one, or the one an INI scene
    // names.
    std::string renderedScene;
    // The scene's folder, where POV-Ray writes the image, its stream
    // files and its render state; empty when unknown.
    std::string sceneFolder;
    // This run's own fatal-error file, and the render state POV-Ray
    // keeps for the scene while it renders each frame.
    std::string fatalFile;
    std::string givenFatalLeaf;  // the name the run's is made from
    std::string fatalLeaf;
    std::vector<std::string> stateFiles;
    // The folder POV-Ray writes into: the chosen output folder, the one the
    // user's options name, or the scene's; what it is called in a sentence
    // to the user.
    std::string writeFolder;
    const char* writeFolderName = "The scene's folder";
    // The image of the still, or of the animation's last frame; empty when
    // the options ask for none.
    std::string imageFile;
    // The image's name as the options give it ("named.png"), empty when it
    // is named after the scene.
    std::string outputName;
    bool display = false;

    // What the render is, for an engine that splits it: the image's type
    // and size, an animation's frames rendered of its whole range (+KFI,
    // +KFF; unset: the frames rendered are the range) and how far apart
    // they go (+STP), the rows of a still that are rendered (+SR, +ER;
    // none: all), and the threads each POV-Ray renders with (0: all cores),
    // all as the window, the panel and the user's options say together.
    OutputFormat type = OutputFormat::Png;
    bool animation = false;
    int32 firstFrame = 0;
    int32 lastFrame = 0;
    std::optional<int32> initialFrame;
    std::optional<int32> finalFrame;
    int32 frameStep = 1;
    int32 width = 0;
    int32 height = 0;
    std::optional<RowBand> rows;
    bool antiAliased = false;
    int32 threads = 0;

    // The links through which the arguments name folders POV-Ray cannot
    // read by their own paths, which live as long as the run; null where
    // none may be made (PovRayLinks.h).
    const PovRayLinks* links = nullptr;
};
