#pragma once

#include <QString>

// The built-in legal pages, in the pages' mark-up: shown for each text the cloud document lacks, and
// for all three when it cannot be read.
namespace LegalTexts {

QString terms();
QString refundPolicy();
QString aboutUs();

} // namespace LegalTexts
