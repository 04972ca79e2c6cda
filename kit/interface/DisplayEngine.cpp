#include "kit/interface/DisplayEngine.h"

#include "kit/app/ApplicationPrivate.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

// Lets the application shut the display down after its last window.
class DisplayShutdown : public DisplayLink {
public:
    explicit DisplayShutdown(DisplayEngine* engine)
        : m_engine(engine)
    {
    }
    void Shutdown() override { m_engine->Shutdown(); }

private:
    DisplayEngine* m_engine;
};

std::atomic<DisplayEngineFactory> installedFactory { nullptr };

}

void InstallDisplayEngine(DisplayEngineFactory factory)
{
    installedFactory.store(factory);
}

DisplayEngine& Display()
{
    // Made once and never freed: windows of any thread may still hand it
    // their last requests while the process ends.
    static DisplayEngine* engine = [] {
        DisplayEngineFactory factory = installedFactory.load();
        if (factory == nullptr) {
            std::fputs("kit: no display is installed; call kit::qt::InstallDisplay() before the first window\n", stderr);
            std::abort();
        }
        DisplayEngine* made = factory().release();
        static DisplayShutdown link(made);
        InstallDisplay(&link);
        return made;
    }();
    return *engine;
}

}

rgb_color ui_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
        return kit::Display().PanelBackground();
    case B_DOCUMENT_BACKGROUND_COLOR:
        return make_color(255, 255, 255);
    default:
        return make_color(0, 0, 0);
    }
}

status_t beep()
{
    kit::Display().Beep();
    return B_OK;
}
