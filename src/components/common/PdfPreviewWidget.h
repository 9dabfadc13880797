#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QWidget>

class QPdfDocument;
class QPdfView;

// Shows a PDF document built in memory, every page one under the other, each page drawn at most a
// given number of pixels wide (400 for a roll receipt, 700 for A4) and narrower when the widget is.
class PdfPreviewWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThermalWidth = 400;
    static constexpr int kA4Width = 700;

    explicit PdfPreviewWidget(QWidget* parent = nullptr);
    ~PdfPreviewWidget() override;

    // Replaces the shown document. Throws AppError when the bytes are no readable PDF; the previous
    // document is gone either way.
    void setDocument(const QByteArray& pdf, int maxPageWidth);
    int pageCount() const;
    // The width in pixels the first page is drawn at now; 0 without a document.
    int pageWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToWidth();

    QByteArray _bytes;
    QBuffer _buffer;
    QPdfDocument* _document;
    QPdfView* _view;
    int _maxPageWidth = kA4Width;
};
