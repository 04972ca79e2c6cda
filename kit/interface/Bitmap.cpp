/*
 * Keeps an image's pixels in one shared block, which stays null when a constructor refuses its
 * arguments. That null is the sole failure mark: InitCheck() reports B_NO_INIT and the getters
 * fall back to empty values.
 */
#include "kit/interface/Bitmap.h"

#include <cmath>

BBitmap::BBitmap(BRect bounds, color_space space)
{
    if (!bounds.IsValid() || (space != B_RGBA32 && space != B_RGB32 && space != B_RGBA32_BYTES))
        return;
    m_data = std::make_shared<kit::BitmapData>();
    // B_RGB32 is stored as B_RGBA32, and ColorSpace() then reports it so.
    m_data->space = space == B_RGBA32_BYTES ? B_RGBA32_BYTES : B_RGBA32;
    // Bounds name the first and last pixel, so 0 to 31 makes 32.
    m_data->width = static_cast<int32>(std::lround(bounds.Width())) + 1;
    m_data->height = static_cast<int32>(std::lround(bounds.Height())) + 1;
    m_data->pixels.assign(static_cast<size_t>(m_data->width) * static_cast<size_t>(m_data->height) * 4, 0);
}

BBitmap::BBitmap(int32 width, int32 height, std::vector<uint8> rgbaRows)
{
    // The sign tests come first because a negative size would convert to a huge size_t.
    if (width < 1 || height < 1 || rgbaRows.size() != size_t(width) * size_t(height) * 4)
        return;
    m_data = std::make_shared<kit::BitmapData>();
    m_data->width = width;
    m_data->height = height;
    m_data->space = B_RGBA32_BYTES;
    m_data->pixels = std::move(rgbaRows);
}

BBitmap::BBitmap(std::shared_ptr<kit::BitmapData> data)
    : m_data(std::move(data))
{
}

BBitmap::~BBitmap() = default;

status_t BBitmap::InitCheck() const
{
    return m_data ? B_OK : B_NO_INIT;
}

bool BBitmap::IsValid() const
{
    return m_data != nullptr;
}

BRect BBitmap::Bounds() const
{
    if (!m_data)
        return BRect();
    return { 0, 0, static_cast<float>(m_data->width - 1), static_cast<float>(m_data->height - 1) };
}

int32 BBitmap::BytesPerRow() const
{
    return m_data ? m_data->width * 4 : 0;
}

color_space BBitmap::ColorSpace() const
{
    return m_data ? m_data->space : B_NO_COLOR_SPACE;
}

void* BBitmap::Bits()
{
    return m_data ? m_data->pixels.data() : nullptr;
}

const void* BBitmap::Bits() const
{
    return m_data ? m_data->pixels.data() : nullptr;
}

// The caller shares ownership, so the pixels can outlive the bitmap, and later writes through
// Bits() show in them.
std::shared_ptr<const kit::BitmapData> BBitmap::Data() const
{
    return m_data;
}
