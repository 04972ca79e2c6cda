#pragma once

#include "kit/support/SupportDefs.h"

class BBitmap;

// Bitmaps made from the application's own pictures (the about picture, a
// JPEG; the icons, PNG) among its resources.
class BTranslationUtils {
public:
    // A new bitmap, which the caller owns; null when there is no such
    // resource or it is not a picture the kit can read.
    static BBitmap* GetBitmap(type_code type, const char* name);
    static BBitmap* GetBitmap(type_code type, int32 id);
};
