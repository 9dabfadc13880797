/*
 * Hands the command line to kestoraRun and returns its exit code.
 */
#include "app/AppEntry.h"

int main(int argc, char** argv) {
    return kestoraRun(argc, argv);
}
