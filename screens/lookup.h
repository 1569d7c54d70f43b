#pragma once
// The one shape of the lookup dialogs: a search group (an upper-case box, the ways of
// looking, "Pesquisar"), the grid of rows to pick from, "&Confirmar" and the way out.
// Double-click and Enter in the grid pick as "&Confirmar" does; the dialog opens on
// the value the caller holds when there is one.
#include <QDialog>

#include <string>
#include <vector>

#include "data/recordset.h"
#include "screens/recordsetmodel.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tcese::ui {
class MessageSink;
}

namespace tcese::screens {

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    ~LookupDialog() override;

    void PesquisarClick();
    void ConfirmarClick();
    void FecharClick();
    void DBGrid1DblClick();

    RecordSetModel* gridModel() const { return model_; }

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QPushButton* Pesquisar = nullptr;
    RecordSetView* DBGrid1 = nullptr;
    QPushButton* Confirmar = nullptr;
    QPushButton* Fechar = nullptr;

protected:
    struct Layout {
        const char* objectName;
        QString caption;
        QSize size;
        QString group;     // the search group's title
        const char* box;   // the search box's object name
        QStringList ways;  // captions of the ways of looking
        std::vector<GridColumn> columns;
        int stretch;         // the column that takes the room left
        bool cancelCaption;  // the way out reads "Cancela&r" instead of "Fecha&r"
    };
    LookupDialog(ui::MessageSink& sink, QWidget* parent, Layout layout);

    // Reads the rows to pick from; false (after saying why) when there are none to read.
    virtual bool load() = 0;
    // Runs the search of the way chosen (index `way`) for `text`.
    virtual void search(int way, const QString& text) = 0;
    // Hands the current row back; false keeps the dialog open.
    virtual bool choose() { return true; }

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows `rs` in the grid (nothing when it is not open).
    void showRows(RecordSet* rs);
    // Puts the cursor on the first row whose `field` begins with `text`, any case.
    bool moveTo(RecordSet& rs, const char* field, const QString& text);
    bool hasRow(const RecordSet& rs) const { return rs.active() && rs.recordCount() > 0; }

    ui::MessageSink& sink_;
    QLineEdit* searchText_ = nullptr;
    RecordSetModel* model_ = nullptr;

private:
    int stretch_;
    bool shown_ = false;
};

}  // namespace tcese::screens
