#pragma once
// The lookups that pick one row of a table of the accounting database, searched by
// one of three columns. What the user types is bound as a parameter, so a quote in
// a name is just a character.
#include <array>
#include <string>
#include <vector>

#include "data/datamodule.h"
#include "screens/lookup.h"

namespace tcese::screens {

class SearchDialog : public LookupDialog {
    Q_OBJECT
public:
    struct Search {
        QString caption;       // of the radio button
        std::string column;    // compared with the typed text
        bool prefix;           // LIKE text% instead of equality
        bool numeric = false;  // a number: other text searches by the first prefix search
        bool taxId = false;    // CPF/CNPJ: compared on digits alone, typed or stored punctuated
    };
    struct Definition {
        const char* objectName;
        QString caption;
        std::string table;
        std::string orderBy;  // column of the ordering
        std::array<Search, 3> searches;
        std::vector<GridColumn> columns;
        std::string returned;  // the column handed back
    };

    SearchDialog(Definition def, DataModule& dm, ui::MessageSink& sink, QWidget* parent = nullptr);

    // Closes and reopens the result set with every row of the table.
    void FormShow();
    // The dialog opens on the row whose returned column holds `value`.
    void setCurrent(const QString& value) { current_ = value; }

    // The returned column of the current row; empty when the grid has no rows.
    QString value();
    RecordSet& CdsPes() { return CdsPes_; }
    const Definition& definition() const { return def_; }

    QLineEdit* PES = nullptr;

protected:
    bool load() override;
    void search(int way, const QString& text) override;

private:
    bool run(const std::string& sql, const std::vector<Value>& params);

    Definition def_;
    DataModule& dm_;
    RecordSet CdsPes_{"CdsPes"};
    QString current_;
};

}  // namespace tcese::screens
