#pragma once
// The lookups in the court's tables: the court's chart of accounts
// (PLANO_CONTAS_SE.XML, the chosen account's sequential number into SEQ_TCE) and its
// expense table (DESPESA_TCESE.XML, the chosen code into BALCO_TCE), for the
// current row of the mapping screen that opened them.
#include <filesystem>
#include <string_view>

#include "screens/lookup.h"

namespace tcese::screens {

// A court table searched in place: the cursor moves to the first row whose field of
// the way chosen begins with the text typed.
class CourtLookup : public LookupDialog {
    Q_OBJECT
public:
    // Loads the court table; false (after showing why) when it cannot be read or
    // lacks one of the fields the grid shows.
    bool FormShow() { return load(); }
    CellStyle DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const;

    RecordSet& courtTable() { return CdsPes_; }

    QLineEdit* MaskEdit1 = nullptr;

protected:
    struct Court {
        std::string_view table;
        std::vector<const char*> wayFields;  // per way of looking
        const char* code;                    // the field handed back
        const char* target;                  // the mapping screen's field that takes it
        int deactivatedColumn;               // red and bold when it holds a year
    };
    // `target`: the mapping screen's record set, which receives the choice.
    CourtLookup(RecordSet& target, std::filesystem::path iniFile, ui::MessageSink& sink, QWidget* parent, Layout layout,
                Court court);

    bool load() override;
    void search(int way, const QString& text) override;
    // The court row chosen may be written; true when it is.
    virtual bool accepted() { return true; }
    // Writes the code into the mapping screen's row.
    virtual void write(const std::string& code);

    RecordSet& target_;
    RecordSet CdsPes_{"CdsPes"};

private:
    bool choose() override;

    std::filesystem::path ini_;
    Court court_;
    std::vector<GridColumn> columns_;
};

class TFrmPesConta : public CourtLookup {
    Q_OBJECT
public:
    // `plano`: the mapping screen's CONPLA record set.
    TFrmPesConta(RecordSet& plano, std::filesystem::path iniFile, ui::MessageSink& sink, QWidget* parent = nullptr);

protected:
    void write(const std::string& code) override;
};

// The question before a deactivated expense code is taken, picked or typed.
QString deactivatedExpenseQuestion(const QString& code, const QString& year);

class TFrmPesDespesa : public CourtLookup {
    Q_OBJECT
public:
    // `despesa`: the mapping screen's DESDIS record set.
    TFrmPesDespesa(RecordSet& despesa, std::filesystem::path iniFile, ui::MessageSink& sink, QWidget* parent = nullptr);

protected:
    // A deactivated code is taken only when the user says so.
    bool accepted() override;
};

}  // namespace tcese::screens
