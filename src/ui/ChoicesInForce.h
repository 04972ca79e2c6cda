#pragma once

#include "settings/MoreChoices.h"
#include "settings/RenderOnChoices.h"

#include <string>

// What the More panel's choices put in force that differs from what an
// untouched panel gives, in a few words for a window whose panel is closed:
// "frames 8–12, +WT1". Each choice that differs, in the panel's order: the
// image type (by its menu label, typeLabel), alpha, the output folder, the
// threads, the frames, the user's own options as typed, and rendering on a
// cluster. Empty when every choice is its default.
std::string ChoicesInForce(const MoreChoices& more, const RenderOnChoices& renderOn, const char* typeLabel);
