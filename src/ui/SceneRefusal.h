#pragma once

#include <string>

class BEntry;

// Only a regular file, reached through any links, can be the scene: POV-Ray
// given a folder parses for ever, and a device or a pipe is no scene either.
// Why the entry cannot be the scene, as a sentence that names it by shown
// (the path as the user gave it); empty when it can be.
std::string WhyNoScene(const BEntry& entry, const std::string& shown);
