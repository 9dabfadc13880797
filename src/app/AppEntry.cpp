#include "AppEntry.h"

#include "data/database/DatabaseHelper.h"

#include <QApplication>
#include <QDebug>
#include <QMainWindow>

int kestoraRun(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestora"));
    QApplication::setOrganizationName(QStringLiteral("Kestora"));

    // Open the signed-out store (creating it when new); a failure is logged and start-up goes on.
    try {
        DatabaseHelper::instance().database();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Database init: " + QString::fromUtf8(error.what());
    }

    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Kestora"));
    window->move(10, 10);
    window->resize(1280, 720);
    window->show();
    if (!window->isVisible())
        return 1;
    return app.exec();
}
