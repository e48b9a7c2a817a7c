// Minimal forms of the services of modules still being written (see the
// header); each does only what start-up and the main loop need of it.
#include "CXStartup_standins.h"

#include "CXGlobals.h"

#include <clocale>
#include <fcntl.h>
#include <unistd.h>

CXObjectList *frontScripts = nullptr;
CXObjectList *backScripts = nullptr;

void osStartup() {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_COLLATE, "");
}

void osSetTimer(double) {}
void osKillChildProcesses() {}
void osRestoreSignals() {}

int osOpenDescriptor(const char *path, int flags) { return open(path, flags); }

void osGetCurrentDirectory(char *&directory) {
    directory = new char[4097];
    if (!getcwd(directory, 4095)) directory[0] = '\0';
}

void openSocketsUpdate() {}
