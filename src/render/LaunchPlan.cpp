#include "render/LaunchPlan.h"

#include "povray/PovRayImageName.h"
#include "povray/PovRayText.h"

#include "base/AsciiLower.h"
#include "kit/support/Errors.h"

#include <algorithm>
#include <map>

namespace {

// POV-Ray's own size, when no INI file and no option gives one.
constexpr int32 BuiltInWidth = 160;
constexpr int32 BuiltInHeight = 120;

// The most frames whose render states are looked for after a run: a stop
// leaves the state of the frame it came in, and an animation of more frames
// than this is not one whose every file is worth a look.
constexpr int32 MostStateFiles = 4096;

constexpr const char* ChangeOptions = " Change it in More... \xE2\x86\x92 Options.";
constexpr const char* LeaveOptionOut = " Leave it out of More... \xE2\x86\x92 Options.";

// The path as an absolute one, taken from folder when it is relative, with
// no slash at its end but the root's. Its ".." stay as they are: the system
// follows them from the real folder, links resolved.
std::string Absolute(const std::string& folder, const std::string& path)
{
    std::string text = path;
    while (text.rfind("./", 0) == 0)
        text.erase(0, 2);
    if (text == ".")
        text.clear();
    if (text.empty() || text[0] != '/')
        text = text.empty() ? folder : folder + (folder.empty() || folder.back() == '/' ? "" : "/") + text;
    for (size_t at = text.find("/./"); at != std::string::npos; at = text.find("/./"))
        text.erase(at, 2);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text.size() > 2 && text.substr(text.size() - 2) == "/.")
        text.resize(text.size() - 2);
    return text;
}

// The folder part of a name as POV-Ray takes it apart: up to its last
// slash; empty for a bare name.
std::string FolderPart(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string LastPart(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsNoFile(const std::string& output)
{
    return output == "-" || output == "stdout" || output == "stderr";
}

OutputFormat FormatOf(char fileType)
{
    switch (fileType) {
    case 'C': return OutputFormat::TargaRle;
    case 'T': return OutputFormat::Targa;
    case 'P': return OutputFormat::Ppm;
    case 'J': return OutputFormat::Jpeg;
    case 'E': return OutputFormat::OpenExr;
    case 'H': return OutputFormat::RadianceHdr;
    case 'B': return OutputFormat::Bmp;
    default: return OutputFormat::Png;
    }
}

// The words POV-Ray's Unix front end takes before it reads any option, and
// then renders nothing, or something else, calling that a success.
const char* FrontEndRequest(const std::string& word)
{
    for (const char* help : { "-h", "-?", "-help", "--help" }) {
        if (word == help)
            return "asks POV-Ray for its usage text, not for a render.";
    }
    for (const char* version : { "-version", "--version", "--V" }) {
        if (word == version)
            return "asks POV-Ray for its version, not for a render.";
    }
    if (word == "-benchmark" || word == "--benchmark")
        return "starts POV-Ray's own benchmark instead of the scene.";
    return nullptr;
}

// +C and Continue_Trace: go on from a render state an earlier run left.
bool Continues(const PovRayOption& option)
{
    if (option.kind == PovRayOptionKind::Switch)
        return option.on && AsciiLower(option.name) == "c";
    return option.kind == PovRayOptionKind::Setting && AsciiLower(option.name) == "continue_trace" && option.truth;
}

// Whether the option turns the image file off: -F, Output_To_File=off, or
// an output "file" that is a stream (+O-).
bool TurnsTheFileOff(const PovRayOption& option)
{
    if (option.kind == PovRayOptionKind::Switch && option.sign == PovRayKey::OutputToFile && !option.on)
        return true;
    if (option.key == PovRayKey::OutputToFile && !option.truth)
        return true;
    return option.key == PovRayKey::OutputFile && IsNoFile(option.value);
}

// Why a job on a cluster cannot render what the option asks for; null when
// it can.
const char* WhyNotOnACluster(const PovRayOption& option)
{
    if (option.key == PovRayKey::IniFile)
        return "the INI file it names could change anything of what each task renders, unseen by the job.";
    if (option.key == PovRayKey::ShellOut)
        return "it runs a command, which would run on every node.";
    if (option.key == PovRayKey::InputFile)
        return "the job renders the scene chosen in the window; choose that scene instead.";
    if (Continues(option))
        return "no task can go on from a render that another left.";
    // What turns the image file off, and frame steps, count as the options
    // leave them in the end.
    return nullptr;
}

std::string RefusedOnACluster(const std::string& said, const char* why)
{
    return "The option " + said + " cannot be honoured on a cluster: " + why
        + " Render on this computer, or leave the option out.";
}

// An INI file's option, named for the user.
std::string SaidInIni(const PovRayIniOption& entry, const std::string& iniLeaf)
{
    std::optional<std::string> argument = entry.option.Argument();
    std::string said = argument.value_or(entry.option.name + "=" + entry.option.value);
    return said + " (line " + std::to_string(entry.line) + " of " + iniLeaf + ")";
}

// The folder POV-Ray 3.7 writes its stream files into, as measured: the
// image's folder; without an image, the folder of the output name it was
// given, else the folder it runs in (empty).
std::string StreamFolder(const PovRaySettings& settings, const PovRayFrames& frames)
{
    if (std::string image = PovRayImageName(settings, frames, frames.first); !image.empty())
        return FolderPart(image);
    std::string output = settings.outputFile.value_or("");
    return IsNoFile(output) ? std::string() : FolderPart(output);
}

// Which options set what the program follows, each named as given: the
// last one for each key.
class Naming {
public:
    void Note(const PovRayOption& option, const std::string& said)
    {
        if (option.key != PovRayKey::Other && option.key != PovRayKey::OutputToFile)
            m_said[option.key] = said;
        // Of what touches the image file, the one that turned it off.
        if (TurnsTheFileOff(option))
            m_said[PovRayKey::OutputToFile] = said;
    }
    std::string Of(PovRayKey key) const
    {
        auto found = m_said.find(key);
        return found == m_said.end() ? std::string() : found->second;
    }

private:
    std::map<PovRayKey, std::string> m_said;
};

// The INI scene's own word, and its place before the window's choices.
struct IniWord {
    std::string word;
    std::string refusal;
};

IniWord IniWordOf(const std::string& scene)
{
    std::string leaf = LastPart(scene);
    if (leaf.find('[') != std::string::npos)
        return { {}, "POV-Ray 3.7 cannot read the INI file " + leaf + ": it takes the \"[\" in its name for the start "
                     "of a section. Rename the file to render it." };
    std::optional<std::string> word = PovRayQuoted(leaf, PovRayTextPlace::Word);
    if (!word)
        return { {}, "POV-Ray cannot be given " + leaf + ": its command line takes no name that holds both ' and \"." };
    return { *word, {} };
}

// Whether the window's argument at entry counts for an INI scene: it goes
// after the INI, and wins over it, only where the user chose it. The size,
// quality, anti-aliasing and image type the window has on a first start are
// no choice of the user's, and leave the INI's own in force. Pause, display
// and the output buffer always go, so that POV-Ray runs as the window says
// (no window of POV-Ray's own pops up that the window does not know of), as
// do the program's own error file and library folder.
bool CountsForAnIni(const LaunchChoices& choices, size_t entry)
{
    auto differs = [&](size_t at) {
        return at >= choices.defaults.size() || at >= choices.arguments.size()
            || choices.arguments[at] != choices.defaults[at];
    };
    switch (entry) {
    case LaunchChoices::InputEntry:
        return false;
    case LaunchChoices::WidthEntry:
    case LaunchChoices::HeightEntry:
        return differs(LaunchChoices::WidthEntry) || differs(LaunchChoices::HeightEntry);
    case LaunchChoices::QualityEntry:
    case LaunchChoices::AntiAliasEntry:
    case LaunchChoices::OutputFormatEntry:
        return differs(entry);
    default:
        return true;
    }
}

void ApplyArgument(PovRaySettings& settings, Naming& naming, const std::string& argument)
{
    for (const PovRayWord& word : SplitPovRayWords(argument)) {
        PovRayOption option = ReadPovRayOption(word.text);
        naming.Note(option, word.typed);
        settings.Apply(option);
    }
}

}

bool IsIniScene(const std::string& path)
{
    std::string leaf = LastPart(path);
    return leaf.size() > 4 && AsciiLower(leaf.substr(leaf.size() - 4)) == ".ini";
}

std::string LaunchPlan::ImageOf(int32 frame) const
{
    std::string name = PovRayImageName(settings, frames, frame);
    return name.empty() ? std::string() : Absolute(folder, name);
}

LaunchPlan PlanLaunch(const LaunchChoices& choices)
{
    LaunchPlan plan;
    plan.folder = choices.folder;
    const std::vector<std::string>& given = choices.arguments;
    const bool iniScene = choices.ini.has_value();
    std::string iniLeaf = LastPart(choices.scene);
    auto refuse = [](std::string& into, std::string text) {
        if (into.empty())
            into = std::move(text);
    };

    PovRaySettings settings = choices.starting;
    Naming naming;
    std::vector<std::string>& arguments = plan.arguments;
    if (!given.empty())
        arguments.push_back(given[0]);

    if (!iniScene) {
        for (size_t at = 1; at < given.size(); ++at) {
            arguments.push_back(given[at]);
            ApplyArgument(settings, naming, given[at]);
        }
        plan.inputArgument = given.size() > LaunchChoices::InputEntry ? LaunchChoices::InputEntry : -1;
        plan.libraryArgument = given.size() > LaunchChoices::LibraryEntry ? LaunchChoices::LibraryEntry : -1;
        plan.outputFolderArgument = choices.outputFolderArgument;
    } else {
        // As "povray file.ini" in the INI's folder, with the window's
        // choices after it.
        const PovRayIni& ini = *choices.ini;
        IniWord word = IniWordOf(choices.scene);
        refuse(plan.refusal, word.refusal);
        arguments.push_back(word.word);
        settings.Apply(ini.settings);
        for (const PovRayIniOption& entry : ini.options)
            naming.Note(entry.option, SaidInIni(entry, iniLeaf));
        // What the INI names in letters POV-Ray garbles is said again after
        // it, in a way it reads (a later option wins).
        for (const PovRayIniOption& entry : ini.options) {
            const PovRayOption& option = entry.option;
            std::optional<std::string> argument = option.Argument();
            if (!option.Garbled() || option.key == PovRayKey::FatalFile || !argument)
                continue;
            plan.garbled.push_back({ static_cast<int32>(arguments.size()), option, Absolute(plan.folder, option.value),
                SaidInIni(entry, iniLeaf) });
            arguments.push_back(*argument);
            settings.Apply(option);
        }
        for (size_t at = LaunchChoices::WidthEntry; at < given.size(); ++at) {
            if (at < LaunchChoices::FurtherEntries && !CountsForAnIni(choices, at))
                continue;
            if (at == LaunchChoices::LibraryEntry)
                plan.libraryArgument = static_cast<int32>(arguments.size());
            if (static_cast<int32>(at) == choices.outputFolderArgument)
                plan.outputFolderArgument = static_cast<int32>(arguments.size());
            arguments.push_back(given[at]);
            ApplyArgument(settings, naming, given[at]);
        }
    }

    // The user's words, last, each one option as POV-Ray reads it back.
    // The names of the runner's own arguments reach POV-Ray another way
    // (PovRayReach); the garbled ones among the words are noted here.
    for (const PovRayWord& word : choices.words) {
        PovRayOption option = ReadPovRayOption(word.text);
        std::optional<std::string> argument = option.Argument();
        if (const char* request = FrontEndRequest(word.text)) {
            refuse(plan.refusal, "The option " + word.typed + " " + request + LeaveOptionOut);
        } else if (option.Refused()) {
            refuse(plan.refusal, "POV-Ray 3.7 does not take the option " + word.typed + ": " + option.refusal
                    + ChangeOptions);
        } else if (option.key == PovRayKey::FatalFile) {
            refuse(plan.refusal, "The option " + word.typed + " names POV-Ray's error file, which Scenecaster keeps "
                    "itself to show what POV-Ray says." + std::string(LeaveOptionOut));
        } else if (!argument) {
            refuse(plan.refusal, "The option " + word.typed + " cannot be given to POV-Ray: its command line takes no "
                    "value that holds both ' and \"." + std::string(ChangeOptions));
        }
        if (const char* why = WhyNotOnACluster(option); why != nullptr && !option.Refused())
            refuse(plan.clusterRefusal, RefusedOnACluster(word.typed, why));
        if (option.Garbled() && argument)
            plan.garbled.push_back({ static_cast<int32>(arguments.size()), option, Absolute(plan.folder, option.value),
                word.typed });
        arguments.push_back(argument.value_or(word.typed));
        naming.Note(option, word.typed);
        settings.Apply(option);
    }

    // A garbled name that a later option set again is not the one in force
    // and need not be given.
    std::erase_if(plan.garbled, [&](const GarbledName& name) {
        if (name.option.key == PovRayKey::OutputFile)
            return settings.outputFile != name.option.value;
        if (name.option.key == PovRayKey::InputFile)
            return settings.inputFile != name.option.value;
        return false;
    });

    plan.frames = FramesOf(settings);
    plan.width = settings.width.value_or(BuiltInWidth);
    plan.height = settings.height.value_or(BuiltInHeight);
    plan.area = AreaOf(settings, plan.width, plan.height);
    plan.type = FormatOf(settings.fileType.value_or('N'));
    plan.display = settings.display.value_or(false);
    if (settings.inputFile && !settings.inputFile->empty())
        plan.renderedScene = Absolute(plan.folder, *settings.inputFile);
    plan.settings = settings;

    // Where POV-Ray runs, and so what its relative names name, is known
    // only with the scene's folder.
    plan.imageFile = plan.folder.empty() ? std::string() : plan.ImageOf(plan.frames.Frame(plan.frames.Count() - 1));
    if (!plan.folder.empty())
        plan.imageFolder = Absolute(plan.folder, StreamFolder(settings, plan.frames));
    if (choices.outputFolderArgument >= 0 && plan.imageFolder == Absolute(plan.folder, choices.outputFolder))
        plan.imageFolderKind = ImageFolderKind::ChosenFolder;
    else if (plan.imageFolder != Absolute(plan.folder, ""))
        plan.imageFolderKind = ImageFolderKind::NamedFolder;
    if (!plan.imageFile.empty()) {
        size_t extension = std::string(PovRayImageExtension(settings.fileType.value_or('N'))).size();
        for (int32 index = 0; index < std::min(plan.frames.Count(), MostStateFiles); ++index) {
            std::string image = plan.ImageOf(plan.frames.Frame(index));
            plan.stateFiles.push_back(image.substr(0, image.size() - extension) + ".pov-state");
        }
        if (settings.outputFile)
            plan.outputName = LastPart(*settings.outputFile);
    }

    // What a cluster's job could not render as asked, beyond single words.
    if (iniScene) {
        const PovRayIni& ini = *choices.ini;
        const PovRaySettings& own = ini.settings;
        if (ini.status != B_OK)
            refuse(plan.clusterRefusal, "The INI file " + iniLeaf + " cannot be read: " + status_text(ini.status) + ".");
        if (ini.Refused())
            refuse(plan.clusterRefusal, "POV-Ray would stop at line " + std::to_string(ini.refusedLine) + " of the INI "
                    "file " + iniLeaf + ": " + ini.refusal + " Change it to render on a cluster.");
        if (!own.iniFiles.empty())
            refuse(plan.clusterRefusal, "The INI file " + iniLeaf + " reads the further INI file " + own.iniFiles.front()
                    + ", which could change anything of what each task of a cluster's job renders, unseen by the "
                      "job. Render it on this computer.");
        if (!own.shellOuts.empty())
            refuse(plan.clusterRefusal, "The INI file " + iniLeaf + " runs a command (" + own.shellOuts.front()
                    + "), which would run on every node of a cluster. Render it on this computer.");
        for (const PovRayIniOption& entry : choices.ini->options) {
            const char* why = WhyNotOnACluster(entry.option);
            // The scene it names is the job's.
            if (why != nullptr && entry.option.key != PovRayKey::InputFile)
                refuse(plan.clusterRefusal, RefusedOnACluster(SaidInIni(entry, iniLeaf), why));
        }
    }
    if (plan.imageFile.empty())
        refuse(plan.clusterRefusal, RefusedOnACluster(naming.Of(PovRayKey::OutputToFile).empty()
                    ? naming.Of(PovRayKey::OutputFile) : naming.Of(PovRayKey::OutputToFile),
                "the job's tasks hand back what they render in image files, which it turns off."));
    if (plan.frames.animation && plan.frames.step > 1)
        refuse(plan.clusterRefusal, RefusedOnACluster(naming.Of(PovRayKey::FrameStep),
                "the job splits the frames into runs one frame apart."));
    if (plan.area.refusal != nullptr || plan.area.Empty()) {
        std::string said;
        for (PovRayKey key : { PovRayKey::StartRow, PovRayKey::EndRow, PovRayKey::StartColumn, PovRayKey::EndColumn }) {
            if (std::string option = naming.Of(key); !option.empty())
                said += (said.empty() ? "" : " ") + option;
        }
        refuse(plan.clusterRefusal, plan.area.refusal != nullptr
                ? "POV-Ray refuses the rows and columns " + said + " of an image " + std::to_string(plan.width)
                    + " by " + std::to_string(plan.height) + " pixels: \"" + plan.area.refusal
                    + "\". Change them in More... \xE2\x86\x92 Options."
                : "The rows and columns " + said + " leave nothing of the image to render. Change them in More... "
                  "\xE2\x86\x92 Options.");
    }
    return plan;
}
