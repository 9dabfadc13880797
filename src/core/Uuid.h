#pragma once

#include <QString>

namespace Uuid {
// A new random version 4 UUID in canonical lower-case text (36 characters).
QString v4();
} // namespace Uuid
