/*
 * Lays out a folder tree for the XDG variables and fills it with desktop entries. The root folder
 * is declared before the variables, so its path exists when they are set and it is destroyed only
 * after they are restored.
 */
#include "PrivateDesktop.h"

#include "ChildProcess.h"

#include <filesystem>

namespace testing_support {

PrivateDesktop::PrivateDesktop(const std::string& configFolder)
    : dataHome("XDG_DATA_HOME", root / "data")
    , dataDirs("XDG_DATA_DIRS", root / "system")
    , configDirs("XDG_CONFIG_DIRS", root / "system-config")
    , desktop("XDG_CURRENT_DESKTOP", "X-Generic")
    , browser("BROWSER", "no-web-browser-here")
{
    // With a folder given, XDG_CONFIG_HOME is left as the caller set it.
    if (configFolder.empty())
        configHome = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", root / "config");
    for (const char* folder : { "data/applications", "system/applications", "system-config", "config" })
        std::filesystem::create_directories(root / folder);
}

void PrivateDesktop::AddApplication(const std::string& relativePath, const std::string& exec, const std::string& types,
    const std::string& more)
{
    std::string path = ApplicationsFolder() + "/" + relativePath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The added lines follow the MimeType line directly, so they fall in the same group unless
    // they open another.
    WriteFile(path, "[Desktop Entry]\nType=Application\nName=" + relativePath + "\nExec=" + exec
            + "\nMimeType=" + types + "\n" + more);
}

bool PrivateDesktop::MakeDefault(const std::string& id, const std::string& type)
{
    // A failed start, a timeout and a non-zero exit all come back as false.
    ChildProcess tool({ "/usr/bin/xdg-mime", "default", id, type });
    return tool.Started() && tool.Wait() == 0;
}

}
