#pragma once

#include "data/models/InvoiceModel.h"

#include <QWidget>

class AppContext;
class PdfPreviewWidget;
class QPushButton;

// A full page showing one invoice as its printed document, in the thermal roll layout (at first) or
// the A4 layout, with "Print Now" and the preview's own print, share and back actions. The document
// is built from the shop's settings as they are now, so a reprint shows the current details.
class InvoicePreviewScreen : public QWidget {
    Q_OBJECT

public:
    InvoicePreviewScreen(AppContext& ctx, const InvoiceModel& invoice, QWidget* parent = nullptr);

    // Opens the page over `anchor`'s window; it deletes itself when closed. When the document cannot
    // be built, a red notice says so and nothing opens (null).
    static InvoicePreviewScreen* open(AppContext& ctx, const InvoiceModel& invoice, QWidget* anchor);

    bool isThermal() const { return _thermal; }
    void setThermal(bool thermal);
    // The document now shown.
    const QByteArray& document() const { return _document; }

signals:
    // A red message for the user: printing or saving failed.
    void failed(const QString& message);

private:
    void rebuild();
    void printNow();
    void share();

    AppContext& _ctx;
    InvoiceModel _invoice;
    bool _thermal = true;
    QByteArray _document;
    QPushButton* _thermalChoice;
    QPushButton* _a4Choice;
    PdfPreviewWidget* _preview;
};
