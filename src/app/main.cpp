#include "app/AppResources.h"
#include "app/Raydock.h"
#include "kit/qt/QtBackend.h"

#include <cstdio>

int main()
{
    // Trace lines go out whole as they are written, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RegisterAppResources();
    // The windows are drawn by Qt; the rest of the program knows only the kit.
    kit::qt::InstallDisplay();
    auto* application = new Raydock;
    application->Run();
    delete application;
    return 0;
}
