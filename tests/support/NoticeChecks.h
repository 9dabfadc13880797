#pragma once

#include "components/common/BottomNotice.h"

#include <QString>
#include <QWidget>

// What is wrong with the red notice showing in `widget`'s window, or an empty text when it starts
// with the screen's own `words` and carries `detail` from the error. For QVERIFY2.
inline QString errorNoticeProblem(const QWidget* widget, const QString& words, const QString& detail) {
    const BottomNotice* notice = BottomNotice::current(widget);
    if (!notice)
        return QStringLiteral("no notice is showing");
    if (notice->kind() != BottomNotice::Kind::Error)
        return QStringLiteral("not an error notice: ") + notice->text();
    if (!notice->text().startsWith(words) || !notice->text().contains(detail))
        return QStringLiteral("the notice reads: ") + notice->text();
    return {};
}
