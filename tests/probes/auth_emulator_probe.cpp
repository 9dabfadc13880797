// Starts an identity emulator through the tests' launcher, prints the emulator's process id and
// address, and then waits to be killed without stopping it: the launcher's test checks that the
// emulator goes with it.
#include "support/AuthEmulator.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AuthEmulator emulator;
    if (!emulator.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(emulator.errorText()));
        return 1;
    }
    std::printf("%lld %s\n", static_cast<long long>(emulator.processId()),
                emulator.baseUrl().toEncoded().constData());
    std::fflush(stdout);
    for (;;)
        pause();
}
