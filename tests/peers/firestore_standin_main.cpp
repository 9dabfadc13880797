// kestora_firestore_standin: the document-store stand-in as a program, keeping its documents in a
// file, for trial runs of the whole application against local peers.
#include "FirestoreStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// Adds the file's documents that are not stored yet (what a user changed stays). An error text, or empty.
QString seedDocuments(FirestoreStandIn& standIn, const QString& file) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return input.errorString();
    const QByteArray bytes = input.readAll();
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object,
    // so it is reported by the shape check below.
    const Json seed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    // The order matters: operator[] on a const object requires the key to exist, so contains() has
    // to come first.
    if (!seed.is_object() || !seed.contains("documents") || !seed["documents"].is_array())
        return QStringLiteral("expected {\"documents\": [...]}");
    // A missing "path" or "fields", or a segment that is not a string, throws here and becomes the
    // returned text. Documents ahead of the bad entry have already been put.
    try {
        for (const Json& document : seed["documents"]) {
            QStringList path;
            for (const Json& segment : document.at("path"))
                path << QString::fromStdString(segment.get<std::string>());
            // Document paths alternate collection and document id, so their length is even:
            // ["shops", "s1"] is accepted, while ["shops", "s1", "items"] names a collection and
            // is refused.
            if (path.isEmpty() || path.size() % 2 != 0)
                return QStringLiteral("not a document path: %1").arg(path.join(QLatin1Char('/')));
            if (!standIn.fields(path))
                standIn.putDocument(path, document.at("fields"));
        }
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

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
    const QCommandLineOption seed(
        QStringLiteral("seed"),
        QStringLiteral("JSON file of documents ({\"documents\": [{\"path\": [...], \"fields\": {...}}]}) "
                       "to add where no document of that path exists yet."),
        QStringLiteral("file"));
    parser.addOptions({port, project, key, data, open, seed});
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options that parsed.
    parser.process(app);

    FirestoreStandIn standIn(parser.value(project), parser.value(key));
    standIn.setAccessRules(!parser.isSet(open));
    // Has to come before seeding: documents kept in the file must already be there for
    // seedDocuments() to leave them alone. Without --data this step is skipped.
    if (parser.isSet(data) && !standIn.setStorageFile(parser.value(data))) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(parser.value(data)));
        return 1;
    }
    // A failed seed ends the program with status 1 rather than serving a partly filled store.
    if (parser.isSet(seed)) {
        if (const QString problem = seedDocuments(standIn, parser.value(seed)); !problem.isEmpty()) {
            std::fprintf(stderr, "cannot seed from %s: %s\n", qUtf8Printable(parser.value(seed)),
                         qUtf8Printable(problem));
            return 1;
        }
    }
    // Comes last in the setup, so that no client can connect before the stored and seeded
    // documents are in place.
    if (!standIn.listenOnLoopback(static_cast<quint16>(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qUtf8Printable(parser.value(port)));
        return 1;
    }
    // Prints the address actually in use; with the default port 0 this line is how whoever started
    // the program learns the port.
    std::printf("Firestore stand-in listening on %s\n", qUtf8Printable(standIn.baseUrl().toString()));
    // Output to a pipe is buffered and exec() keeps running, so without the flush a waiting parent
    // process might not see the address.
    std::fflush(stdout);
    return app.exec();
}
