#pragma once

#include <QString>
#include <optional>

// What the register of scheduled-drug sales needs about one bill's prescription, as the compliance
// dialog confirms it. Nothing here has a made-up default: what was not given stays empty.
struct PrescriptionDetails {
    QString doctorName = {};
    QString doctorRegNo = {};
    QString doctorAddress = {};
    QString patientName = {};
    QString patientAddress = {};
    std::optional<int> patientAge = std::nullopt; // whole years, 0 to 120
    QString patientGender = QStringLiteral("M");
    QString rxNumber = {};
};
