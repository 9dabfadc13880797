#pragma once

#include <QByteArray>
#include <QString>

// Where a finished document goes: the system's print dialog, or a file the user picks. The logic layer
// builds the bytes; an implementation in the application layer shows the dialogs.
class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;

    // Hands the document to the print dialog. True when it was printed, false when the user cancelled;
    // a failure of the print service throws AppError.
    virtual bool print(const QByteArray& pdf, const QString& documentName) = 0;
    // Offers to save the document under its name. True when it was written, false when the user
    // cancelled; a file that cannot be written throws AppError.
    virtual bool save(const QByteArray& pdf, const QString& documentName) = 0;
};
