#include "AppEntry.h"

#include "AppStartup.h"
#include "KestoraApp.h"
#include "core/Clock.h"
#include "core/MemoryTuning.h"

#include <QApplication>
#include <QCoroTask>
#include <QLayout>
#include <QMessageBox>
#include <QWindow>
#include <QtDebug>

bool prepareMainWindow(KestoraApp& window) {
    window.setWindowTitle(QStringLiteral("Kestora"));
    window.move(10, 10);
    window.resize(1280, 720);

    // The native window first: without one there is nothing to show.
    window.winId();
    if (!window.windowHandle())
        return false;
    // Lay out the first content before the window appears, so it never shows blank.
    window.ensurePolished();
    if (window.layout())
        window.layout()->activate();
    return true;
}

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
    if (const QString error = startup.storeError(); !error.isEmpty()) {
        qCritical("Kestora cannot open its data: %s", qUtf8Printable(error));
        // Nobody sees a dialog on a screenless platform; the line above is the message there.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QStringLiteral("Kestora"),
                                  QStringLiteral("Kestora cannot open its data.\n\n") + error);
        return 1;
    }
    KestoraApp& window = startup.buildRoot();
    if (!prepareMainWindow(window)) {
        qCritical("Cannot create the main window");
        return 1;
    }
    window.show();
    return app.exec();
}
