#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// Names POV-Ray can read for folders whose own paths it cannot (see
// PovRayReach.h): symbolic links to them, in a folder of this process's own
// with a plain ASCII path, made under a fresh name in $TMPDIR when POV-Ray
// reads that, else in /tmp, and closed to everyone else (0700). The links
// and their folder go with the object, so it must live as long as POV-Ray
// uses them.
class PovRayLinks {
public:
    PovRayLinks() = default;
    ~PovRayLinks();
    PovRayLinks(const PovRayLinks&) = delete;
    PovRayLinks& operator=(const PovRayLinks&) = delete;

    // A link to the folder, which must exist; empty, with problem saying
    // why, when none can be made.
    std::string LinkTo(const std::string& folder, std::string* problem);
    // Whether any link was made.
    bool Made() const { return !m_links.empty(); }
    // Leaves the links and their folder where they are, for a POV-Ray that
    // renders on after the object has gone (the program quits and keeps
    // the render running); nothing removes them then but the system's
    // clearing of its temporary files.
    void Leave();
    // The text with every path through one of the links written as the path
    // of the folder the link stands for.
    std::string InRealPaths(std::string text) const;

private:
    struct Link {
        std::string path;
        std::string folder;
    };

    status_t MakeFolder(std::string* problem);

    std::string m_folder;
    std::vector<Link> m_links;
};
