#pragma once

#include "ScopedVariable.h"
#include "TestFiles.h"

#include <memory>
#include <string>

namespace testing_support {

// A desktop of the test's own for the object's life: its data folders
// (XDG_DATA_HOME, XDG_DATA_DIRS) and configuration folders (XDG_CONFIG_HOME,
// unless one is given, and XDG_CONFIG_DIRS) point into a fresh folder, the
// desktop is the generic one, and no web browser stands in for a missing
// application. What it knows is set with the desktop's own tools.
class PrivateDesktop {
public:
    // configFolder: the XDG_CONFIG_HOME to keep (a test's settings folder);
    // empty for one of the desktop's own.
    explicit PrivateDesktop(const std::string& configFolder = "");

    // A desktop entry in the user's applications folder, under a subfolder
    // for an id with one ("kde4/kate.desktop"): an application with that
    // Exec line for the types listed, and any lines added.
    void AddApplication(const std::string& relativePath, const std::string& exec,
        const std::string& types = "text/x-povray;text/plain;", const std::string& more = "");
    // Makes the application with that id the default for the type
    // (xdg-mime default); false when the tool says no.
    bool MakeDefault(const std::string& id, const std::string& type);

    std::string ApplicationsFolder() const { return root / "data/applications"; }

private:
    TemporaryFolder root;
    std::unique_ptr<ScopedVariable> configHome;
    ScopedVariable dataHome;
    ScopedVariable dataDirs;
    ScopedVariable configDirs;
    ScopedVariable desktop;
    ScopedVariable browser;
};

}
