// The More panel's picture of any file: its type told from its first
// bytes, read through that type's reader and scaled into the panel's room.
// A picture that comes must be the size it says and fit the room.
#include "image/PictureReader.h"

#include "FuzzedFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedFile file("picture");
    Picture picture;
    if (PictureReader().Read(file.Write(data, size), 65, 45, picture) != B_OK)
        return 0;
    if (picture.width < 1 || picture.height < 1 || picture.width > 65 || picture.height > 45
        || picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4)
        std::abort();
    return 0;
}
