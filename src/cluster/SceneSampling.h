#pragma once

#include <string>

// Whether a scene samples at random in a way that a still rendered in bands
// would not repeat: radiosity, jittered area lights, crand and subsurface
// light transport. Each band of such a still gathers its own samples (its
// own radiosity pretrace), so its pixels differ from a render of the whole
// image; measured on Debian's radiosity samples at 320x240 and +WT1, 43,000
// to 72,000 of their 76,800 pixels did, by up to 26 levels, and saving the
// radiosity samples of a first pass and loading them in the bands
// (+RFO/+RFI) still left 1,300 to 50,000. Such a still is rendered whole.
//
// The words are looked for in the scene and in the files it includes from
// its own folder (or below it), outside comments and strings; what the
// system's include files use (textures.inc's crand) is not looked into.
namespace SceneSampling {

bool UsesRandomSampling(const std::string& scenePath);

// The same for one file's text alone, without its includes.
bool TextUsesRandomSampling(const std::string& text);

}
