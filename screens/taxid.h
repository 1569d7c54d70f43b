#pragma once
// CPF and CNPJ as they are typed: the mask shows the punctuation, the digits are
// stored (the court's files take the digits only), and a number whose check digits
// are wrong is said as it is left.
#include <QLineEdit>
#include <QString>

namespace tcese::screens {

enum class TaxId { None, Cpf, Cnpj };

// "000.000.000-00" or "00.000.000/0000-00" (no digit required, so a number can be
// typed bit by bit); empty for None.
QString taxIdMask(TaxId kind);
// 11 or 14.
int taxIdDigits(TaxId kind);
QString digitsOf(const QString& text);
// Whether the mask can show `stored` whole: at most the kind's digits and nothing
// but digits and punctuation.
bool fitsTaxIdMask(TaxId kind, const QString& stored);
// A number stored as its digits, shown with its punctuation; anything else as stored.
QString taxIdText(TaxId kind, const QString& stored);
// What is stored for `typed`: its digits, or `stored` itself when the digits are the
// same (a value kept with its punctuation is not rewritten behind the user's back).
QString taxIdToStore(const QString& typed, const QString& stored);
// Why `text` is no CPF (CNPJ) in the field `title`; empty when it is one or is empty.
QString taxIdWarning(TaxId kind, const QString& title, const QString& text);

// A CPF or CNPJ box of a register screen.
class TaxIdBox : public QLineEdit {
    Q_OBJECT
public:
    TaxIdBox(TaxId kind, QWidget* parent = nullptr);

    TaxId kind() const { return kind_; }
    // Shows the value of the record (empty for NULL).
    void setStored(const QString& stored);
    // What the record takes from the box.
    QString stored() const { return taxIdToStore(text(), stored_); }
    // The warning for what the box holds, once for each number typed; empty otherwise.
    QString newWarning(const QString& title);

private:
    TaxId kind_;
    QString stored_;
    QString warned_;
};

}  // namespace tcese::screens
