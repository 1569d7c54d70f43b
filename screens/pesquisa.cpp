/*
 * Table lookups that query the accounting database through DataModule's connection, one SELECT per
 * search. load fetches every row and puts the cursor on the preset value. search builds one WHERE
 * clause from the chosen way and binds the typed text as its only parameter. run replaces the
 * result set and shows its rows, and value reads the returned column of the current row.
 */
#include "screens/pesquisa.h"

#include <QLineEdit>

#include <algorithm>

#include "screens/taxid.h"
#include "ui/messagesink.h"

namespace tcese::screens {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

// The base is initialised before def_ takes def, so the three captions are read while def is still
// whole.
SearchDialog::SearchDialog(Definition def, DataModule& dm, ui::MessageSink& sink, QWidget* parent)
    : LookupDialog(sink, parent,
                   {def.objectName,
                    def.caption,
                    {720, 440},
                    QStringLiteral("Pesquisa"),
                    "PES",
                    {def.searches[0].caption, def.searches[1].caption, def.searches[2].caption},
                    def.columns,
                    1,
                    false}),
      def_(std::move(def)),
      dm_(dm) {
    PES = searchText_;
}

bool SearchDialog::run(const std::string& sql, const std::vector<Value>& params) {
    // The model lets go of the result set before it is closed, so the grid never reads a closed
    // set.
    model_->setRecordSet(nullptr);
    CdsPes_.close();
    try {
        dm_.Conexao.open(CdsPes_, sql, params);
    } catch (const std::exception& e) {
        // The engine's words are for support, under the details; the grid stays empty.
        CdsPes_.close();
        sink_.show(this, MessageKind::Error, QStringLiteral("Não foi possível pesquisar. Tente outra vez."),
                   QString::fromUtf8(e.what()));
    }
    // Rows are shown even after a failure, which leaves the grid empty.
    showRows(&CdsPes_);
    return CdsPes_.active();
}

void SearchDialog::FormShow() { load(); }

bool SearchDialog::load() {
    // Errors are shown by run; load reports true either way.
    run("SELECT * FROM " + def_.table + " ORDER BY " + def_.orderBy + " ASCENDING", {});
    const QString current = current_.trimmed();
    // The cursor moves only on a match for the trimmed value in the returned column; otherwise it
    // stays where the query left it.
    if (!current.isEmpty() && CdsPes_.active() && CdsPes_.locate(def_.returned, current.toStdString())) {
        model_->refresh();
        DBGrid1->followCursor();
    }
    return true;
}

void SearchDialog::search(int way, const QString& typed) {
    const QString text = typed.trimmed();
    const Search* s = &def_.searches[static_cast<std::size_t>(way)];
    // A code is a number: a name typed under "Código" is looked for as a name.
    if (s->numeric && !text.isEmpty() && !allDigits(text)) {
        const auto byName =
            std::find_if(def_.searches.begin(), def_.searches.end(), [](const Search& other) { return other.prefix; });
        s = &*byName;
    }
    std::string condition;
    std::vector<Value> params;
    // Only text that fits the CNPJ mask takes the digits path; anything else on a tax-id way falls
    // through to the plain comparison.
    const QString digits = s->taxId && fitsTaxIdMask(TaxId::Cnpj, text) ? digitsOf(text) : QString();
    if (!digits.isEmpty()) {
        // "12.345.678/0001-90" and "12345678000190" are one number, whichever way either was typed.
        condition = " WHERE REPLACE(REPLACE(REPLACE(REPLACE(" + s->column + ", '.', ''), '/', ''), '-', ''), ' ', '') = ?";
        params = {Value(digits.toStdString())};
    } else if (!text.isEmpty()) {
        condition = " WHERE " + s->column + (s->prefix ? " LIKE ?" : " = ?");
        // A prefix search appends %, so "Sil" finds names that start with it. Empty text drops the
        // WHERE and lists every row.
        params = {Value(s->prefix ? text.toStdString() + "%" : text.toStdString())};
    }
    // The no-match note follows only a query that ran; a failed query has already shown why.
    if (run("SELECT * FROM " + def_.table + condition + " ORDER BY " + def_.orderBy + " ASCENDING", params) &&
        CdsPes_.recordCount() == 0)
        sink_.show(this, MessageKind::Info,
                   QStringLiteral("Nenhum registro encontrado com %1 \"%2\".").arg(s->caption, text));
}

QString SearchDialog::value() {
    if (!hasRow(CdsPes_)) return {};
    return qs(CdsPes_.field(def_.returned).asString());
}

}  // namespace tcese::screens
