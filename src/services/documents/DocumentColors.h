#pragma once

#include <QColor>

// The colours of the printed documents.
namespace DocumentColors {

inline const QColor black{0x00, 0x00, 0x00};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor grey{0x61, 0x61, 0x61};       // secondary text
inline const QColor lightGrey{0xBD, 0xBD, 0xBD};  // grid lines and thin rules
inline const QColor paleGrey{0xF5, 0xF5, 0xF5};   // filled boxes
inline const QColor boxBorder{0xE0, 0xE0, 0xE0};  // borders of filled boxes
inline const QColor accent{0x00, 0x69, 0x5C};     // the shop name, rules of the totals
inline const QColor darkAccent{0x00, 0x4D, 0x40}; // the darker accents
inline const QColor tableHead{0x00, 0x79, 0x6B};  // head of the invoice's items table
inline const QColor paleTeal{0xE0, 0xF2, 0xF1};
inline const QColor tealBorder{0x4D, 0xB6, 0xAC};
inline const QColor red{0xD3, 0x2F, 0x2F};
inline const QColor brightRed{0xF4, 0x43, 0x36};
inline const QColor darkRed{0xB7, 0x1C, 0x1C};
inline const QColor paleRed{0xFF, 0xEB, 0xEE};

} // namespace DocumentColors
