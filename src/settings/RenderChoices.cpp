/*
 * Moves the last render options between memory and attributes of the settings file. Read passes -1
 * as the fallback for quality and threshold, which their range tests reject, so a missing value
 * and one out of range reach the default by the same path. Write stores the values untested; one
 * out of range becomes the default at the next Read.
 */
#include "settings/RenderChoices.h"

#include "kit/storage/Node.h"
#include "settings/PrefsAttributes.h"

#include <cstring>

using PrefsAttributes::ReportUnsaved;

namespace {

constexpr const char* QualityName = "quality";
constexpr const char* AntiAliasName = "antialias";
constexpr const char* DisplayName = "display";
constexpr const char* RenderSizeName = "rendersize";

static_assert(sizeof(RenderChoices::Size) == 8, "the size attribute is two int32, with nothing between");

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

bool RenderChoices::IsRenderSize(const Size& size)
{
    return size.width > 0 && size.height > 0;
}

void RenderChoices::Read(BNode& file)
{
    RenderChoices defaults;
    quality = PrefsAttributes::ReadNumber(file, QualityName, -1);
    if (!IsQuality(quality))
        quality = defaults.quality;
    antiAlias = PrefsAttributes::ReadFloat(file, AntiAliasName, -1.0f);
    if (!IsAntiAlias(antiAlias))
        antiAlias = defaults.antiAlias;
    // Only 0 and 1 say anything; any other number is damage.
    display = PrefsAttributes::ReadNumber(file, DisplayName, 0) == 1;

    // One byte more than a record shows a longer value for what it is.
    uint8 bytes[sizeof(Size) + 1];
    Size size {};
    // Cleared first, so that reading into a used object keeps no older size when the attribute is
    // missing or fails a test below.
    renderSize.reset();
    if (PrefsAttributes::ReadRaw(file, RenderSizeName, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof size)) {
        // The byte buffer has no promised int32 alignment, so the record is copied into a Size
        // instead of being read through a cast pointer.
        std::memcpy(&size, bytes, sizeof size);
        if (IsRenderSize(size))
            renderSize = size;
    }
}

void RenderChoices::Write(BNode& file) const
{
    ReportUnsaved(file, QualityName, PrefsAttributes::WriteNumber(file, QualityName, quality));
    ReportUnsaved(file, AntiAliasName, PrefsAttributes::WriteFloat(file, AntiAliasName, antiAlias));
    ReportUnsaved(file, DisplayName, PrefsAttributes::WriteNumber(file, DisplayName, display ? 1 : 0));
    if (renderSize)
        ReportUnsaved(file, RenderSizeName, PrefsAttributes::WriteRaw(file, RenderSizeName, &*renderSize, sizeof *renderSize));
}
