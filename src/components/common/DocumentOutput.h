#pragma once

#include "services/DocumentPrinter.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

// Where the application's documents go: the system print dialog, with the document's own pages, and
// a save dialog offering the document's name in the documents folder. Each dialog has a test seam:
// an answer given beforehand is used once in its place, so tests never open a dialog.
class DocumentOutput : public DocumentPrinter {
public:
    explicit DocumentOutput(QWidget* parent = nullptr);

    bool print(const QByteArray& pdf, const QString& documentName) override;
    bool save(const QByteArray& pdf, const QString& documentName) override;

    // Paints pages of the document onto a paged device (a printer), each at its own page size, as images
    // of `dpi` dots per inch. Pages count from 0; -1 as the last page means the document's last.
    // Throws AppError when the bytes are no readable PDF or the device refuses a page.
    static void paintPages(const QByteArray& pdf, QPagedPaintDevice& device, int dpi, int firstPage = 0,
                           int lastPage = -1);

    // The print answer gets the printer as the dialog would show it (document name, first page's size)
    // and returns whether the user printed, after setting it up as the user would have (a printer or an
    // output file). The save answer gets the suggested path and returns the chosen one, "" to cancel.
    using PrintAnswer = std::function<bool(QPrinter& printer)>;
    using SaveAnswer = std::function<QString(const QString& suggestedPath)>;
    static void setNextPrintAnswer(PrintAnswer answer);
    static void setNextSaveAnswer(SaveAnswer answer);

    // The documents folder that save dialogs open in (KESTORA_DOCUMENTS_DIR overrides it).
    static QString documentsFolder();

private:
    QPointer<QWidget> _parent;
};
