#include "RenderTesting.h"

#include "app/Messages.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "render/Scenecaster.h"

#include <cstdlib>
#include <unistd.h>

namespace render_testing {

namespace {

constexpr uint32 Flush = 'flsh';

uint32 BigEndian(const std::string& bytes, size_t at)
{
    uint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8>(bytes[at + i]);
    return value;
}

}

DoneListener::DoneListener()
    : BLooper("done listener")
{
}

void DoneListener::Listen(Scenecaster* watched)
{
    runner = watched;
    runner->SetTarget(this);
}

void DoneListener::MessageReceived(BMessage* message)
{
    if (message->what != ZV_RENDER_DONE && message->what != Flush) {
        BLooper::MessageReceived(message);
        return;
    }
    std::lock_guard guard(mutex);
    if (message->what == ZV_RENDER_DONE)
        reports.push_back(runner->exitStatus);
    else
        ++flushes;
    changed.notify_all();
}

std::vector<status_t> DoneListener::WaitForReports(size_t count)
{
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] { return reports.size() >= count; });
    return reports;
}

std::vector<status_t> DoneListener::ReportsSoFar()
{
    int target;
    {
        std::lock_guard guard(mutex);
        target = flushes + 1;
    }
    PostMessage(Flush);
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] { return flushes >= target; });
    return reports;
}

Listening::Listening(Scenecaster& runner)
    : listener(new DoneListener)
{
    listener->Listen(&runner);
    listener->Run();
}

Listening::~Listening()
{
    listener->Lock();
    listener->Quit();
}

StandIn::StandIn(const char* name)
    : link(folder / name)
    , recordFile(folder / "record")
    , searchPath("PATH", folder.Path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"))
    , recordTo("RECORDER_OUT", recordFile)
{
    if (symlink(testing_support::HelperPath("argv-recorder").c_str(), link.c_str()) != 0)
        std::abort();
}

std::vector<std::string> StandIn::Record() const
{
    std::string record = testing_support::ReadFile(recordFile);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\0', start);
        if (end == std::string::npos)
            end = record.size();
        parts.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void StandIn::ForgetRecord() const
{
    unlink(recordFile.c_str());
}

void WaitUntil(const std::function<bool()>& condition)
{
    while (!condition())
        snooze(5000);
}

std::vector<int> ProcessesIn(const std::string& executable, const std::string& folder)
{
    std::vector<int> found;
    for (int pid : testing_support::ProcessesRunning(executable)) {
        char where[4096];
        std::string link = "/proc/" + std::to_string(pid) + "/cwd";
        ssize_t length = readlink(link.c_str(), where, sizeof where - 1);
        if (length > 0 && std::string(where, static_cast<size_t>(length)) == testing_support::RealPath(folder))
            found.push_back(pid);
    }
    return found;
}

ImageSize PngSize(const std::string& path)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    std::string bytes = testing_support::ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    return { BigEndian(bytes, 16), BigEndian(bytes, 20) };
}

}
