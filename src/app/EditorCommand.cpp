/*
 * Asks for the default application of scenes, then of plain text, and turns the answer into an
 * editor's command line. Only a missing default or this program itself leads on to the second
 * type. An application that cannot be told the line ends the search, and the file goes to the
 * desktop's opener.
 */
#include "app/EditorCommand.h"

#include "app/DefaultApplication.h"
#include "app/DesktopEntry.h"
#include "app/EditorArguments.h"
#include "base/Locations.h"

#include <cstdlib>

namespace {

// This program is an application for scenes too, but it renders them.
constexpr const char* OwnProgram = "scenecaster";

}

std::vector<std::string> EditorCommand(const std::string& file, int32 line)
{
    for (const char* type : { "text/x-povray", "text/plain" }) {
        std::string id = DefaultApplicationFor(type);
        if (id.empty())
            continue;
        std::optional<DesktopEntry> entry = DesktopEntry::Find(id, Locations::ApplicationFolders());
        // An id without a desktop file gives an empty name, which matches no known editor and so
        // leads to the opener.
        std::string program = entry ? entry->ProgramName() : std::string();
        if (program == OwnProgram)
            continue;
        std::optional<std::vector<std::string>> arguments = EditorArguments(program, file, line);
        std::string executable = arguments ? Locations::FindExecutable(program.c_str(), std::getenv("PATH")) : "";
        // Leaves the loop rather than going on: this type has an application set, and trying the
        // next type would put the text editor in its place.
        if (executable.empty())
            break;
        std::vector<std::string> command { executable };
        command.insert(command.end(), arguments->begin(), arguments->end());
        return command;
    }
    return { Locations::FileOpener(), file };
}
