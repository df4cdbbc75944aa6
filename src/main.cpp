// Streicher: a small window whose button sets a disc bouncing over the whole
// screen. To understand everything else, start reading here: the application
// object is initialized, the window is created from its stored form, and the
// message loop runs until the window is closed.
#include <cstdio>
#include <exception>

#include "core/Maler.h"
#include "platform/Application.h"

int main() {
    try {
        platform::Application.Initialize();
        platform::Application.CreateForm(Streicher);
        platform::Application.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "streicher: %s\n", error.what());
        return 1;
    }
    return 0;
}
