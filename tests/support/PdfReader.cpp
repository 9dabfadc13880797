#include "PdfReader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <stdexcept>

PdfReader::PdfReader(const QByteArray& pdf) {
    if (!_dir.isValid())
        throw std::runtime_error("PdfReader: no temporary folder");
    _path = _dir.filePath(QStringLiteral("document.pdf"));
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        throw std::runtime_error("PdfReader: cannot write the document");
}

QString PdfReader::run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error(
            QStringLiteral("%1 %2 failed: %3")
                .arg(program, arguments.join(u' '), QString::fromUtf8(process.readAllStandardError()))
                .toStdString());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfReader::pageCount() const {
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const auto match = pages.match(run(QStringLiteral("pdfinfo"), {_path}));
    if (!match.hasMatch())
        throw std::runtime_error("pdfinfo printed no page count");
    return match.captured(1).toInt();
}

QSizeF PdfReader::pageSize(int page) const {
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"),
                                         QRegularExpression::MultilineOption);
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                                         QStringLiteral("-l"), QString::number(page), _path});
    const auto match = size.match(info);
    if (!match.hasMatch())
        throw std::runtime_error("pdfinfo printed no page size");
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

QString PdfReader::text(int page) const {
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << _path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QList<PdfReader::Word> PdfReader::words() const {
    return readBoxes(nullptr);
}

QList<PdfReader::Word> PdfReader::readBoxes(QList<QSizeF>* pageSizes) const {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), _path, QStringLiteral("-")});
    QList<Word> result;
    QXmlStreamReader xml(html);
    int page = 0;
    const auto number = [&](const char* name) {
        return xml.attributes().value(QLatin1String(name)).toDouble();
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
            if (pageSizes)
                pageSizes->append(QSizeF(number("width"), number("height")));
        } else if (xml.name() == QLatin1String("word")) {
            const QRectF box(QPointF(number("xMin"), number("yMin")),
                             QPointF(number("xMax"), number("yMax")));
            result.append({page, xml.readElementText(), box});
        }
    }
    if (xml.hasError())
        throw std::runtime_error("pdftotext -bbox printed unreadable XHTML");
    return result;
}

QStringList PdfReader::layoutFaults(double margin) const {
    // Poppler's word boxes span the font's whole ascent and descent, so the boxes of two lines set
    // directly under each other touch; a small inset keeps touching from counting as overprinting.
    constexpr double kTolerance = 0.5;
    QList<QSizeF> sizes;
    const QList<Word> all = readBoxes(&sizes);
    const auto describe = [](const Word& word) {
        return QStringLiteral("page %1 \"%2\" at (%3, %4)-(%5, %6)")
            .arg(word.page)
            .arg(word.text)
            .arg(word.box.left(), 0, 'f', 1)
            .arg(word.box.top(), 0, 'f', 1)
            .arg(word.box.right(), 0, 'f', 1)
            .arg(word.box.bottom(), 0, 'f', 1);
    };
    QStringList faults;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Word& word = all.at(i);
        const QSizeF page = sizes.value(word.page - 1);
        const QRectF printable(margin - kTolerance, margin - kTolerance,
                               page.width() - 2 * margin + 2 * kTolerance,
                               page.height() - 2 * margin + 2 * kTolerance);
        if (!printable.contains(word.box))
            faults << QStringLiteral("outside the margins: ") + describe(word);
        const QRectF inner = word.box.adjusted(kTolerance, kTolerance, -kTolerance, -kTolerance);
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            const Word& other = all.at(j);
            if (other.page == word.page &&
                inner.intersects(other.box.adjusted(kTolerance, kTolerance, -kTolerance, -kTolerance)))
                faults << QStringLiteral("overlap: ") + describe(word) + QStringLiteral(" and ") +
                              describe(other);
        }
    }
    return faults;
}

bool PdfReader::allFontsEmbedded() const {
    const QStringList lines = run(QStringLiteral("pdffonts"), {_path}).split(u'\n', Qt::SkipEmptyParts);
    // Two heading lines, then one line per font whose "emb" column is yes or no.
    if (lines.size() < 3)
        return false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!lines.at(i).contains(
                QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
            return false;
    }
    return true;
}

QStringList PdfReader::barcodes(int page, int dpi) const {
    const QString prefix = _dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), _path, prefix});
    // zbarimg exits with 4 when it finds nothing: that is an answer here, not a failure.
    QProcess process;
    process.start(QStringLiteral("zbarimg"),
                  {QStringLiteral("-q"), QStringLiteral("--raw"), prefix + QStringLiteral(".png")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        (process.exitCode() != 0 && process.exitCode() != 4))
        throw std::runtime_error("zbarimg failed");
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
