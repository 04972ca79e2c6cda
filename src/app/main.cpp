#include "app/AppResources.h"
#include "app/Raydock.h"

#include <cstdio>

int main()
{
    // Trace lines go out whole as they are written, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RegisterAppResources();
    auto* application = new Raydock;
    application->Run();
    delete application;
    return 0;
}
