#include "cluster/BandPlan.h"

#include "base/AsciiLower.h"

BandPlan::BandPlan(int32 imageHeight, int32 wantedTasks)
{
    if (imageHeight < 1)
        return;
    int64 blocks = (static_cast<int64>(imageHeight) + BlockRows - 1) / BlockRows;
    int64 tasks = wantedTasks < 1 ? 1 : wantedTasks;
    if (tasks > blocks)
        tasks = blocks;
    // Each band gets blocks / tasks blocks, and the last blocks % tasks
    // bands one more: never an empty band, since blocks >= tasks.
    int64 share = blocks / tasks;
    int64 longer = blocks % tasks;
    int64 firstBlock = 0;
    for (int64 band = 0; band < tasks; band++) {
        int64 endBlock = firstBlock + share + (band >= tasks - longer ? 1 : 0);
        int64 last = endBlock * BlockRows;
        m_bands.push_back({ static_cast<int32>(firstBlock * BlockRows + 1),
            static_cast<int32>(last < imageHeight ? last : imageHeight) });
        firstBlock = endBlock;
    }
}

namespace {

// Whether the option could make POV-Ray encode a JPEG otherwise than from
// the 8-bit values of a PNG of the same render at quality 85.
bool ChangesJpegEncoding(const std::string& option)
{
    std::string lower = AsciiLower(option);
    if (lower.empty())
        return false;
    if (lower[0] == '+' || lower[0] == '-') {
        // The output type and its bits ("+FJ8", "+FJG"), and whatever
        // else is under +D but the display itself.
        if (lower[1] == 'f')
            return lower != "+fj";
        return lower[1] == 'd' && lower.size() > 2;
    }
    size_t equals = lower.find('=');
    if (equals == std::string::npos)
        return true;  // an INI file, which may say anything
    std::string key = lower.substr(0, equals);
    for (const char* changing : { "compression", "dither", "dither_method", "bits_per_color", "bits_per_colour",
             "grayscale_output", "output_file_type", "output_to_file", "include_ini" }) {
        if (key == changing)
            return true;
    }
    return false;
}

}

bool BandPlan::CanJoin(OutputFormat format, const std::vector<std::string>& options)
{
    if (format != OutputFormat::Jpeg)
        return true;
    for (const std::string& option : options) {
        if (ChangesJpegEncoding(option))
            return false;
    }
    return true;
}

std::vector<std::string> BandPlan::BandOptions(OutputFormat format)
{
    if (format == OutputFormat::Jpeg)
        return { "+FN", "-UA" };
    return {};
}
