/*
 * Folds options into the values a run ends up with, one at a time or as a whole set laid over
 * another. Both ways let the later one win for single values, while lists grow in order, so the
 * caller must apply things in the order POV-Ray reads them. Refused options change no value and
 * are only collected.
 */
#include "povray/PovRaySettings.h"

namespace {

// Tests whether later is set, not what it holds, so a later display of false still replaces true.
template <typename T>
void Later(std::optional<T>& value, const std::optional<T>& later)
{
    if (later)
        value = later;
}

// The two lists must be different objects, as a vector cannot insert a range of its own elements;
// settings must therefore not be applied to themselves.
template <typename T>
void Append(std::vector<T>& list, const std::vector<T>& later)
{
    list.insert(list.end(), later.begin(), later.end());
}

}

void PovRaySettings::Apply(const PovRayOption& option)
{
    if (option.Refused()) {
        refused.push_back(option);
        return;
    }
    // Unlike a refused option, a garbled one goes on to set its field, so outputFile, for one,
    // holds the name as the option gave it.
    if (option.Garbled())
        garbled.push_back(option);
    // The sign of an on/off switch; with a value, the switch sets both
    // (-FN turns the file off and makes it a PNG).
    if (option.kind == PovRayOptionKind::Switch) {
        switch (option.sign) {
        case PovRayKey::OutputToFile:
            outputToFile = option.on;
            break;
        case PovRayKey::CyclicAnimation:
            cyclicAnimation = option.on;
            break;
        case PovRayKey::Alpha:
            alpha = option.on;
            break;
        case PovRayKey::Display:
            display = option.on;
            break;
        default:
            break;
        }
    }
    switch (option.key) {
    case PovRayKey::InputFile:
        inputFile = option.value;
        break;
    case PovRayKey::OutputFile:
        outputFile = option.value;
        break;
    case PovRayKey::OutputToFile:
        outputToFile = option.truth;
        break;
    case PovRayKey::FileType:
        fileType = option.fileType;
        // A type without a depth or a g leaves earlier ones alone: after Bits_Per_Color=16, +FN
        // keeps 16 and +FN8 makes it 8.
        if (option.bitsPerColor > 0)
            bitsPerColor = option.bitsPerColor;
        if (option.grayscale)
            grayscale = true;
        break;
    case PovRayKey::BitsPerColor:
        bitsPerColor = option.integer;
        break;
    case PovRayKey::Grayscale:
        grayscale = option.truth;
        break;
    case PovRayKey::Width:
        width = option.integer;
        break;
    case PovRayKey::Height:
        height = option.integer;
        break;
    case PovRayKey::InitialFrame:
        initialFrame = option.integer;
        break;
    case PovRayKey::FinalFrame:
        finalFrame = option.integer;
        break;
    case PovRayKey::FrameStep:
        frameStep = option.integer;
        break;
    case PovRayKey::InitialClock:
        initialClock = option.number;
        break;
    case PovRayKey::FinalClock:
        finalClock = option.number;
        break;
    case PovRayKey::Clock:
        clock = option.number;
        break;
    case PovRayKey::CyclicAnimation:
        cyclicAnimation = option.truth;
        break;
    // +SF5 comes from an Integer row and Subset_Start_Frame from a Number row, yet both are read
    // from number here, so number must be filled for integers as well.
    case PovRayKey::SubsetStartFrame:
        subsetStartFrame = option.number;
        break;
    case PovRayKey::SubsetEndFrame:
        subsetEndFrame = option.number;
        break;
    case PovRayKey::StartRow:
        startRow = option.number;
        break;
    case PovRayKey::EndRow:
        endRow = option.number;
        break;
    case PovRayKey::StartColumn:
        startColumn = option.number;
        break;
    case PovRayKey::EndColumn:
        endColumn = option.number;
        break;
    case PovRayKey::Alpha:
        alpha = option.truth;
        break;
    case PovRayKey::Threads:
        threads = option.integer;
        break;
    case PovRayKey::Display:
        display = option.truth;
        break;
    case PovRayKey::IniFile:
        iniFiles.push_back(option.value);
        break;
    case PovRayKey::LibraryPath:
        libraryPaths.push_back(option.value);
        break;
    case PovRayKey::FatalFile:
        fatalFile = option.value;
        break;
    case PovRayKey::ShellOut:
        // A blank command is dropped, so it does not make Unforeseeable true. The name is stored
        // with the command because several settings share this key.
        if (option.value.find_first_not_of(" \t\r\n") != std::string::npos)
            shellOuts.push_back(option.name + "=" + option.value);
        break;
    case PovRayKey::Other:
        break;
    }
}

// Each optional field needs its line here, or a value set only in later is lost. With width 320
// here and only height 240 in later, the result has both.
void PovRaySettings::Apply(const PovRaySettings& later)
{
    Later(inputFile, later.inputFile);
    Later(outputFile, later.outputFile);
    Later(outputToFile, later.outputToFile);
    Later(fileType, later.fileType);
    Later(bitsPerColor, later.bitsPerColor);
    Later(grayscale, later.grayscale);
    Later(width, later.width);
    Later(height, later.height);
    Later(initialFrame, later.initialFrame);
    Later(finalFrame, later.finalFrame);
    Later(frameStep, later.frameStep);
    Later(initialClock, later.initialClock);
    Later(finalClock, later.finalClock);
    Later(clock, later.clock);
    Later(cyclicAnimation, later.cyclicAnimation);
    Later(subsetStartFrame, later.subsetStartFrame);
    Later(subsetEndFrame, later.subsetEndFrame);
    Later(startRow, later.startRow);
    Later(endRow, later.endRow);
    Later(startColumn, later.startColumn);
    Later(endColumn, later.endColumn);
    Later(alpha, later.alpha);
    Later(threads, later.threads);
    Later(display, later.display);
    Later(fatalFile, later.fatalFile);
    Append(iniFiles, later.iniFiles);
    Append(libraryPaths, later.libraryPaths);
    Append(shellOuts, later.shellOuts);
    Append(refused, later.refused);
    Append(garbled, later.garbled);
}
