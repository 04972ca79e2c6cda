#pragma once

#include <optional>
#include <string>
#include <vector>

// An application's desktop entry, read for the one thing the program asks
// of it: which program the entry starts. Its Exec line is never run: it is
// read only as far as its program's name.
class DesktopEntry {
public:
    // The entry with that desktop file id ("org.gnome.gedit.desktop") from
    // the first folder that has it. An id names a file of a folder or, where
    // it holds a "-", of one of its subfolders ("kde4-kate.desktop" may be
    // kde4/kate.desktop). An id that reaches out of the folders (a "/", a
    // leading ".") is none.
    static std::optional<DesktopEntry> Find(const std::string& id, const std::vector<std::string>& folders);
    // The entry in the file at path; nothing when it cannot be read.
    static std::optional<DesktopEntry> Read(const std::string& path);

    // The name of the program the Exec key starts, without its folder:
    // "gedit" of "/usr/bin/gedit %U", "code" of
    // "env VAR=1 /usr/share/code/code %F"; empty when Exec names none.
    std::string ProgramName() const;

private:
    explicit DesktopEntry(std::string exec);

    // The Exec value of the [Desktop Entry] group, its escapes undone.
    std::string m_exec;
};
