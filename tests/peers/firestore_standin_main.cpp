// kestora_firestore_standin: the document-store stand-in as a program, keeping its documents in a
// file, for trial runs of the whole application against local peers.
#include "FirestoreStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for the Firestore REST v1 document API."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption project(QStringLiteral("project"), QStringLiteral("Project id."),
                                     QStringLiteral("id"), QStringLiteral("demo-kestora"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QStringLiteral("The web API key requests must carry."),
                                 QStringLiteral("key"), QStringLiteral("demo-key"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("File that keeps the documents."),
                                  QStringLiteral("file"));
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("No access rules: any request with the key is allowed."));
    parser.addOptions({port, project, key, data, open});
    parser.process(app);

    FirestoreStandIn standIn(parser.value(project), parser.value(key));
    standIn.setAccessRules(!parser.isSet(open));
    if (parser.isSet(data) && !standIn.setStorageFile(parser.value(data))) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(parser.value(data)));
        return 1;
    }
    if (!standIn.listenOnLoopback(static_cast<quint16>(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qUtf8Printable(parser.value(port)));
        return 1;
    }
    std::printf("Firestore stand-in listening on %s\n", qUtf8Printable(standIn.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
