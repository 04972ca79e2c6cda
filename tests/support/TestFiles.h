#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it
// when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const char* under = nullptr);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(const std::string& leaf) const { return path + "/" + leaf; }

private:
    std::string path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool Exists(const std::string& path);
std::string RealPath(const std::string& path);
// Whether every byte of the text is ASCII.
bool IsAscii(const std::string& text);
void RemoveTree(const std::string& path);

// Every process whose command line starts with the given executable path
// and, when marker is given, has an argument equal to it.
std::vector<int> ProcessesRunning(const std::string& executable, const std::string& marker = "");
// An argument no other process of this machine carries: it tells a test's
// own processes from those of tests running beside it.
std::string UniqueMarker(const char* what);
bool ProcessAlive(int pid);
// Entries of a folder whose names do not start with a dot; -1 when it
// cannot be read.
int CountEntries(const std::string& folder);
// Entries of /proc/self/fd and /proc/self/task.
int CountOpenDescriptors();
int CountThreads();

// Path of a helper program built next to the tests.
std::string HelperPath(const char* name);
// A file of the project's sources, by its path from the top.
std::string SourcePath(const std::string& relative);
// The text of the demonstration scene the project ships.
std::string DemoSceneText();
// Writes a scene file called name into folder, made when missing; its path.
std::string WriteScene(const std::string& folder, const std::string& name, const std::string& text);

// The environment for a program a test starts: this process's, with the
// given "NAME=value" variables in front, where they win over the same name
// further on. Envp() is the array posix_spawn takes, valid while this lives.
class SpawnEnvironment {
public:
    explicit SpawnEnvironment(const std::vector<std::string>& extra);
    SpawnEnvironment(const SpawnEnvironment&) = delete;
    SpawnEnvironment& operator=(const SpawnEnvironment&) = delete;
    char** Envp() { return pointers.data(); }

private:
    std::vector<std::string> variables;
    std::vector<char*> pointers;
};

}
