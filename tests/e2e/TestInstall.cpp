// The program installed as a user installs it, with `cmake --install` into
// a prefix of their own: the files are where a Linux desktop looks for
// them, the desktop's own tools accept them, and the installed program
// starts from its desktop entry and quits when the session asks it to.
#include "ChildProcess.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <sys/stat.h>

using testing_support::ChildProcess;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;

namespace {

class Install : public testing::Test {
protected:
    // Installs the build into prefix; the installer's exit status.
    int InstallInto(const std::string& prefix)
    {
        ChildProcess install({ CMAKE_COMMAND, "--install", SCENECASTER_BUILD_DIR, "--prefix", prefix });
        int status = install.Wait(std::chrono::seconds(60));
        if (status >= 0)
            install.WaitForStreamsToClose();
        installOutput = install.Output() + install.Errors();
        return status;
    }

    // Runs a program to its end; its exit status, with its output.
    static int Run(const std::vector<std::string>& argv, std::string* output = nullptr,
        const std::vector<std::string>& environment = {})
    {
        ChildProcess program(argv, environment);
        int status = program.Wait(std::chrono::seconds(60));
        if (status >= 0)
            program.WaitForStreamsToClose();
        if (output)
            *output = program.Output() + program.Errors();
        return status;
    }

    // Starts the program as a desktop session would, waits until it has
    // taken charge of the session's quit signal, sends it and gives the
    // exit status.
    int StartAndQuit(const std::vector<std::string>& argv)
    {
        ChildProcess program(argv,
            { "HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home / "config", "QT_QPA_PLATFORM=offscreen" });
        if (!program.WaitUntilBlocking(SIGTERM))
            return -1;
        program.Signal(SIGTERM);
        int status = program.Wait(std::chrono::seconds(30));
        if (status >= 0)
            program.WaitForStreamsToClose();
        programErrors = program.Errors();
        return status;
    }

    Watchdog watchdog { "install", std::chrono::seconds(120) };
    TemporaryFolder folder;
    TemporaryFolder home;
    std::string installOutput;
    std::string programErrors;
};

// The value of key in the desktop entry's main group.
std::string DesktopValue(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// The command line an Exec value stands for, read by freedesktop.org's
// desktop entry rules: the string's escapes first, then quoted
// arguments, then the field codes, %F being the files opened.
std::vector<std::string> ExecCommand(const std::string& exec, const std::vector<std::string>& files)
{
    std::string value;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            char next = exec[++i];
            value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            value += exec[i];
        }
    }
    std::vector<std::string> argv;
    std::string argument;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size())
                argument += value[++i];
            else if (c == '"')
                quoted = false;
            else
                argument += c;
        } else if (c == '"') {
            quoted = inArgument = true;
        } else if (c == ' ') {
            if (inArgument)
                argv.push_back(argument);
            argument.clear();
            inArgument = false;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        argv.push_back(argument);
    std::vector<std::string> command;
    for (const std::string& word : argv) {
        if (word == "%F") {
            command.insert(command.end(), files.begin(), files.end());
            continue;
        }
        std::string plain;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%')
                ++i;
            plain += word[i];
        }
        command.push_back(plain);
    }
    return command;
}

bool Contains(const std::string& haystack, const std::string& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

}

TEST_F(Install, PutsTheProgramItsEntryItsIconsAndTheSceneTypeWhereTheDesktopLooks)
{
    std::string prefix = folder / "prefix";
    ASSERT_EQ(InstallInto(prefix), 0) << installOutput;
    std::string share = prefix + "/share";

    std::string program = prefix + "/bin/scenecaster";
    struct stat status {};
    ASSERT_EQ(stat(program.c_str(), &status), 0);
    EXPECT_TRUE(status.st_mode & S_IXUSR);
    // The resources travel inside the executable, not beside it.
    std::string executable = ReadFile(program);
    for (const char* resource : { "RDAbout.jpg", "icons/scenecaster-16.png", "icons/scenecaster-32.png" })
        EXPECT_TRUE(Contains(executable, ReadFile(std::string(SCENECASTER_SOURCE_DIR) + "/resources/" + resource)))
            << resource;

    for (int size : { 16, 32, 48, 128 }) {
        std::string icon = share + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size)
            + "/apps/scenecaster.png";
        int width = 0, height = 0;
        ASSERT_TRUE(testing_support::PngSize(icon, &width, &height)) << icon;
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
    }

    std::string entryPath = share + "/applications/scenecaster.desktop";
    std::string validation;
    EXPECT_EQ(Run({ "/usr/bin/desktop-file-validate", entryPath }, &validation), 0) << validation;
    EXPECT_EQ(validation, "");
    std::string entry = ReadFile(entryPath);
    EXPECT_EQ(DesktopValue(entry, "Icon"), "scenecaster");
    EXPECT_EQ(DesktopValue(entry, "TryExec"), program);
    EXPECT_EQ(DesktopValue(entry, "MimeType"), "text/x-povray;");
    EXPECT_EQ(ExecCommand(DesktopValue(entry, "Exec"), { "a.pov", "b.inc" }),
        (std::vector<std::string> { program, "a.pov", "b.inc" }));

    // The installation brought the prefix's MIME database and the desktop
    // entries' cache up to date: scenes and include files are POV-Ray's,
    // and this program is the one that opens them.
    EXPECT_TRUE(Exists(share + "/mime/packages/scenecaster-povray.xml"));
    std::string globs = ReadFile(share + "/mime/globs2");
    EXPECT_TRUE(Contains(globs, ":text/x-povray:*.pov\n")) << globs;
    EXPECT_TRUE(Contains(globs, ":text/x-povray:*.inc\n")) << globs;
    // NOTE: xdg-mime splits the data folders at blanks as well as at colons,
    // so in a prefix whose path holds a blank (as a user's may) it never
    // finds the cache; the cache is read as the desktop reads it instead.
    std::string cache = ReadFile(share + "/applications/mimeinfo.cache");
    EXPECT_TRUE(Contains(cache, "\ntext/x-povray=scenecaster.desktop;\n")) << cache;
    if (share.find(' ') == std::string::npos) {
        std::string opener;
        EXPECT_EQ(Run({ "/usr/bin/xdg-mime", "query", "default", "text/x-povray" }, &opener,
                      { "XDG_DATA_HOME=" + home / "data", "XDG_CONFIG_HOME=" + home / "config",
                          "XDG_DATA_DIRS=" + share + ":/usr/share" }),
            0);
        EXPECT_EQ(opener, "scenecaster.desktop\n");
    }

    EXPECT_EQ(StartAndQuit({ program }), 0) << programErrors;
}

TEST_F(Install, TheEntryStartsTheProgramWithTheFilesUnderAPrefixOfAnyName)
{
    // Spaces, quotes, a dollar and a per cent sign: each means something to
    // a desktop entry's command line.
    std::string prefix = folder / "my \"apps\" $HOME 100%";
    ASSERT_EQ(InstallInto(prefix), 0) << installOutput;
    std::string program = prefix + "/bin/scenecaster";
    std::string entryPath = prefix + "/share/applications/scenecaster.desktop";
    std::string validation;
    EXPECT_EQ(Run({ "/usr/bin/desktop-file-validate", entryPath }, &validation), 0) << validation;
    std::string entry = ReadFile(entryPath);
    EXPECT_EQ(DesktopValue(entry, "TryExec"), program);

    std::string scene = folder / "glass.pov";
    testing_support::WriteFile(scene, "sphere { 0, 1 }\n");
    std::vector<std::string> command = ExecCommand(DesktopValue(entry, "Exec"), { scene });
    ASSERT_EQ(command, (std::vector<std::string> { program, scene }));
    EXPECT_EQ(StartAndQuit(command), 0) << programErrors;
}
