/*
 * Converts CPF and CNPJ numbers between the bare digits a record keeps and the punctuated form a
 * masked QLineEdit shows, and words a warning when the digits are of the wrong count or fail the
 * check-digit test. The free functions are helpers that TaxIdBox builds on. setStored chooses
 * between masked and unmasked display and seeds the last-warned digits. stored() maps the edited
 * text back through taxIdToStore. newWarning compares the current digits with the last ones warned
 * about, so each distinct number gives at most one warning.
 */
#include "screens/taxid.h"

#include <QRegularExpression>

#include "engine/taxid.h"

namespace tcese::screens {

QString taxIdMask(TaxId kind) {
    switch (kind) {
        case TaxId::Cpf:
            // In a Qt input mask, "0" accepts a digit without requiring one, and ";_" sets the
            // character shown in unfilled positions.
            return QStringLiteral("000.000.000-00;_");
        case TaxId::Cnpj:
            return QStringLiteral("00.000.000/0000-00;_");
        case TaxId::None:
            break;
    }
    return {};
}

int taxIdDigits(TaxId kind) { return kind == TaxId::Cpf ? 11 : kind == TaxId::Cnpj ? 14 : 0; }

QString digitsOf(const QString& text) {
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    return d;
}

bool fitsTaxIdMask(TaxId kind, const QString& stored) {
    static const QRegularExpression punctuated(QStringLiteral("^[0-9 ./_-]*$"));
    // For Cpf, "12.345/6" fits: it has 6 digits and only allowed characters. "12a" fails the
    // pattern, and a 12-digit string fails the count.
    return kind != TaxId::None && digitsOf(stored).size() <= taxIdDigits(kind) && punctuated.match(stored).hasMatch();
}

QString taxIdText(TaxId kind, const QString& stored) {
    // Only a value of exactly the kind's length made solely of digits is punctuated. Cpf
    // "12345678901" becomes "123.456.789-01", while a stored "123.456.789-01" comes back
    // unchanged.
    if (kind == TaxId::None || stored.size() != taxIdDigits(kind) || digitsOf(stored) != stored) return stored;
    if (kind == TaxId::Cpf)
        return QStringLiteral("%1.%2.%3-%4")
            .arg(stored.mid(0, 3), stored.mid(3, 3), stored.mid(6, 3), stored.mid(9, 2));
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(stored.mid(0, 2), stored.mid(2, 3), stored.mid(5, 3), stored.mid(8, 4), stored.mid(12, 2));
}

QString taxIdToStore(const QString& typed, const QString& stored) {
    const QString digits = digitsOf(typed);
    // Retyping the same digits keeps the stored string as it was, punctuation included. Changing
    // any digit stores the bare digits instead.
    return digits == digitsOf(stored) ? stored : digits;
}

QString taxIdWarning(TaxId kind, const QString& title, const QString& text) {
    const QString digits = digitsOf(text);
    if (kind == TaxId::None || digits.isEmpty()) return {};
    const bool cpf = kind == TaxId::Cpf;
    const QString name = cpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    if (digits.size() != taxIdDigits(kind))
        return QStringLiteral("O campo \"%1\" tem %2 dígitos; um %3 tem %4.")
            .arg(title)
            .arg(digits.size())
            .arg(name)
            .arg(taxIdDigits(kind));
    const std::string d = digits.toStdString();
    if (cpf ? cpfValido(d) : cnpjValido(d)) return {};
    return QStringLiteral("O %1 %2 do campo \"%3\" tem os dígitos verificadores errados. Confira o número.")
        .arg(name, taxIdText(kind, digits), title);
}

TaxIdBox::TaxIdBox(TaxId kind, QWidget* parent) : QLineEdit(parent), kind_(kind) {
    setInputMask(taxIdMask(kind));
    // The width is that of a fully filled sample such as "000.000.000-00", plus 24 pixels of
    // margin.
    setMaximumWidth(fontMetrics().horizontalAdvance(taxIdText(kind, QString(taxIdDigits(kind), QLatin1Char('0')))) +
                    24);
}

void TaxIdBox::setStored(const QString& stored) {
    stored_ = stored;
    // Seeding with the loaded digits keeps the first newWarning silent while the loaded value is
    // untouched.
    warned_ = digitsOf(stored);  // only a number typed here is said
    // A value the mask would cut is shown whole, without the mask.
    const bool fits = fitsTaxIdMask(kind_, stored);
    setInputMask(fits ? taxIdMask(kind_) : QString());
    // Clearing the mask leaves the mask's length limit in place, so the QLineEdit default of 32767
    // is restored.
    if (!fits) setMaxLength(32767);
    setText(fits ? digitsOf(stored) : stored);
    setCursorPosition(0);
}

QString TaxIdBox::newWarning(const QString& title) {
    const QString digits = digitsOf(text());
    // The comparison is on digits only, so editing punctuation alone never repeats a warning.
    if (digits == warned_) return {};
    warned_ = digits;
    return taxIdWarning(kind_, title, text());
}

}  // namespace tcese::screens
