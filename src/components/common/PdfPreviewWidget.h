#pragma once

#include <QByteArray>
#include <QWidget>

class QPdfDocument;
class QPdfView;
class QToolButton;

// Shows a PDF document built in memory, every page one under the other, at a size that can be read:
// a roll receipt at up to 400 pixels wide when there is room and never narrower than its printed
// width at 96 dpi (the view scrolls sideways instead); other pages at the width of the view. Zoom
// in and out with the two buttons, Ctrl++ / Ctrl+- (Ctrl+0 back to the fitted size) or Ctrl+wheel.
class PdfPreviewWidget : public QWidget {
    Q_OBJECT

public:
    enum class Fit { Roll, PageWidth };
    static constexpr int kThermalWidth = 400;
    static constexpr double kZoomStep = 1.25;

    explicit PdfPreviewWidget(QWidget* parent = nullptr);
    ~PdfPreviewWidget() override;

    // Replaces the shown document at the fitted size. Throws AppError when the bytes are no readable
    // PDF; the previous document is gone either way.
    void setDocument(const QByteArray& pdf, Fit fit);
    int pageCount() const;
    // The width in pixels the first page is drawn at now; 0 without a document.
    int pageWidth() const;
    // The first page's printed width in pixels at 96 dpi; 0 without a document.
    int printedWidth() const;
    // The factor on top of the fitted size: 1 after setDocument.
    double zoom() const { return _zoom; }
    void zoomIn();
    void zoomOut();
    void resetZoom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyZoom();

    QPdfDocument* _document;
    QPdfView* _view;
    QToolButton* _zoomIn;
    QToolButton* _zoomOut;
    Fit _fit = Fit::PageWidth;
    double _zoom = 1.0;
};
