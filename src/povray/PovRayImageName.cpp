#include "povray/PovRayImageName.h"

#include <vector>

namespace {

// A path as POV-Ray 3.7 takes it apart on Linux: absolute or not, its
// folders (runs of slashes count as one), and the name after the last
// slash, empty when it ends in one.
struct PathParts {
    bool absolute = false;
    std::vector<std::string> folders;
    std::string file;

    explicit PathParts(const std::string& path)
    {
        absolute = !path.empty() && path[0] == '/';
        std::string part;
        for (char byte : path) {
            if (byte != '/') {
                part += byte;
            } else if (!part.empty()) {
                folders.push_back(part);
                part.clear();
            }
        }
        file = part;
    }

    bool Empty() const { return !absolute && folders.empty() && file.empty(); }

    std::string With(const std::string& name) const
    {
        std::string path = absolute ? "/" : "";
        for (const std::string& folder : folders)
            path += folder + "/";
        return path + name;
    }
};

}

const char* PovRayImageExtension(char fileType)
{
    switch (fileType) {
    case 'T':
    case 'C':
        return ".tga";
    case 'J':
        return ".jpg";
    case 'P':
        return ".ppm";
    case 'B':
        return ".bmp";
    case 'E':
        return ".exr";
    case 'H':
        return ".hdr";
    default:
        return ".png";
    }
}

std::string PovRayImageName(const PovRaySettings& settings, const PovRayFrames& frames, int32 frame)
{
    if (!settings.outputToFile.value_or(true))
        return {};
    std::string output = settings.outputFile.value_or("");
    if (output == "-" || output == "stdout" || output == "stderr")
        return {};
    std::string extension = PovRayImageExtension(settings.fileType.value_or('N'));
    std::string scene = settings.inputFile.value_or("object.pov");

    PathParts path(output);
    std::string name = path.file;
    if (name.empty() || name == extension) {
        // Named after the scene, in the output's folder or else beside the
        // scene; its last extension goes, whatever it is.
        PathParts input(scene);
        if (path.Empty())
            path = input;
        name = input.file;
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    } else {
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && (dot + 1 == name.size() || name.substr(dot) == extension))
            name.erase(dot);
    }

    if (frames.animation && frames.digits > 0) {
        // The number is written from the right over that many zeros; one
        // with more digits (a subset starting past the final frame) goes on
        // over the end of the name, as POV-Ray writes it.
        name.append(static_cast<size_t>(frames.digits), '0');
        size_t at = name.size();
        for (int64 rest = frame; rest > 0 && at > 0; rest /= 10)
            name[--at] = static_cast<char>('0' + rest % 10);
    }
    return path.With(name + extension);
}
