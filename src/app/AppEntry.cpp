#include "AppEntry.h"

#include "AppStartup.h"
#include "KestoraApp.h"
#include "core/Clock.h"
#include "core/MemoryTuning.h"

#include <QApplication>
#include <QCoroTask>
#include <QLayout>
#include <QWindow>
#include <QtDebug>

int kestoraRun(int argc, char** argv) {
    // Process settings that must precede any thread and any date read.
    Clock::keepSystemZoneLoaded();
    MemoryTuning::keepLargeBlocksForReuse();

    // The toolkit first: every platform service below needs it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestora"));
    QApplication::setOrganizationName(QStringLiteral("Kestora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestora"));

    AppStartup startup;
    QCoro::waitFor(startup.start());
    KestoraApp& window = startup.buildRoot();
    window.setWindowTitle(QStringLiteral("Kestora"));
    window.move(10, 10);
    window.resize(1280, 720);

    // The native window first: without one there is nothing to show.
    window.winId();
    if (!window.windowHandle()) {
        qCritical("Cannot create the main window");
        return 1;
    }
    // Lay out the first content before the window appears, so it never shows blank.
    window.ensurePolished();
    if (window.layout())
        window.layout()->activate();
    window.show();
    return app.exec();
}
