// Minimal forms of the services of modules still being written (see the
// header); each does only what start-up and the main loop need of it.
#include "CXStartup_standins.h"

void openSocketsUpdate() {}
