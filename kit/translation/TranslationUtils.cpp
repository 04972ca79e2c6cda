/*
 * Looks a picture up among the application's resources by name or number and has the display
 * engine decode it. Both overloads end in Decode, which gives null for absent or empty data as
 * well as for a picture that fails to decode.
 */
#include "kit/translation/TranslationUtils.h"

#include "kit/interface/Bitmap.h"
#include "kit/interface/DisplayEngine.h"
#include "kit/storage/Resources.h"

namespace {

BBitmap* Decode(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    std::shared_ptr<kit::BitmapData> pixels = kit::Display().DecodeImage(data, size);
    return pixels ? new BBitmap(std::move(pixels)) : nullptr;
}

}

BBitmap* BTranslationUtils::GetBitmap(type_code type, const char* name)
{
    size_t size = 0;
    const void* data = BResources().LoadResource(type, name, &size);
    return Decode(data, size);
}

BBitmap* BTranslationUtils::GetBitmap(type_code type, int32 id)
{
    size_t size = 0;
    const void* data = BResources().LoadResource(type, id, &size);
    return Decode(data, size);
}
