/*
 * Holds the fallback wording of the three legal pages as marked-up text for LegalMarkup::parse().
 * Two pages are fixed literals, while the about page has the site address from the configuration
 * put in when it is called. The adjacent literals join into one string, so only "\n" ends a line
 * of the page; a break in the source without it continues the same paragraph.
 */
#include "LegalTexts.h"

#include "core/Config.h"

namespace LegalTexts {

// Parsed, this gives 12 blocks: the heading, a gap, the welcome, a gap, the seven numbered terms,
// and a last gap from the empty text after the final "\n".
QString terms() {
    // Numbers are no marker in this mark-up, so "1. **Licence.** Kestora is" becomes a paragraph
    // reading "1. Licence. Kestora is". The numbers are plain text and must be kept in sequence by
    // hand.
    return QStringLiteral(
        "### Terms & Conditions\n"
        "\n"
        "Welcome to Kestora, a cloud and offline-first pharmacy ERP and POS application developed by "
        "Tarnwell. By installing or using Kestora you agree to these terms.\n"
        "\n"
        "1. **Licence.** Kestora is licensed, not sold, for use by one registered pharmacy. You may not "
        "copy, resell or reverse-engineer the software.\n"
        "2. **Regulatory compliance.** You are responsible for complying with Indian drug laws, the Drugs "
        "and Cosmetics Act and Rules, and the mandates of your State FDA, including keeping authentic "
        "Schedule H, H1 and NRX registers and producing them on inspection.\n"
        "3. **Invoice verification.** GST, batch and expiry calculations are automated, but the "
        "pharmacist holds final accountability for verifying every invoice before it is issued.\n"
        "4. **Your data.** Business records are kept on your computer and, when you are signed in, backed "
        "up to your own area of the cloud. Keep your password secret; you are responsible for actions "
        "taken with your account.\n"
        "5. **Availability.** Billing works without a network. Cloud backup and support need an internet "
        "connection and may be interrupted for maintenance, announced under Notifications.\n"
        "6. **Liability.** Tarnwell is not liable for losses arising from wrong entries, unverified "
        "invoices or the use of the software contrary to these terms.\n"
        "7. **Changes.** These terms may be updated; the current version is always shown here.\n");
}

// Gives 8 blocks: the heading, a gap, five numbered paragraphs and the closing gap. A point split
// by a "\n" in its middle would become two paragraphs, the second without a number.
QString refundPolicy() {
    return QStringLiteral(
        "### Cancellation & Refund Policy\n"
        "\n"
        "1. **Subscriptions.** Kestora subscriptions are billed in advance for the chosen period.\n"
        "2. **Cancellation.** Renewals may be cancelled at any time; the subscription then stays active "
        "until the end of the period already paid for.\n"
        "3. **Duplicate debits.** A duplicate bank debit caused by a network time-out is refunded in full "
        "after verification when it is reported through the Live Support Chat.\n"
        "4. **Refund time.** Approved refunds reach the original payment method within 5 to 7 working "
        "days.\n"
        "5. **Non-refundable.** Periods already used, and one-time setup or data-migration services that "
        "have been delivered, are not refunded.\n");
}

// The only page put together at run time, since the address is not known to the literal; it is
// read from the configuration on each call.
QString aboutUs() {
    // The first literal stops after "Website: " without a "\n", so the address joins that line as
    // one paragraph, and the "\n" that opens the last literal ends it. Without that "\n" the
    // version would run on behind the address. The address is shown as text, not as a link.
    return QStringLiteral(
               "### About Kestora\n"
               "\n"
               "Kestora is a pharmacy management program for Indian retail chemists: fast billing at the "
               "counter, batch-wise stock with an expiry radar, purchase entry, customer credit and supplier "
               "payables, all working offline with a cloud backup.\n"
               "\n"
               "#### Key Highlights:\n"
               "- **Thermal and A4 invoicing:** GST tax invoices on 58 mm / 80 mm thermal rolls or A4 "
               "paper.\n"
               "- **NRX register:** Schedule H1 and narcotic sales recorded with doctor and patient details, "
               "with vouchers and a printable Form 35 register.\n"
               "- **Offline-first sync:** every sale is saved locally first and sent to the cloud when the "
               "connection allows.\n"
               "\n"
               "Developed by Tarnwell.\n"
               "Support: Live Support Chat, from the top bar or Settings.\n"
               "Website: ") +
           Config::instance().siteUrl().toString() +
           QStringLiteral("\n"
                          "Version 2.0.0\n");
}

} // namespace LegalTexts
