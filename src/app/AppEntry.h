#pragma once

#include <QtGlobal>

// The application library's entry point: the desktop shell hands over the process here.
Q_DECL_EXPORT int kestoraRun(int argc, char** argv);
