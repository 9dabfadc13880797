#include "PdfPreviewWidget.h"

#include "core/Errors.h"

#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

PdfPreviewWidget::PdfPreviewWidget(QWidget* parent)
    : QWidget(parent), _document(new QPdfDocument(this)), _view(new QPdfView(this)) {
    setObjectName(QStringLiteral("pdfPreview"));
    _view->setObjectName(QStringLiteral("pdfPreviewView"));
    _view->setAccessibleName(QStringLiteral("Document preview"));
    _view->setPageMode(QPdfView::PageMode::MultiPage);
    _view->setZoomMode(QPdfView::ZoomMode::Custom);
    _view->setDocument(_document);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
}

PdfPreviewWidget::~PdfPreviewWidget() {
    // The view must let go of the document before the buffer it reads from goes away.
    _view->setDocument(nullptr);
    _document->close();
}

void PdfPreviewWidget::setDocument(const QByteArray& pdf, int maxPageWidth) {
    _document->close();
    _buffer.close();
    _bytes = pdf;
    _buffer.setBuffer(&_bytes);
    _buffer.open(QIODevice::ReadOnly);
    _maxPageWidth = std::max(1, maxPageWidth);
    _document->load(&_buffer);
    if (_document->status() != QPdfDocument::Status::Ready || _document->pageCount() < 1) {
        _document->close();
        throw AppError(QStringLiteral("The document could not be shown"));
    }
    fitToWidth();
}

int PdfPreviewWidget::pageCount() const {
    return _document->status() == QPdfDocument::Status::Ready ? _document->pageCount() : 0;
}

// Pixels per point at zoom 1, as the view computes its page sizes.
static double screenPixelsPerPoint() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInch() : 72.0) / 72.0;
}

int PdfPreviewWidget::pageWidth() const {
    if (pageCount() == 0)
        return 0;
    return static_cast<int>(_document->pagePointSize(0).width() * screenPixelsPerPoint() *
                            _view->zoomFactor());
}

void PdfPreviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

void PdfPreviewWidget::fitToWidth() {
    if (pageCount() == 0)
        return;
    const QMargins margins = _view->documentMargins();
    const int available = _view->viewport()->width() - margins.left() - margins.right();
    const int target = std::max(1, std::min(_maxPageWidth, available));
    const double natural = _document->pagePointSize(0).width() * screenPixelsPerPoint();
    if (natural > 0)
        _view->setZoomFactor(target / natural);
}
