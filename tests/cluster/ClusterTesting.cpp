/*
 * Gives the cluster tests their scenes, a render on this computer to compare with, and views of
 * jobs, folders and processes from outside the program. A test can write AnimationScene's text to
 * a file, hand RunnerOptions' result to RenderHere, and set the images against the cluster's with
 * DifferingPixels. Drive takes a job through to its end, while the Slurm and process helpers show
 * what is left running. The functions keep no state between calls.
 */
#include "ClusterTesting.h"

#include "povray/PovRayReach.h"
#include "povray/PovRayText.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include "base/Locations.h"
#include "kit/kernel/OS.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <unistd.h>

namespace cluster_testing {

std::string Gatherer()
{
    return SCENECASTER_GATHERER;
}

std::string AnimationScene(int failingFrame, int slowFrom, int slowTo)
{
    std::string scene = "#version 3.7;\n";
    // Stands ahead of the rest of the scene, so the failing frame stops before anything else is
    // parsed. With 0 the line is left out.
    if (failingFrame > 0)
        scene += "#if (frame_number = " + std::to_string(failingFrame) + ") #error \"boom in frame "
            + std::to_string(failingFrame) + "\" #end\n";
    scene += "#if (frame_number >= " + std::to_string(slowFrom) + " & frame_number <= " + std::to_string(slowTo) + ")\n"
             "  global_settings { assumed_gamma 1.0 }\n"
             "  light_source { <5, 10, -5> color rgb 1 area_light <4, 0, 0>, <0, 0, 4>, 48, 48 }\n"
             "  #declare I = 0;\n"
             "  #while (I < 400)\n"
             "    sphere { <mod(I, 20) - 10, 0, div(I, 20)>, 0.45 pigment { rgb 1 } finish { reflection 0.6 } }\n"
             "    #declare I = I + 1;\n"
             "  #end\n"
             "#else\n"
             "  global_settings { assumed_gamma 1.0 }\n"
             "#end\n"
             "camera { location <0, 1, -4> look_at <0, 0.5, 0> }\n"
             "light_source { <4, 5, -3> color rgb 1 }\n"
             "sphere { <-1.5 + 3 * clock, 0.5, 0>, 0.7 pigment { color rgb <1, 0.3, 0.2> } finish { reflection 0.3 } }\n"
             "plane { y, -0.5 pigment { checker color rgb 1 color rgb 0.2 } }\n";
    return scene;
}

std::vector<std::string> RunnerOptions(const std::string& scene, int width, int height, int firstFrame, int lastFrame)
{
    // As the runner names them to a POV-Ray that runs in the scene's folder:
    // by a way it reads, also from a user's deep folder.
    std::string folder = std::filesystem::path(scene).parent_path().string();
    // Where no way from the folder is found, the path is used as it was given.
    std::string input = PovRayWayTo(scene, folder).value_or(scene);
    std::string library = PovRayWayTo(folder, folder).value_or(folder);
    std::vector<std::string> options = { "+I" + PovRayPathText(input).value_or(input), "+W" + std::to_string(width),
        "+H" + std::to_string(height), "+Q9", "+A0.300000", "-P", "-D", "+B", "+GFpovrayfatal.txt",
        "+L" + PovRayPathText(library).value_or(library), "+FN" };
    // Without a last frame the options ask for a still image. Frames 1 to 10 add +KFI1 and +KFF10.
    if (lastFrame > 0) {
        options.push_back("+KFI" + std::to_string(firstFrame));
        options.push_back("+KFF" + std::to_string(lastFrame));
    }
    return options;
}

status_t RenderHere(const std::vector<std::string>& options, const std::string& sceneFolder,
    const std::string& outputFolder)
{
    std::vector<std::string> arguments = { "/usr/bin/povray" };
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The way is reckoned from the scene's folder because POV-Ray runs there. The slash at the end
    // makes the output a folder, in which POV-Ray names the images itself.
    std::string output = PovRayWayTo(outputFolder, sceneFolder).value_or(outputFolder) + "/";
    arguments.push_back("+O" + PovRayPathText(output).value_or(output));
    // Holds pointers into the strings of arguments, which must therefore not change or go away
    // before the launch.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The list ends with a null pointer, which the count given to load_image leaves out.
    argv.push_back(nullptr);
    team_launch launch;
    launch.working_directory = sceneFolder.c_str();
    // POV-Ray's banner and statistics are not the tests' business.
    launch.standard_error_listener = [](const char*, size_t) {};
    thread_id team = load_image(static_cast<int32>(arguments.size()), argv.data(), environ, launch);
    // A negative number is the error of the launch itself and is returned in place of an exit
    // status.
    if (team < 0)
        return team;
    status_t status = B_ERROR;
    // Two results are kept apart here: whether the waiting worked, and the status POV-Ray ended
    // with. Only when the waiting worked is the second one returned.
    if (status_t waited = wait_for_thread(team, &status); waited != B_OK)
        return waited;
    return status;
}

long DifferingPixels(const std::string& first, const std::string& second, const std::string& region)
{
    // The region is written behind each file name, as in "a.png[80x32+0+32]", so both images are
    // cropped alike.
    std::string suffix = region.empty() ? "" : "[" + region + "]";
    testing_support::ChildProcess compare({ "/usr/bin/compare", "-metric", "AE", first + suffix, second + suffix, "null:" });
    int status = compare.Wait(std::chrono::seconds(30));
    // The count is read only after the streams have closed, so that none of it is still on its
    // way.
    compare.WaitForStreamsToClose();
    // 0: alike, 1: different; the count goes to standard error.
    if (status != 0 && status != 1)
        return -1;
    char* end = nullptr;
    std::string count = compare.Errors();
    long pixels = std::strtol(count.c_str(), &end, 10);
    // strtol leaves end at the start when it finds no number. That gives -1, so text without a
    // count is not taken for 0 differing pixels.
    return end == count.c_str() ? -1 : pixels;
}

void Drive(ClusterJob& job, std::vector<ClusterProgress>* seen)
{
    while (!job.Finished()) {
        // The progress is noted after each look, the last one included, so seen ends with the
        // finished state. A job that had already finished adds nothing.
        job.Poll();
        if (seen != nullptr)
            seen->push_back(job.Progress());
        if (!job.Finished())
            snooze(ClusterJob::PollInterval);
    }
}

std::string Slurm(const std::vector<std::string>& argv, status_t* status)
{
    std::vector<std::string> command = argv;
    // Only the command's name is replaced by its full path; argv must hold at least that name.
    command[0] = Locations::FindExecutable(argv[0].c_str(), std::getenv("PATH"));
    testing_support::ChildProcess slurm(command);
    int exit = slurm.Wait(std::chrono::seconds(30));
    slurm.WaitForStreamsToClose();
    if (status != nullptr)
        *status = exit;
    return slurm.Output();
}

std::string Queue(const std::string& jobId)
{
    // -h leaves out the heading, so a job that is not listed gives no line; a listed one gives its
    // id and state, as in "12 RUNNING".
    return Slurm({ "squeue", "-h", "-j", jobId, "-o", "%i %T" });
}

std::vector<std::string> Entries(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    std::error_code error;
    // Opening and stepping both report through error instead of throwing: a missing folder gives
    // an empty list, and a failure on the way ends the list with what was found so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry->path().filename().string());
    }
    return found;
}

std::vector<int> PovRaysWith(const std::string& text)
{
    std::vector<int> found;
    // Text that is no absolute path can name no folder. The line break then stands for a folder
    // that matches nothing, as a process's folder begins with a slash.
    std::string realText = text.empty() || text.front() != '/' ? std::string("\n") : testing_support::RealPath(text);
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return found;
    while (dirent* entry = readdir(processes)) {
        int pid = std::atoi(entry->d_name);
        // Names in /proc that are no numbers come out of atoi as 0 and are passed over.
        if (pid <= 0)
            continue;
        // A process can end while its command line is read; ReadFile gives
        // what it got instead of throwing out of the listing.
        std::string line = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        // POV-Ray is given the scene by a way from the folder it runs in
        // where the scene's own path would not do: that folder counts too.
        char where[4096];
        std::string link = "/proc/" + std::to_string(pid) + "/cwd";
        // readlink puts no zero at the end, so the length it returns marks the end of the path. On
        // failure the folder stays empty.
        ssize_t length = readlink(link.c_str(), where, sizeof where - 1);
        std::string folder = length > 0 ? std::string(where, static_cast<size_t>(length)) : std::string();
        // The slash keeps a neighbour out: for /tmp/a the folder /tmp/a/b counts, but /tmp/ab does
        // not.
        bool named = line.find(text) != std::string::npos || folder == realText || folder.starts_with(realText + "/");
        if (line.find("povray") != std::string::npos && named && testing_support::ProcessAlive(pid))
            found.push_back(pid);
    }
    closedir(processes);
    return found;
}

}
