/*
 * Builds the leaf names of rendered images from the scene's name, the output type and, for
 * animations, the frame number.
 */
#include "render/RenderedImage.h"

#include <algorithm>

const char* ImageExtension(OutputFormat type)
{
    switch (type) {
    case OutputFormat::Png: return "png";
    case OutputFormat::TargaRle: return "tga";
    case OutputFormat::Targa: return "tga";
    case OutputFormat::Ppm: return "ppm";
    case OutputFormat::Jpeg: return "jpg";
    case OutputFormat::OpenExr: return "exr";
    case OutputFormat::RadianceHdr: return "hdr";
    case OutputFormat::Bmp: return "bmp";
    }
    // A value that matches no case above is named as PNG.
    return "png";
}

std::string SceneStem(const std::string& sceneLeaf)
{
    // Without a dot rfind gives npos, which min cuts to the full length, so the whole name is
    // kept.
    return sceneLeaf.substr(0, std::min(sceneLeaf.rfind('.'), sceneLeaf.size()));
}

std::string StillImageLeaf(const std::string& sceneLeaf, OutputFormat type)
{
    return SceneStem(sceneLeaf) + "." + ImageExtension(type);
}

std::string FrameImageLeaf(const std::string& sceneLeaf, OutputFormat type, int32 firstFrame, int32 lastFrame,
    int32 frame)
{
    if (firstFrame == lastFrame && lastFrame <= 1)
        return StillImageLeaf(sceneLeaf, type);
    std::string number = std::to_string(frame);
    // The last frame sets the width: with 10, frame 1 becomes "01"; a number already that long
    // stays as it is.
    size_t digits = std::to_string(lastFrame).size();
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return SceneStem(sceneLeaf) + number + "." + ImageExtension(type);
}
