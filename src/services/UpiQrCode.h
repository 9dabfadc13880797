#pragma once

#include <QImage>
#include <QString>

// The payment request a customer's UPI app reads from the counter: "upi://pay" naming the shop's UPI
// address as payee, the shop's name, the amount and INR, drawn as a QR code by zint.
class UpiQrCode {
public:
    // The request text, each value percent-encoded; the amount with two decimals.
    static QString paymentUri(const QString& payeeAddress, const QString& payeeName, double amount);
    // The QR code of `text`, one pixel per module with a quiet zone of four modules, black on white.
    // Throws AppError with zint's reason when the text cannot be encoded.
    static QImage image(const QString& text);
};
