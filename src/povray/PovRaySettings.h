#pragma once

#include "povray/PovRayOption.h"

#include <optional>
#include <string>
#include <vector>

// What a run of options sets of what POV-Ray 3.7 renders and where it
// writes, each as the last option that set it left it: a later option wins,
// as in POV-Ray. Unset is POV-Ray's own default (see PovRayFrames and
// PovRayImageName for what it makes of them).
struct PovRaySettings {
    std::optional<std::string> inputFile;
    // The image's name, or its folder when it ends in "/"; empty for the
    // scene's name beside the scene.
    std::optional<std::string> outputFile;
    std::optional<bool> outputToFile;
    std::optional<char> fileType;  // N, C, T, P, J, B, E or H
    std::optional<int32> bitsPerColor;
    std::optional<bool> grayscale;
    std::optional<int32> width;
    std::optional<int32> height;
    std::optional<int32> initialFrame;
    std::optional<int32> finalFrame;
    std::optional<int32> frameStep;
    std::optional<double> initialClock;
    std::optional<double> finalClock;
    std::optional<double> clock;
    std::optional<bool> cyclicAnimation;
    // A frame, or below 1 a fraction of the frames.
    std::optional<double> subsetStartFrame;
    std::optional<double> subsetEndFrame;
    // A row or column (from 1), or below 1 a fraction of the height or
    // width (up to 1 for the end).
    std::optional<double> startRow;
    std::optional<double> endRow;
    std::optional<double> startColumn;
    std::optional<double> endColumn;
    std::optional<bool> alpha;
    std::optional<int32> threads;
    std::optional<bool> display;
    std::optional<std::string> fatalFile;
    // Each as named, in order: further INI files POV-Ray reads, and the
    // folders it looks in for includes and INI files.
    std::vector<std::string> iniFiles;
    std::vector<std::string> libraryPaths;
    // The shell-out commands set (Pre_Scene_Command=...), each "Name=command";
    // an empty command runs nothing and is not kept.
    std::vector<std::string> shellOuts;
    // The options POV-Ray refuses, in order: it stops at the first.
    std::vector<PovRayOption> refused;
    // The options whose file names POV-Ray garbles (PovRayOption::Garbled).
    std::vector<PovRayOption> garbled;

    // Takes what the option sets; a refused one is only noted.
    void Apply(const PovRayOption& option);
    // Takes what the later settings set, over these.
    void Apply(const PovRaySettings& later);

    // Whether POV-Ray may do what no reading of the options can tell: read
    // further INI files, or run commands of its own.
    bool Unforeseeable() const { return !iniFiles.empty() || !shellOuts.empty(); }
};
