/*
 * Makes identifiers with Qt, dropping the braces its text has by default.
 */
#include "Uuid.h"

#include <QUuid>

namespace Uuid {
QString v4() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
} // namespace Uuid
