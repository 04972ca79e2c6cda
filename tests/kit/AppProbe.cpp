// Reports what the application object hears at launch, one line each, so a
// test can start it with a command line and read the result.
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

#include <cstdio>
#include <string>

namespace {

class Probe : public BApplication {
public:
    Probe()
        : BApplication("application/x-vnd.kit-test-probe")
    {
    }

    // Counts the program's name in argc but prints from index 1, so one option gives "argv 2
    // [option]".
    void ArgvReceived(int32 argc, char** argv) override
    {
        std::printf("argv %d", argc);
        for (int32 i = 1; i < argc; ++i) {
            std::printf(" [%s]", argv[i]);
            // Noted here because ReadyToRun() comes later and decides by it whether to quit.
            if (std::string(argv[i]) == "--wait-for-a-signal")
                waitForSignal = true;
        }
        std::printf("\n");
    }

    void RefsReceived(BMessage* message) override
    {
        entry_ref ref;
        // FindRef() fails at the first index past the last ref, which ends the loop.
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; ++i) {
            BPath path(&ref);
            std::printf("ref %s\n", path.Path());
        }
    }

    void ReadyToRun() override
    {
        std::printf("ready\n");
        // Output to a pipe is held in a buffer, so without the flush a test waiting for "ready"
        // before it sends a signal would wait in vain.
        std::fflush(stdout);
        if (!waitForSignal)
            PostMessage(B_QUIT_REQUESTED);
    }

    bool QuitRequested() override
    {
        std::printf("quit requested\n");
        return BApplication::QuitRequested();
    }

private:
    bool waitForSignal = false;
};

}

int main()
{
    auto* probe = new Probe;
    probe->Run();
    delete probe;
    // Reached after Run() has returned and the application has been deleted, so this line vouches
    // for both.
    std::printf("done\n");
    return 0;
}
