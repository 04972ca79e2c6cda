/*
 * Carries a job's split and its image paths from the program that sends the job to the gatherer,
 * as keyed text. Of takes the fields from a request and Text writes them; on the other side Parse
 * reads them back and Request rebuilds a request from which the gatherer makes its ClusterPlan. A
 * field added to the manifest has to go through all four, or it arrives with its default value.
 * Parse gives either a complete manifest or nothing.
 */
#include "cluster/JobManifest.h"

#include "cluster/KeyedText.h"

#include <climits>

namespace {

std::optional<int32> SmallNumber(const KeyedText& text, const char* key)
{
    // The number is read as 64 bits and checked before the cast, so 3000000000 is refused instead
    // of turning into another number. A missing key and a number out of range look the same to the
    // caller.
    std::optional<int64> number = text.Number(key);
    if (!number || *number < INT32_MIN || *number > INT32_MAX)
        return std::nullopt;
    return static_cast<int32>(*number);
}

}

JobManifest JobManifest::Of(const ClusterRequest& request)
{
    JobManifest manifest;
    manifest.split = request.split;
    manifest.firstFrame = request.firstFrame;
    manifest.lastFrame = request.lastFrame;
    manifest.tasks = request.tasks;
    manifest.bands = request.bands;
    manifest.height = request.height;
    manifest.outputFolder = request.outputFolder;
    manifest.imageFile = request.imageFile;
    manifest.scene = request.scene;
    manifest.type = request.type;
    return manifest;
}

ClusterRequest JobManifest::Request() const
{
    ClusterRequest request;
    request.split = split;
    request.firstFrame = firstFrame;
    request.lastFrame = lastFrame;
    request.tasks = tasks;
    request.bands = bands;
    request.height = height;
    request.outputFolder = outputFolder;
    request.scene = scene;
    request.imageFile = imageFile;
    request.type = type;
    return request;
}

std::string JobManifest::Text() const
{
    KeyedText text(Kind);
    text.Add("split", split == ClusterRequest::Split::Frames ? "frames" : "bands");
    text.Add("first-frame", firstFrame);
    text.Add("last-frame", lastFrame);
    text.Add("tasks", tasks);
    // Each band is a line of its own under the same key: rows 1 to 120 become "1 120".
    for (const RowBand& band : bands)
        text.Add("band", std::to_string(band.first) + " " + std::to_string(band.last));
    text.Add("height", height);
    text.Add("output", outputFolder);
    text.Add("image", imageFile);
    text.Add("scene", scene);
    // The type is stored as its number, so changing the order of OutputFormat would change what a
    // manifest already written means.
    text.Add("type", static_cast<int64>(type));
    return text.Text();
}

std::optional<JobManifest> JobManifest::Parse(const std::string& content)
{
    std::optional<KeyedText> text = KeyedText::Parse(Kind, content);
    if (!text)
        return std::nullopt;
    JobManifest manifest;
    // A missing key equals neither word and ends in the refusal below.
    std::optional<std::string> split = text->Value("split");
    if (split == "frames")
        manifest.split = ClusterRequest::Split::Frames;
    else if (split == "bands")
        manifest.split = ClusterRequest::Split::Bands;
    else
        return std::nullopt;
    std::optional<int32> first = SmallNumber(*text, "first-frame");
    std::optional<int32> last = SmallNumber(*text, "last-frame");
    std::optional<int32> tasks = SmallNumber(*text, "tasks");
    std::optional<int32> height = SmallNumber(*text, "height");
    std::optional<int32> type = SmallNumber(*text, "type");
    std::optional<std::string> output = text->Value("output");
    std::optional<std::string> image = text->Value("image");
    std::optional<std::string> scene = text->Value("scene");
    if (!first || !last || !tasks || !height || !type || !output || !image || !scene)
        return std::nullopt;
    // The cast further down relies on this check, which takes Png as the lowest value and Bmp as
    // the highest. A format numbered after Bmp is refused until the bound moves.
    if (*type < static_cast<int32>(OutputFormat::Png) || *type > static_cast<int32>(OutputFormat::Bmp))
        return std::nullopt;
    for (const std::string& band : text->Values("band")) {
        size_t blank = band.find(' ');
        if (blank == std::string::npos)
            return std::nullopt;
        std::optional<int64> from = KeyedText::ReadNumber(band.substr(0, blank));
        std::optional<int64> to = KeyedText::ReadNumber(band.substr(blank + 1));
        // Rows count from 1 and a band holds at least one: "7 7" passes, "0 10" and "5 4" do not.
        // As the first row is no greater than the last, the one upper bound covers both casts.
        if (!from || !to || *from < 1 || *to < *from || *to > INT32_MAX)
            return std::nullopt;
        manifest.bands.push_back({ static_cast<int32>(*from), static_cast<int32>(*to) });
    }
    // Whether these numbers fit together is not checked here; the gatherer asks the ClusterPlan's
    // Problem for that.
    manifest.firstFrame = *first;
    manifest.lastFrame = *last;
    manifest.tasks = *tasks;
    manifest.height = *height;
    manifest.type = static_cast<OutputFormat>(*type);
    manifest.outputFolder = *output;
    manifest.imageFile = *image;
    manifest.scene = *scene;
    return manifest;
}
