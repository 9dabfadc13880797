#pragma once

#include <QtGlobal>

class KestoraApp;

// The application library's entry point: the desktop shell hands over the process here.
Q_DECL_EXPORT int kestoraRun(int argc, char** argv);

// Readies the root as the program's main window, before it is shown: titled "Kestora", its origin at
// (10, 10) and its size 1280 × 720 logical pixels, its native window made and its first content laid
// out so it never shows blank. False when no native window could be made.
Q_DECL_EXPORT bool prepareMainWindow(KestoraApp& window);
