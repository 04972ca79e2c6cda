#pragma once

#include "image/OutputFormat.h"
#include "povray/PovRayArea.h"
#include "povray/PovRayFrames.h"
#include "povray/PovRayIni.h"
#include "povray/PovRaySettings.h"
#include "povray/PovRayWords.h"

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>
#include <vector>

// What the runner hands over for one render: its own command line as it
// stands, the user's words of options, and the scene.
struct LaunchChoices {
    // The places of the runner's twelve arguments.
    enum Entry {
        PovRayEntry = 0,
        InputEntry = 1,
        WidthEntry = 2,
        HeightEntry = 3,
        QualityEntry = 4,
        AntiAliasEntry = 5,
        PauseEntry = 6,
        DisplayEntry = 7,
        BufferEntry = 8,
        FatalStreamEntry = 9,
        LibraryEntry = 10,
        OutputFormatEntry = 11,
        FurtherEntries = 12,
    };

    // The program, the twelve and the further options the panel set, as
    // POV-Ray's option text; fatal-error file and all.
    std::vector<std::string> arguments;
    // The twelve as a first start has them, before the user chose anything.
    std::vector<std::string> defaults;
    // Where among the arguments the panel's output folder stands, -1 when
    // it is not passed; and that folder.
    int32 outputFolderArgument = -1;
    std::string outputFolder;
    // The user's words, each one option.
    std::vector<PovRayWord> words;
    // The scene chosen, an absolute path, and its folder, where POV-Ray runs
    // (empty when it has none).
    std::string scene;
    std::string folder;
    // When the scene is an INI file (named .ini), the file as read.
    std::optional<PovRayIni> ini;
    // What POV-Ray starts from before its command line (PovRayStartingIni).
    PovRaySettings starting;
    bool onCluster = false;
};

// A file name of the user's, or of the INI's, that POV-Ray 3.7 would garble
// (PovRayOption::Garbled), to be given to it another way: the way from the
// folder it runs in, or a link.
struct GarbledName {
    int32 argument = -1;   // where it stands among the plan's arguments
    PovRayOption option;   // the option, with the name as meant
    std::string path;      // the name as an absolute path
    std::string typed;     // the option as the user gave it, to name it
};

// How the folder the image goes into is named to the user.
enum class ImageFolderKind : uint8 {
    SceneFolder,   // the folder POV-Ray runs in: the scene's
    ChosenFolder,  // the panel's output folder
    NamedFolder,   // one the user's options or the INI name
};

// What the render will be and where it goes, worked out from the window's
// choices, the panel's, the user's words and an INI scene together, as
// POV-Ray 3.7 reads them all: the last word on anything wins.
struct LaunchPlan {
    // POV-Ray's command line, the program first, and the folder it runs in.
    std::vector<std::string> arguments;
    std::string folder;
    // Where among the arguments the paths stand that POV-Ray may need
    // another way to (PovRayReach): the scene (-1 for an INI scene, which
    // is named by its bare name), the library folder and the panel's output
    // folder; -1 when not passed.
    int32 inputArgument = -1;
    int32 libraryArgument = -1;
    int32 outputFolderArgument = -1;
    std::vector<GarbledName> garbled;

    // Everything set, in order: POV-Ray's starting INI, the INI scene, the
    // runner's arguments, the user's words.
    PovRaySettings settings;
    PovRayFrames frames;
    int32 width = 0;
    int32 height = 0;
    PovRayArea area;
    OutputFormat type = OutputFormat::Png;
    bool display = false;
    // The scene POV-Ray renders: the chosen one, or the one the INI names.
    std::string renderedScene;

    // The image of the still, or of the animation's last frame, an absolute
    // path; empty when the run writes none.
    std::string imageFile;
    // The folder POV-Ray writes the image, its render state and its stream
    // files into, the fatal-error file among them; absolute, without a
    // slash at its end.
    std::string imageFolder;
    ImageFolderKind imageFolderKind = ImageFolderKind::SceneFolder;
    // The render state POV-Ray keeps while it renders each frame.
    std::vector<std::string> stateFiles;
    // The name the options give the image, the last part of the output file
    // ("named.png"); empty when the image is named after the scene.
    std::string outputName;

    // Why the render cannot start at all, in a sentence naming the option as
    // the user typed it; empty when it can.
    std::string refusal;
    // Why it cannot be rendered on a cluster, likewise.
    std::string clusterRefusal;

    // The image of a frame, absolute; empty when none is written.
    std::string ImageOf(int32 frame) const;
};

LaunchPlan PlanLaunch(const LaunchChoices& choices);

// Whether the file is one POV-Ray is to read as an INI file rather than a
// scene: named .ini, in any case.
bool IsIniScene(const std::string& path);
