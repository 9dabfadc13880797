#include "PdfPreviewWidget.h"

#include "core/Errors.h"

#include <QBuffer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8.0;

// Pixels per point at zoom 1, as the view computes its page sizes.
double screenPixelsPerPoint() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInch() : 72.0) / 72.0;
}

QToolButton* zoomButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

PdfPreviewWidget::PdfPreviewWidget(QWidget* parent)
    : QWidget(parent), _document(new QPdfDocument(this)), _view(new QPdfView(this)),
      _zoomIn(zoomButton(QStringLiteral("pdfZoomIn"), QStringLiteral("Zoom In"), this)),
      _zoomOut(zoomButton(QStringLiteral("pdfZoomOut"), QStringLiteral("Zoom Out"), this)) {
    setObjectName(QStringLiteral("pdfPreview"));
    _view->setObjectName(QStringLiteral("pdfPreviewView"));
    _view->setAccessibleName(QStringLiteral("Document preview"));
    _view->setPageMode(QPdfView::PageMode::MultiPage);
    _view->setZoomMode(QPdfView::ZoomMode::Custom);
    _view->setDocument(_document);
    // The fitted size follows the room the view's own viewport has once laid out; the widget's
    // resize comes before its layout has resized the view, which drew a thumbnail.
    _view->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addStretch(1);
    zoomRow->addWidget(_zoomOut);
    zoomRow->addWidget(_zoomIn);
    layout->addLayout(zoomRow);
    layout->addWidget(_view, 1);

    connect(_zoomIn, &QToolButton::clicked, this, &PdfPreviewWidget::zoomIn);
    connect(_zoomOut, &QToolButton::clicked, this, &PdfPreviewWidget::zoomOut);
    const auto shortcut = [this](const QKeySequence& keys, void (PdfPreviewWidget::*action)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::ZoomIn, &PdfPreviewWidget::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PdfPreviewWidget::zoomIn);
    shortcut(QKeySequence::ZoomOut, &PdfPreviewWidget::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &PdfPreviewWidget::resetZoom);
}

PdfPreviewWidget::~PdfPreviewWidget() {
    // The view must let go of the document before the buffer it reads from goes away.
    _view->viewport()->removeEventFilter(this);
    _view->setDocument(nullptr);
    _document->close();
}

void PdfPreviewWidget::setDocument(const QByteArray& pdf, Fit fit) {
    // A fresh document each time: the view keeps what it drew of the document it shows, so new bytes
    // loaded into that same document could leave the previous pages on screen.
    auto* fresh = new QPdfDocument(this);
    auto* bytes = new QBuffer(fresh); // read by the document for as long as it lives
    bytes->setData(pdf);
    bytes->open(QIODevice::ReadOnly);
    fresh->load(bytes);
    QPdfDocument* previous = std::exchange(_document, fresh);
    _view->setDocument(_document);
    previous->close();
    previous->deleteLater();
    _fit = fit;
    _zoom = 1.0;
    if (_document->status() != QPdfDocument::Status::Ready || _document->pageCount() < 1) {
        _document->close();
        throw AppError(QStringLiteral("The document could not be shown"));
    }
    applyZoom();
}

int PdfPreviewWidget::pageCount() const {
    return _document->status() == QPdfDocument::Status::Ready ? _document->pageCount() : 0;
}

int PdfPreviewWidget::pageWidth() const {
    if (pageCount() == 0)
        return 0;
    // Rounded, not cut: a page fitted to 400 pixels measures 399.99 after the scale's arithmetic.
    return static_cast<int>(
        std::lround(_document->pagePointSize(0).width() * screenPixelsPerPoint() * _view->zoomFactor()));
}

int PdfPreviewWidget::printedWidth() const {
    if (pageCount() == 0)
        return 0;
    return static_cast<int>(std::lround(_document->pagePointSize(0).width() * 96.0 / 72.0));
}

void PdfPreviewWidget::zoomIn() {
    _zoom = std::min(kMaxZoom, _zoom * kZoomStep);
    applyZoom();
}

void PdfPreviewWidget::zoomOut() {
    _zoom = std::max(kMinZoom, _zoom / kZoomStep);
    applyZoom();
}

void PdfPreviewWidget::resetZoom() {
    _zoom = 1.0;
    applyZoom();
}

bool PdfPreviewWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view->viewport()) {
        if (event->type() == QEvent::Resize) {
            applyZoom();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                if (wheel->angleDelta().y() > 0)
                    zoomIn();
                else if (wheel->angleDelta().y() < 0)
                    zoomOut();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfPreviewWidget::applyZoom() {
    if (pageCount() == 0)
        return;
    const QMargins margins = _view->documentMargins();
    const int available = std::max(1, _view->viewport()->width() - margins.left() - margins.right());
    // A receipt never shrinks below what it is on paper; a page fills the view's width.
    const int fitted =
        _fit == Fit::Roll ? std::max(printedWidth(), std::min(kThermalWidth, available)) : available;
    const double natural = _document->pagePointSize(0).width() * screenPixelsPerPoint();
    if (natural > 0)
        _view->setZoomFactor(fitted * _zoom / natural);
    _zoomOut->setEnabled(_zoom > kMinZoom);
    _zoomIn->setEnabled(_zoom < kMaxZoom);
}
