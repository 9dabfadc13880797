#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Reads a PDF with the tools a person would use: poppler's pdfinfo, pdftotext, pdffonts and pdftoppm,
// and zbarimg for barcodes. Each call runs the tool on a copy of the bytes in a temporary folder and
// throws std::runtime_error when the tool fails, so a broken document fails the test.
class PdfReader {
public:
    struct Word {
        int page = 0; // from 1
        QString text;
        QRectF box; // in points, from the page's top-left corner
    };

    explicit PdfReader(const QByteArray& pdf);

    QString path() const { return _path; }
    int pageCount() const;
    QSizeF pageSize(int page) const; // points
    // The text laid out as on the page (pdftotext -layout); page 0 means every page.
    QString text(int page = 0) const;
    QList<Word> words() const;
    // Words that leave the page less `margin` on every side, or overlap another word on their page, one
    // line each; empty when every word sits clear inside the printable area.
    QStringList layoutFaults(double margin) const;
    // Every font of the document is embedded in it.
    bool allFontsEmbedded() const;
    // The barcodes zbarimg reads on the page rendered at the given resolution.
    QStringList barcodes(int page = 1, int dpi = 300) const;

private:
    QString run(const QString& program, const QStringList& arguments) const;
    QList<Word> readBoxes(QList<QSizeF>* pageSizes) const;

    QTemporaryDir _dir;
    QString _path;
};
