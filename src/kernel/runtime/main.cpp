// Process entry of the engine: start up, run the main loop, shut down.
#include "CXStartup.h"

int main(int argc, char **argv, char **envp) {
    if (!initialize(argc, argv, envp, nullptr, nullptr)) return -1;
    runMainLoop();
    return shutdown();
}
