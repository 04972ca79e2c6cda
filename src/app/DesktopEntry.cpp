/*
 * Finds the file a desktop file id names and draws from it the name of the program it starts. Find
 * tries the folders in order through FindIn, which goes down into subfolders and has Read load
 * each candidate. Read keeps the first Exec value of the main group with its string escapes
 * undone, and ProgramName later undoes the quoting through LeadingArguments. The two layers must
 * stay in that order, as the quotes belong to the unescaped value.
 */
#include "app/DesktopEntry.h"

#include "base/Trimmed.h"
#include "kit/storage/Entry.h"
#include "kit/storage/File.h"

#include <utility>

namespace {

// Far more than any desktop entry holds.
constexpr size_t MostEntryBytes = 256 * 1024;
// An id with more "-" than this is not tried in every folder it could name.
constexpr int MostSubfolders = 4;

bool IsBlank(char character)
{
    return character == ' ' || character == '\t';
}

// A string value's escapes: \s, \n, \t, \r and \\.
std::string Unescaped(const std::string& value)
{
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        default:
            // An unknown escape keeps its backslash, so \" in the file reaches LeadingArguments
            // intact.
            text += '\\';
            text += value[i];
            break;
        }
    }
    return text;
}

std::string Leaf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The Exec line's arguments up to and with the first that is not the
// environment's (env and its NAME=value settings), as the desktop entry
// rules quote them: within double quotes a backslash keeps ", `, $ and \.
std::vector<std::string> LeadingArguments(const std::string& exec)
{
    std::vector<std::string> arguments;
    size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && IsBlank(exec[i]))
            ++i;
        if (i == exec.size())
            break;
        std::string argument;
        if (exec[i] == '"') {
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                argument += exec[i];
            }
            // Steps over the closing quote. When it is missing, i ends up past the size, which the
            // outer loop takes as the end.
            ++i;
        } else {
            for (; i < exec.size() && !IsBlank(exec[i]); ++i)
                argument += exec[i];
        }
        arguments.push_back(argument);
        // For env VAR=1 /usr/share/code/code %F, env and VAR=1 let the loop go on and the third
        // argument ends it, so the program is the last one returned. A = marks a setting only
        // after env, not in the first argument.
        bool setting = arguments.size() > 1 && Leaf(arguments.front()) == "env"
            && argument.find('=') != std::string::npos;
        if (!setting && (arguments.size() > 1 || Leaf(argument) != "env"))
            break;
    }
    return arguments;
}

std::optional<DesktopEntry> FindIn(const std::string& folder, const std::string& id, int subfolders)
{
    if (auto entry = DesktopEntry::Read(folder + "/" + id))
        return entry;
    if (subfolders == MostSubfolders)
        return std::nullopt;
    // The id a-b-c.desktop is tried as a/b-c.desktop, with its own dashes split in turn, and then
    // as a-b/c.desktop.
    for (size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
        // An empty subfolder name would lead back into the same folder.
        if (dash == 0)
            continue;
        // Only into folders that are there: an id of a hundred dashes would
        // otherwise be tried in a hundred to the fourth folders.
        std::string subfolder = folder + "/" + id.substr(0, dash);
        if (!BEntry(subfolder.c_str()).IsDirectory())
            continue;
        if (auto entry = FindIn(subfolder, id.substr(dash + 1), subfolders + 1))
            return entry;
    }
    return std::nullopt;
}

}

DesktopEntry::DesktopEntry(std::string exec)
    : m_exec(std::move(exec))
{
}

std::optional<DesktopEntry> DesktopEntry::Find(const std::string& id, const std::vector<std::string>& folders)
{
    if (id.empty() || id.front() == '.' || id.find('/') != std::string::npos)
        return std::nullopt;
    for (const std::string& folder : folders) {
        if (auto entry = FindIn(folder, id, 0))
            return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntry::Read(const std::string& path)
{
    BFile file(path.c_str(), B_READ_ONLY);
    if (file.InitCheck() != B_OK)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t count = file.Read(chunk, sizeof chunk);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        text.append(chunk, static_cast<size_t>(count));
        if (text.size() > MostEntryBytes)
            return std::nullopt;
    }

    bool inEntry = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trimmed(text.substr(start, end - start));
        // Moved on before the checks below, whose continue would otherwise read the same line
        // forever.
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other group header ends the main group, so the Exec of a [Desktop Action ...]
            // group is passed over.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        size_t equals = line.find('=');
        if (inEntry && equals != std::string::npos && Trimmed(line.substr(0, equals)) == "Exec")
            return DesktopEntry(Unescaped(Trimmed(line.substr(equals + 1))));
    }
    // A readable file without an Exec still counts as an entry: Find stops at it, and ProgramName
    // is empty.
    return DesktopEntry(std::string());
}

std::string DesktopEntry::ProgramName() const
{
    std::vector<std::string> arguments = LeadingArguments(m_exec);
    if (arguments.empty())
        return {};
    const std::string& program = arguments.back();
    // When the line ends at env or at a setting, the last argument is not a program: env A=1 gives
    // an empty name.
    if (Leaf(program) == "env" || program.find('=') != std::string::npos)
        return {};
    return Leaf(program);
}
