#pragma once

#include "kit/support/SupportDefs.h"

class BBitmap;

// Bitmaps made from pictures (JPEG, PNG): among the application's own
// resources, or in files.
class BTranslationUtils {
public:
    // The picture in the file at path, scaled down smoothly to fit within
    // maxWidth by maxHeight pixels with its aspect kept (never enlarged; 0
    // for no bound), as a new bitmap the caller owns; imageWidth and
    // imageHeight get the file's own size. Null when the file is no picture
    // the kit can read (PNG, JPEG, BMP, PPM, Targa also run-length encoded...).
    // Decodes on the calling thread, which may take a while for a large
    // image: for a thread of the caller's own, never a window's.
    static BBitmap* GetBitmap(const char* path, int32 maxWidth, int32 maxHeight, int32* imageWidth = nullptr,
        int32* imageHeight = nullptr);
    // A new bitmap, which the caller owns; null when there is no such
    // resource or it is not a picture the kit can read.
    static BBitmap* GetBitmap(type_code type, const char* name);
    static BBitmap* GetBitmap(type_code type, int32 id);
};
