#include "kit/interface/Bitmap.h"

#include <cmath>

BBitmap::BBitmap(BRect bounds, color_space space)
{
    if (!bounds.IsValid() || (space != B_RGBA32 && space != B_RGB32))
        return;
    data = std::make_shared<kit::BitmapData>();
    data->width = static_cast<int32>(std::lround(bounds.Width())) + 1;
    data->height = static_cast<int32>(std::lround(bounds.Height())) + 1;
    data->pixels.assign(static_cast<size_t>(data->width) * static_cast<size_t>(data->height) * 4, 0);
}

BBitmap::BBitmap(std::shared_ptr<kit::BitmapData> data)
    : data(std::move(data))
{
}

BBitmap::~BBitmap() = default;

status_t BBitmap::InitCheck() const
{
    return data ? B_OK : B_NO_INIT;
}

bool BBitmap::IsValid() const
{
    return data != nullptr;
}

BRect BBitmap::Bounds() const
{
    if (!data)
        return BRect();
    return { 0, 0, static_cast<float>(data->width - 1), static_cast<float>(data->height - 1) };
}

color_space BBitmap::ColorSpace() const
{
    return data ? B_RGBA32 : B_NO_COLOR_SPACE;
}

int32 BBitmap::BytesPerRow() const
{
    return data ? data->width * 4 : 0;
}

int32 BBitmap::BitsLength() const
{
    return data ? static_cast<int32>(data->pixels.size()) : 0;
}

void* BBitmap::Bits()
{
    return data ? data->pixels.data() : nullptr;
}

const void* BBitmap::Bits() const
{
    return data ? data->pixels.data() : nullptr;
}

std::shared_ptr<const kit::BitmapData> BBitmap::Data() const
{
    return data;
}
