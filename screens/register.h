#pragma once
// The one base of the register screens. A screen is its fields, queries, checks and
// texts; the title band, browse and edit modes, the save with its rollback and its
// failure message, the close box and Escape, the list grid with its search group,
// the action bar and the detail grids live here.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "data/datamodule.h"
#include "data/recordset.h"
#include "screens/recordsetmodel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tcese::ui {
class MessageSink;
}

namespace tcese::screens {

class DateBox;

// A register screen: its data module and message boxes, a title band, a form read
// once it is first shown, and browse or edit mode.
class RegisterScreen : public QDialog {
    Q_OBJECT
public:
    ~RegisterScreen() override;

    bool editMode() const { return editMode_; }
    // Reads what the screen shows; called once, when it is first shown.
    virtual void FormShow() = 0;
    // Closes in browse mode; in edit mode drops what was typed and returns to browse mode.
    virtual void FecharClick() = 0;

public slots:
    // Escape: an edit is cancelled as "Cancela&r" does (asked first when something was
    // typed); in browse mode the screen closes.
    void reject() override;

protected:
    RegisterScreen(DataModule& dm, ui::MessageSink& sink, QWidget* parent, const char* objectName,
                   const QString& caption, QSize size, const QString& title = {});

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Something typed in edit mode that leaving it would lose.
    virtual bool hasChanges() const { return false; }
    // True when nothing typed is lost, or the user agreed to lose it.
    bool mayDiscard();
    // The close box closes the screen in either mode (a master register) instead of
    // cancelling an edit and staying open.
    void setCloseBoxCloses(bool on) { closeBoxCloses_ = on; }
    // Undoes an edit left open when the screen goes away.
    virtual void abandonEdit() {}

    // A value a grid of `model` refused is reported once the grid is done with its editor.
    void watch(RecordSetModel* model);
    // A CPF or CNPJ typed in `box` (the field `title`) with wrong check digits is said when the box is left.
    void watch(TaxIdBox* box, const QString& title);
    // A warning shown once the event that gave it is done.
    void warnLater(const QString& text);
    // Shows the refused value not yet shown; true when there was one.
    bool showPendingError();
    void clearPendingError() { pendingError_.clear(); }
    void showError(const QString& text, const QString& detail = {});
    // "Fecha&r" in browse mode, "Cancela&r" in edit mode.
    static void setCloseCaption(QPushButton* fechar, bool edit);
    // The reasons of the rows the last apply could not write, one a line.
    QString applyErrors() const;

    DataModule& dm_;
    ui::MessageSink& sink_;
    QVBoxLayout* outer_ = nullptr;
    bool editMode_ = false;

public:
    QLabel* pnTitulo = nullptr;

private:
    bool shown_ = false;
    bool closeBoxCloses_ = false;
    QString pendingError_;
};

// A register edited in one grid ("DBGrid1"): "&Alterar", "&Confirmar", "Fecha&r", and
// for the mapping screens "Pesquisar (F1)" with the search group of the list.
class GridRegister : public RegisterScreen {
    Q_OBJECT
public:
    ~GridRegister() override;

    void FormShow() override;
    // The rows go when the screen closes; changes never confirmed go with them.
    void FormClose();
    void AlterarClick();
    void ConfirmarClick();
    void FecharClick() override;
    // The lookup of "Pesquisar (F1)".
    void PesquisaClick();
    // Moves to the first row whose field (of the way chosen) begins with the text typed.
    void PesquisarClick();
    // F1 presses "Pesquisar (F1)" while it is enabled; true when the key was used.
    bool FormKeyDown(int key);
    virtual CellStyle DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const;

    RecordSet& displayed() { return table_; }
    RecordSetModel* gridModel() const { return model_; }

    QPushButton* Alterar = nullptr;
    QPushButton* Pesquisa = nullptr;  // "Pesquisar (F1)"
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QPushButton* Pesquisar = nullptr;
    RecordSetView* DBGrid1 = nullptr;
    QPushButton* Confirmar = nullptr;
    QPushButton* Fechar = nullptr;

protected:
    // The search group of the list: its title and, per way of looking, the caption and
    // the field compared; `checked` chosen at first.
    struct Search {
        QString title;
        std::vector<std::pair<QString, const char*>> ways;
        int checked = 0;
    };
    GridRegister(DataModule& dm, ui::MessageSink& sink, QWidget* parent, const char* objectName, const QString& caption,
                 QSize size, const char* tableName);
    // The grid over `model`, column `stretch` taking the room left (none when negative),
    // under the search group when there is one.
    void build(RecordSetModel* model, int stretch, const Search* search = nullptr);
    // The radio button of way `i` of the search group.
    QRadioButton* way(std::size_t i) const { return ways_.at(i); }

    // Reads the rows again; false (after saying why) when they cannot be read.
    virtual bool reload();
    // The rows of the database screens: `sql` into the table, changes written to `updateTable`.
    bool openQuery(const std::string& sql, const std::string& updateTable);
    // Writes the changes; false (after saying why) keeps the screen in edit mode.
    virtual bool save();
    // What is said once the changes are saved.
    virtual void saved();
    // Puts the current row in edit mode as "&Alterar" does.
    virtual void startEdit();
    // The lookup dialog of "Pesquisar (F1)" on the table, shown modally.
    virtual void lookup() {}
    // Column widths once the rows are read.
    virtual void sizeColumns() {}
    // Whether "&Alterar" has anything to change.
    virtual bool canAlter() const { return table_.active(); }
    bool hasChanges() const override;
    void setEditMode(bool on);
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    RecordSet table_;
    RecordSetModel* model_ = nullptr;
    // Browse mode selects whole rows, edit mode single cells.
    bool selectRowsWhenBrowsing_ = false;

private:
    std::vector<QRadioButton*> ways_;
    std::vector<const char*> wayFields_;
};

// A register of records listed in "DBGrid1", each edited in the fields below the list,
// with the rows of its detail grids: "&Incluir", "&Alterar", "&Excluir", "&Confirmar",
// "Fecha&r". The record's key is the next free code when it is first saved; the
// details take the key as they are written.
class MasterRegister : public RegisterScreen {
    Q_OBJECT
public:
    ~MasterRegister() override;

    void FormShow() override;
    void BTNINCLUIRClick();
    void btnAlterarClick();
    void ConfirmarClick();
    void FecharClick() override;
    void BtnexcluirClick();
    // After a click or a key in the list: the details of the record reached.
    void DBGrid1CellClick();
    // Enter or Down to the next field, Up to the previous one; true when the key was used.
    bool DBEdit1KeyDown(QWidget* field, int key);
    // Deletes the current row of a detail grid after asking (Ctrl+Del, the context menu).
    void deleteDetailRow(RecordSetView* grid);

    const std::vector<QWidget*>& fieldOrder() const { return order_; }

    RecordSetView* DBGrid1 = nullptr;
    QPushButton* BTNINCLUIR = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* Btnexcluir = nullptr;
    QPushButton* Confirmar = nullptr;
    QPushButton* Fechar = nullptr;

protected:
    struct Definition {
        std::string table;  // of the records
        std::string key;    // the code column
        std::string listSql;
        std::vector<std::string> detailTables;  // deleted with the record, in this order
    };
    // A detail grid: its rows are those of `table` whose `key` is the record's code.
    struct Detail {
        RecordSet* rs;
        RecordSetModel* model;
        RecordSetView* grid;
        std::string table;
        std::string key;
        std::vector<std::string> newRowZeros;  // fields a new row starts with as 0
    };
    MasterRegister(DataModule& dm, ui::MessageSink& sink, QWidget* parent, const char* objectName,
                   const QString& caption, QSize size, Definition def);

    // The list over `model`, column `stretch` taking the room left (the last when negative).
    RecordSetView* buildList(RecordSetModel* model, int stretch);
    // A detail grid in `parent`, its rows written to `table` under `key`.
    RecordSetView* addDetail(QWidget* parent, const char* name, RecordSet& rs, RecordSetModel* model,
                             const std::string& table, const std::string& key, std::vector<std::string> newRowZeros);
    // The action bar at the bottom, once the fields and grids are in place.
    void buildActions();
    // A field that shows column `field` of the record.
    static void bind(QWidget* w, const char* field);

    // The fields from the current record (empty without one).
    virtual void showRecord() = 0;
    // The fields into the record being saved.
    virtual void storeRecord() = 0;
    // The checks of the fields; false (after saying why) stops the save.
    virtual bool checkFields() = 0;
    // The checks of the detail rows that will be written; false stops the save.
    virtual bool checkDetails() { return true; }
    // Before the details are written: each new or changed row takes the record's code.
    virtual void keyDetails(std::int64_t code);
    // Once the list is read (lists of choices the fields offer).
    virtual void beforeOpen() {}
    // Mode changes the screen makes beyond the common ones.
    virtual void modeChanged(bool /*edit*/) {}
    // The record as the delete question names it.
    virtual QString recordName() = 0;
    // The field that has the focus when an edit starts.
    virtual QWidget* firstField() const = 0;
    // The keys of a detail grid in edit mode (lookups); true when the key was used.
    virtual bool detailKey(RecordSetView* /*grid*/, int /*key*/) { return false; }
    // Says which field failed and puts the focus on it.
    virtual void fail(QWidget* focus, const QString& text);
    // Date boxes with their columns, or with their captions.
    using Dates = std::vector<std::pair<DateBox*, const char*>>;
    // Checks the dates typed; false (after saying which) when one is not a real date.
    bool checkDates(const Dates& captions);
    // Stores a text, or NULL when empty.
    void setText(const char* field, const QString& value);
    void storeDates(const Dates& fields);
    void showDates(const Dates& fields, bool any);
    // True when there is a record to show (a new one included).
    bool anyRecord() const;
    QString text(const char* field);

    // Writes `value` into `field` of the current detail row (a new row when there is none).
    void writeLookup(RecordSetView* grid, const char* field, const QString& value);
    // A new row at the end of a detail grid (Down on the last row); true when the key was used.
    bool appendDetail(RecordSetView* grid);

    std::int64_t currentCode();
    void openList();
    void openDetails(std::int64_t code);
    bool hasChanges() const override;
    void abandonEdit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // What the fields show, to tell what was typed since the edit began.
    QStringList fieldTexts() const;

    RecordSet master_;
    RecordSetModel* masterModel_ = nullptr;
    std::vector<Detail> details_;
    std::vector<QWidget*> order_;
    bool inserting_ = false;
    Definition def_;
    QStringList typedFrom_;  // the fields when the edit began

private:
    // The year the database keeps (CADCLI.MEXER); 0 when it cannot be read.
    int fiscalYear();
    void enterEditMode(bool inserting);
    void leaveEditMode();
    void setButtons(bool edit);
    void discardEdits();
    Detail* detailOf(RecordSetView* grid);
    // Drops a new detail row with nothing typed in it.
    void dropBlankRows();
};

}  // namespace tcese::screens
