/*
 * Keeps the render options within their ranges whichever way they arrive: quality, threshold and
 * size pass the same checks whether they come from the settings file or from a setter. The outcome
 * of a failed check differs, though: reading falls back to the first-start value, while a setter
 * leaves the current one standing. Width and height count only together, under one flag that also
 * decides whether a size is written.
 */
#include "settings/RenderChoices.h"

#include "kit/storage/Node.h"
#include "settings/PrefsAttributes.h"

#include <cstring>

namespace {

constexpr const char* QualityName = "quality";
constexpr const char* AntiAliasName = "antialias";
constexpr const char* DisplayName = "display";
constexpr const char* RenderSizeName = "rendersize";

struct SizeRecord {
    int32 width;
    int32 height;
};
static_assert(sizeof(SizeRecord) == 8, "the size attribute is two int32, with nothing between");

}

bool RenderChoices::IsQuality(int32 quality)
{
    return quality >= 0 && quality <= 11;
}

bool RenderChoices::IsAntiAlias(float threshold)
{
    // Written so that not-a-number fails too.
    return threshold >= 0.0f && threshold <= 11.0f;
}

void RenderChoices::Read(BNode& file)
{
    // The fallback -1 lies outside the range, so a missing attribute fails the same check as a
    // damaged one and ends as 9.
    int32 quality = PrefsAttributes::ReadNumber(file, QualityName, -1);
    m_quality = IsQuality(quality) ? quality : DefaultQuality;
    float threshold = PrefsAttributes::ReadFloat(file, AntiAliasName, -1.0f);
    m_antiAlias = IsAntiAlias(threshold) ? threshold : DefaultAntiAlias;
    // Only 0 and 1 say anything; any other number is damage.
    m_display = PrefsAttributes::ReadNumber(file, DisplayName, 0) == 1;

    // One byte more than a record shows a longer value for what it is.
    uint8 bytes[sizeof(SizeRecord) + 1];
    SizeRecord size {};
    // Cleared first because SetRenderSize can only set it: a missing, wrongly sized or
    // non-positive record then leaves no size.
    m_hasSize = false;
    if (PrefsAttributes::ReadRaw(file, RenderSizeName, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof size)) {
        // Copied rather than cast, since a byte array need not be aligned for int32.
        std::memcpy(&size, bytes, sizeof size);
        SetRenderSize(size.width, size.height);
    }
}

void RenderChoices::Write(BNode& file, void (*report)(BNode& file, const char* name, status_t status)) const
{
    report(file, QualityName, PrefsAttributes::WriteNumber(file, QualityName, m_quality));
    report(file, AntiAliasName, PrefsAttributes::WriteFloat(file, AntiAliasName, m_antiAlias));
    report(file, DisplayName, PrefsAttributes::WriteNumber(file, DisplayName, m_display ? 1 : 0));
    if (m_hasSize) {
        SizeRecord size { m_width, m_height };
        report(file, RenderSizeName, PrefsAttributes::WriteRaw(file, RenderSizeName, &size, sizeof size));
    }
}

void RenderChoices::SetQuality(int32 quality)
{
    if (IsQuality(quality))
        m_quality = quality;
}

void RenderChoices::SetAntiAlias(float threshold)
{
    if (IsAntiAlias(threshold))
        m_antiAlias = threshold;
}

void RenderChoices::SetDisplay(bool on)
{
    m_display = on;
}

bool RenderChoices::RenderSize(int32* width, int32* height) const
{
    if (width != nullptr)
        *width = m_hasSize ? m_width : 0;
    if (height != nullptr)
        *height = m_hasSize ? m_height : 0;
    return m_hasSize;
}

void RenderChoices::SetRenderSize(int32 width, int32 height)
{
    // Both sides are tested before either is stored, so 640 by 0 leaves the earlier size whole.
    if (width <= 0 || height <= 0)
        return;
    m_hasSize = true;
    m_width = width;
    m_height = height;
}
