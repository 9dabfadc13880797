/*
 * Shows three legal pages behind a tab bar, with a spinner until their texts are settled. The
 * constructor builds the empty pages and starts loadLegalContent(), which waits for the cloud
 * document, picks a cloud or built-in text for each tab, has render() turn the texts into labels,
 * and then lets showState() swap the spinner for the pages. One index, 0 to 2, ties together the
 * titles, field names, built-in texts, columns and tabs, so their orders must match.
 */
#include "LegalContentScreen.h"

#include "LegalMarkup.h"
#include "LegalTexts.h"
#include "components/common/OverlayScreen.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "services/CloudFields.h"
#include "services/FirebaseSyncService.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

const char* const tabTitles[3] = {"Terms of Service", "Refund Policy", "About Us"};
// In the order of tabTitles: the text of field i is drawn under title i.
const char* const fieldNames[3] = {"terms", "refund_policy", "about_us"};

// One block of a page. Cloud text is plain text: a label never reads it as rich text or follows a link.
QWidget* blockWidget(const LegalMarkup::Block& block, QWidget* parent) {
    using Kind = LegalMarkup::Block::Kind;
    // A gap is a bare widget 8 pixels high; the layout's spacing of 6 is added on both sides of
    // it.
    if (block.kind == Kind::Gap) {
        auto* gap = new QWidget(parent);
        gap->setObjectName(QStringLiteral("legalGap"));
        gap->setFixedHeight(8);
        return gap;
    }
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    switch (block.kind) {
    case Kind::Heading:
        label->setObjectName(QStringLiteral("legalHeading"));
        label->setText(block.text);
        label->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
        break;
    case Kind::SubHeading:
        label->setObjectName(QStringLiteral("legalSubHeading"));
        label->setText(block.text);
        label->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;")
                                 .arg(AppTheme::css(AppTheme::lightTheme().secondary)));
        break;
    case Kind::Bullet:
        label->setObjectName(QStringLiteral("legalBullet"));
        label->setText(QStringLiteral("• ") + block.text);
        label->setContentsMargins(16, 0, 0, 0);
        break;
    // Paragraphs come here. A gap has already returned above.
    default:
        label->setObjectName(QStringLiteral("legalParagraph"));
        label->setText(block.text);
        break;
    }
    return label;
}

} // namespace

LegalContentScreen::LegalContentScreen(LegalPageType type, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legalContentScreen"));
    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("legalTabs"));
    _tabs->setAccessibleName(QStringLiteral("Policies & About Kestora"));
    _tabs->setExpanding(false);
    for (const char* title : tabTitles)
        _tabs->addTab(QString::fromUtf8(title));

    _states = new QStackedWidget(this);
    _loadingPage = new QWidget(_states);
    auto* loadingLayout = new QVBoxLayout(_loadingPage);
    auto* spinner = new Spinner(AppTheme::lightTheme().primary, 32, _loadingPage);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _pages = new QStackedWidget(_states);
    for (int tab = 0; tab < 3; ++tab) {
        auto* scroll = new QScrollArea(_pages);
        scroll->setObjectName(QStringLiteral("legalPage%1").arg(tab));
        scroll->setAccessibleName(QString::fromUtf8(tabTitles[tab]));
        // The column follows the width of the view, so the labels wrap instead of making the page
        // scroll sideways.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget(scroll);
        _columns[tab] = new QVBoxLayout(column);
        _columns[tab]->setContentsMargins(24, 20, 24, 24);
        _columns[tab]->setSpacing(6);
        scroll->setWidget(column);
        _pages->addWidget(scroll);
    }
    _states->addWidget(_loadingPage);
    _states->addWidget(_pages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_tabs);
    layout->addWidget(_states, 1);

    // The page type becomes a tab index: refund is 1, about is 2 and terms is 0.
    const int first = type == LegalPageType::refund ? 1 : (type == LegalPageType::about ? 2 : 0);
    _tabs->setCurrentIndex(first);
    // The tab bar is not connected yet, so the page is set by hand; from the next line on it
    // follows the tab.
    _pages->setCurrentIndex(first);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    // Focus given to the screen, as open() does, lands on the tab bar, where the arrow keys change
    // the page.
    setFocusProxy(_tabs);
    showState();
    // Started last, because the coroutine runs at once up to its first wait and needs the widgets
    // and columns built above. The callback is empty since the coroutine draws its own result.
    QCoro::connect(loadLegalContent(), this, [] {});
}

OverlayScreen* LegalContentScreen::open(QWidget* anyWidgetInWindow, LegalPageType type) {
    auto* screen = new LegalContentScreen(type);
    OverlayScreen* overlay =
        OverlayScreen::open(anyWidgetInWindow, QStringLiteral("Policies & About Kestora"), screen);
    screen->setFocus();
    return overlay;
}

int LegalContentScreen::currentTab() const {
    return _tabs->currentIndex();
}

QCoro::Task<void> LegalContentScreen::loadLegalContent() {
    _loading = true;
    showState();
    // Deleting the screen does not end the coroutine, so after the wait this guarded pointer tells
    // whether the members may still be touched.
    const QPointer<LegalContentScreen> self(this);
    const auto document =
        co_await FirebaseSyncService::instance().getRootDocument(QStringLiteral("legal_content"));
    if (!self)
        co_return;
    // Each tab falls back by itself: a document with only "terms" gives cloud text on tab 0 and
    // built-in text on tabs 1 and 2.
    const QString builtIn[3] = {LegalTexts::terms(), LegalTexts::refundPolicy(), LegalTexts::aboutUs()};
    for (int tab = 0; tab < 3; ++tab) {
        // A field that is missing or holds no text counts as missing.
        const auto text = document ? CloudFields::text(*document, fieldNames[tab]) : std::nullopt;
        _texts[tab] = text.value_or(builtIn[tab]);
    }
    render();
    // The flag is cleared before the signal, so a receiver of loaded() finds isLoading() false and
    // the final page texts.
    _loading = false;
    showState();
    Q_EMIT loaded();
}

void LegalContentScreen::render() {
    for (int tab = 0; tab < 3; ++tab) {
        QVBoxLayout* column = _columns[tab];
        // A layout item does not own its widget, so both are deleted. The stretch at the end has
        // no widget, and deleting null does nothing.
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const LegalMarkup::Block& block : LegalMarkup::parse(_texts[tab]))
            column->addWidget(blockWidget(block, column->parentWidget()));
        // Takes up the spare height, which keeps the blocks of a short page at the top.
        column->addStretch();
    }
}

void LegalContentScreen::showState() {
    _states->setCurrentWidget(_loading ? _loadingPage : static_cast<QWidget*>(_pages));
}
