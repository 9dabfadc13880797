#pragma once

#include <QString>
#include <optional>

// Small text rules shared by the printed documents.
namespace DocumentText {

// The amount with the given decimals and no grouping; a value that rounds to zero prints unsigned.
QString figure(double amount, int decimals = 2);
// "₹" and the figure, for example ₹1234.50 and ₹-0.25.
QString rupees(double amount, int decimals = 2);
// True when the amount prints as something other than 0.00: rows shown "when not 0" follow this.
bool printsAsNonZero(double amount);
// The document's name as a plain file name: characters that file systems reserve, and control
// characters, become "_", so a name built from data never points into another folder.
QString fileName(const QString& name);
// The text with blanks at both ends removed; empty for an absent value.
QString present(const std::optional<QString>& text);

} // namespace DocumentText
