/*
 * Sends a finished PDF to a printer or a file. print() and paintPages() load the bytes through
 * LoadedPdf, which throws on an unreadable or empty document, then share paint(), which renders
 * page after page as an image and draws it on the device. save() and printing to a PDF file write
 * the original bytes through writeFile() instead. A cancelled dialog gives false, while a failure
 * throws AppError. The prepared answers sit in two static slots shared by all instances and are
 * emptied when taken.
 */
#include "DocumentOutput.h"

#include "core/Errors.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Returned by reference so that setNextPrintAnswer() can fill the slot and print() can empty it;
// an empty function means the dialog is shown.
DocumentOutput::PrintAnswer& nextPrintAnswer() {
    static DocumentOutput::PrintAnswer answer;
    return answer;
}

DocumentOutput::SaveAnswer& nextSaveAnswer() {
    static DocumentOutput::SaveAnswer answer;
    return answer;
}

// Printers get page images no finer than this: enough for print, and an A4 page stays near 35 MB.
constexpr int kMaxPrintDpi = 300;

// A PDF read from memory; the buffer must outlive the document's use of it.
class LoadedPdf {
public:
    explicit LoadedPdf(const QByteArray& pdf) : _bytes(pdf), _buffer(&_bytes) {
        _buffer.open(QIODevice::ReadOnly);
        _document.load(&_buffer);
        if (_document.status() != QPdfDocument::Status::Ready || _document.pageCount() < 1)
            throw AppError(QStringLiteral("The document to print could not be read"));
    }
    QPdfDocument& document() { return _document; }

private:
    // The order of these members matters: the buffer points at _bytes and the document reads from
    // the buffer. Members are destroyed in reverse, so the document goes first.
    QByteArray _bytes;
    QBuffer _buffer;
    QPdfDocument _document;
};

QPageLayout pageLayoutOf(QPdfDocument& document, int page) {
    return QPageLayout(
        QPageSize(document.pagePointSize(page), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void paint(QPdfDocument& document, QPagedPaintDevice& device, int dpi, int first, int last) {
    // LoadedPdf guarantees at least one page, so the clamp bounds are valid. last is clamped
    // against the corrected first: with 3 pages, 5 to 1 becomes 2 to 2, the last page alone.
    first = std::clamp(first, 0, document.pageCount() - 1);
    last = last < 0 ? document.pageCount() - 1 : std::clamp(last, first, document.pageCount() - 1);
    QPainter painter;
    for (int page = first; page <= last; ++page) {
        // The layout goes in before begin() or newPage() so that the page about to start takes
        // this page's size.
        device.setPageLayout(pageLayoutOf(document, page));
        if (page == first) {
            if (!painter.begin(&device))
                throw AppError(QStringLiteral("The printer could not start the document"));
        } else if (!device.newPage()) {
            throw AppError(QStringLiteral("The printer could not start page %1").arg(page + 1));
        }
        const QSizeF points = document.pagePointSize(page);
        const QImage image = document.render(page, (points * dpi / 72.0).toSize());
        if (image.isNull())
            throw AppError(QStringLiteral("Page %1 could not be drawn for the printer").arg(page + 1));
        // A PDF point is 1/72 inch. The target is in device dots and the image has its own dpi: a
        // width of 595 points gives 2479 pixels at 300 dpi, stretched over about 9917 dots on a
        // 1200 dpi device.
        const QRectF target(0, 0, points.width() * device.logicalDpiX() / 72.0,
                            points.height() * device.logicalDpiY() / 72.0);
        painter.drawImage(target, image);
    }
    if (!painter.end())
        throw AppError(QStringLiteral("The printer could not finish the document"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a short or
    // failed write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
}

} // namespace

DocumentOutput::DocumentOutput(QWidget* parent) : _parent(parent) {}

void DocumentOutput::setNextPrintAnswer(PrintAnswer answer) {
    nextPrintAnswer() = std::move(answer);
}

void DocumentOutput::setNextSaveAnswer(SaveAnswer answer) {
    nextSaveAnswer() = std::move(answer);
}

QString DocumentOutput::documentsFolder() {
    const QString overridden = qEnvironmentVariable("KESTORA_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void DocumentOutput::paintPages(const QByteArray& pdf, QPagedPaintDevice& device, int dpi, int firstPage,
                                int lastPage) {
    LoadedPdf loaded(pdf);
    paint(loaded.document(), device, dpi, firstPage, lastPage);
}

bool DocumentOutput::print(const QByteArray& pdf, const QString& documentName) {
    LoadedPdf loaded(pdf);
    QPdfDocument& document = loaded.document();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(document, 0));

    bool accepted = false;
    if (PrintAnswer answer = std::exchange(nextPrintAnswer(), {})) {
        accepted = answer(printer);
    } else {
        QPrintDialog dialog(&printer, _parent);
        dialog.setWindowTitle(QStringLiteral("Print ") + documentName);
        dialog.setMinMax(1, document.pageCount());
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return false;

    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Printing to a file keeps the document itself, text and all, rather than pictures of its pages.
        if (printer.outputFileName().isEmpty())
            throw AppError(QStringLiteral("No file was chosen to print to"));
        writeFile(printer.outputFileName(), pdf);
        return true;
    }
    int first = 0;
    int last = -1;
    // The dialog counts pages from 1 and paint() from 0: 2 to 4 becomes 1 to 3. An end before the
    // start prints the start page alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::max(printer.toPage(), printer.fromPage()) - 1;
    }
    // The number of copies travels with the job: the print system makes them.
    paint(document, printer, std::min(printer.resolution(), kMaxPrintDpi), first, last);
    if (printer.printerState() == QPrinter::Error)
        throw AppError(QStringLiteral("The printer reported an error"));
    return true;
}

bool DocumentOutput::save(const QByteArray& pdf, const QString& documentName) {
    const QString suggested = QDir(documentsFolder()).filePath(documentName);
    QString path;
    if (SaveAnswer answer = std::exchange(nextSaveAnswer(), {}))
        path = answer(suggested);
    else
        path = QFileDialog::getSaveFileName(_parent, QStringLiteral("Save PDF"), suggested,
                                            QStringLiteral("PDF documents (*.pdf)"));
    if (path.isEmpty())
        return false;
    writeFile(path, pdf);
    return true;
}
