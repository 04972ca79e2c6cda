#include "render/ThisComputer.h"

#include "render/FileState.h"
#include "render/FramePool.h"
#include "render/FramePoolPlan.h"
#include "render/PovRayLinks.h"
#include "render/PovRayTeam.h"
#include "render/ProgressMessages.h"
#include "render/RunLeftovers.h"
#include "render/WriteFolder.h"

#include "povray/PovRayConsole.h"
#include "povray/PovRayErrorPlace.h"
#include "povray/PovRayFatalText.h"

#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

#include <cstdio>
#include <sys/stat.h>

// A stop must leave no POV-Ray behind, whenever it comes. The runner marks
// the run stopped and takes the POV-Ray team it was told of under its lock;
// Launched tells it under the same lock, or says the run is marked already,
// and the team is then killed here. Whichever comes first, one of them sees
// the other's write. A team that was killed before anyone waited for it is
// never started at all. A pool is ended the same way, by its Stop.

namespace {

// What POV-Ray 3.7 exits with when its render was cancelled: its display
// closed, or an interrupt or termination signal.
constexpr status_t CancelledStatus = 2;

// Removes a file the run made, also from a folder made read-only during the
// run: where that folder is this user's, its owner may write to it again
// for the removal alone, and it keeps the permissions it was given. A run
// leaves nothing of its own behind, such as a render state as large as the
// image would have been.
status_t RemoveRunsFile(const std::string& path, bool unlessOpenForWriting)
{
    BEntry file(path.c_str());
    status_t removed = unlessOpenForWriting ? file.RemoveUnlessOpenForWriting() : file.Remove();
    BPath parent(path.c_str(), nullptr, false);
    if (removed != B_PERMISSION_DENIED || parent.GetParent(&parent) != B_OK)
        return removed;
    BEntry folder(parent.Path(), true);
    struct stat info;
    if (folder.GetStat(&info) != B_OK || (info.st_mode & S_IWUSR) != 0)
        return removed;
    mode_t permissions = info.st_mode & 07777;
    // Refused unless the folder is this user's.
    if (folder.SetPermissions(permissions | S_IWUSR) != B_OK)
        return removed;
    removed = unlessOpenForWriting ? file.RemoveUnlessOpenForWriting() : file.Remove();
    folder.SetPermissions(permissions);
    return removed;
}

// POV-Ray's words as the user reads them: the folders it reached through
// links named by their own paths, the place on one line so that no path is
// broken.
std::string InRealPaths(const RenderLaunch& launch, std::string error)
{
    if (launch.links == nullptr || !launch.links->Made())
        return error;
    return launch.links->InRealPaths(PovRayErrorPlace::WithPlaceUnbroken(error));
}

}

int32 ThisComputer::MostThreads() const
{
    system_info machine;
    return get_system_info(&machine) == B_OK ? machine.cpu_count : 1;
}

RenderEnd ThisComputer::Render(const RenderLaunch& launch, EngineRun& run)
{
    // A file of this run's name can only be a leftover of an earlier process
    // that had this one's id: its text is not this run's. Those of runs that
    // ended without their program go too.
    BEntry(launch.fatalFile.c_str()).Remove();
    if (BPath fatal(launch.fatalFile.c_str(), nullptr, false); fatal.Path() != nullptr) {
        BPath folder;
        if (fatal.GetParent(&folder) == B_OK)
            RunLeftovers::RemoveEnded(folder.Path(), launch.givenFatalLeaf);
    }
    std::vector<FileState> statesBefore;
    for (const std::string& state : launch.stateFiles)
        statesBefore.push_back(FileState::Of(state));

    // An animation goes to a pool where it can be split, and where the pool
    // would run more than the one POV-Ray that renders it as it is.
    RenderEnd end;
    std::optional<FramePoolPlan> plan;
    if (FramePoolPlan::CanSplit(launch.arguments))
        plan.emplace(launch.arguments, FramePoolMachine::ThisComputer());
    if (plan && plan->Processes() > 1)
        end = RenderInPool(*plan, launch, run);
    else
        end = RenderAlone(launch, run);

    // The render state POV-Ray left for a continue the program never asks
    // for goes, if this run wrote it and no other POV-Ray is writing it now.
    for (size_t index = 0; index < launch.stateFiles.size(); ++index) {
        if (statesBefore[index].WrittenSince(launch.stateFiles[index]))
            RemoveRunsFile(launch.stateFiles[index], true);
    }
    if (!end.stopped)
        Explain(launch, end);
    return end;
}

RenderEnd ThisComputer::RenderAlone(const RenderLaunch& launch, EngineRun& run)
{
    RenderEnd end;
    end.displayPossible = true;
    // POV-Ray's progress goes where the end of the render goes.
    end.console = std::make_shared<PovRayConsole>(ProgressMessages(run.Target()));
    end.console->SetFrameStep(launch.frameStep);
    // Its console may name the run's fatal-error file, which is the
    // program's own business; such lines are not shown.
    if (BPath fatal(launch.fatalFile.c_str(), nullptr, false); fatal.Leaf() != nullptr)
        end.console->LeaveOut(fatal.Leaf());
    // A stop that came while the folder was looked through starts no POV-Ray
    // at all, rather than one that is killed at once beside the next run's.
    if (run.Stopped()) {
        end.stopped = true;
        return end;
    }
    std::shared_ptr<PovRayConsole> console = end.console;
    thread_id team = LoadPovRay(launch.arguments, launch.folder,
        [console](const char* data, size_t length) { console->Feed(data, length); });
    if (team < 0) {
        std::fputs("Scenecaster::ThreadMain() : load_image() error\n", stderr);
        std::string executable = launch.arguments.empty() ? std::string() : launch.arguments[0];
        end.status = team;
        end.error = "POV-Ray could not be started: " + executable + ": " + status_text(team);
        end.errorIsPovRays = false;
        return end;
    }
    // A stopped run's team is not published: a later run's may be there.
    if (!run.Launched(team))
        KillTeamOf(team);
    // Waiting starts POV-Ray. When the wait itself fails, its status stands
    // in for POV-Ray's: it is not 0, so the run is not taken for a success.
    if (status_t waited = wait_for_thread(team, &end.status); waited != B_OK)
        end.status = waited;

    // POV-Ray has gone. Its fatal-error file is read, and goes.
    end.stopped = run.Stopped();
    if (!end.stopped && end.status != B_OK)
        end.error = InRealPaths(launch, PovRayFatalText::Read(launch.fatalFile));
    RemoveRunsFile(launch.fatalFile, false);
    return end;
}

RenderEnd ThisComputer::RenderInPool(const FramePoolPlan& plan, const RenderLaunch& launch, EngineRun& run)
{
    RenderEnd end;
    auto pool = std::make_shared<FramePool>(plan,
        FramePool::Launch { launch.arguments, launch.folder, launch.fatalFile, launch.scene }, run.Target());
    // Stop! ends every POV-Ray of the pool; quitting hands the frames not
    // yet started to POV-Rays of their own, so the render still comes to
    // its end without the program.
    if (!run.OnStop([pool] { pool->Stop(); }) || !run.OnQuit([pool] { pool->HandOver(); })) {
        end.stopped = true;
        return end;
    }
    FramePool::Result result = pool->Run();
    end.status = result.status;
    end.console = result.console;
    end.stopped = result.stopped || run.Stopped();
    if (end.stopped)
        return end;
    if (!result.launched) {
        std::fputs("Scenecaster::ThreadMain() : load_image() error\n", stderr);
        std::string executable = launch.arguments.empty() ? std::string() : launch.arguments[0];
        end.error = "POV-Ray could not be started: " + executable + ": " + status_text(result.status);
        end.errorIsPovRays = false;
        return end;
    }
    end.error = InRealPaths(launch, result.fatalText);
    return end;
}

// Closing POV-Ray's display cancels the render; POV-Ray says no more than
// that it was cancelled "by user". A scene that went away since it was
// chosen is one POV-Ray "cannot open", and it names no file. A folder that
// went away during the render, or could no longer be written, leaves POV-Ray
// no file to say it in: its console ends in pages of statistics and "Cannot
// open file.". Each is said in a sentence of the program's own.
void ThisComputer::Explain(const RenderLaunch& launch, RenderEnd& end)
{
    if (end.status == B_OK || !end.errorIsPovRays)
        return;
    bool cancelled = end.status == CancelledStatus && launch.display;
    if (!cancelled && !launch.scene.empty() && !BEntry(launch.scene.c_str(), true).IsFile()) {
        end.error = "The scene " + launch.scene + " was no longer there: it was moved or deleted after it was chosen.";
        end.errorIsPovRays = false;
        return;
    }
    if (!end.error.empty())
        return;
    status_t unusable = B_OK;
    std::string folderProblem = launch.writeFolder.empty()
        ? std::string()
        : WriteFolderProblemAfter(launch.writeFolder, launch.writeFolderName, &unusable);
    if (cancelled)
        end.error = "The render was cancelled in POV-Ray's display.";
    else if (!folderProblem.empty())
        end.error = folderProblem;
    end.errorIsPovRays = end.error.empty();
}
