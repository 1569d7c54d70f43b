/*
 * Lookup dialogs over the court's tables that write the chosen code into the current row of the
 * mapping screen that opened them. CourtLookup takes a Layout for the grid and a Court naming the
 * table, one field per search way, the field handed back, the target field and the grid column
 * that marks deactivation. load opens the table and puts the cursor on the target's current code,
 * and search moves the cursor. choose checks accepted, puts the target row in edit mode and calls
 * write. TFrmPesConta posts each choice at once, and TFrmPesDespesa asks before it takes a
 * deactivated code.
 */
#include "screens/pesconta.h"

#include <QLineEdit>

#include "engine/courttables.h"
#include "screens/funcoes.h"
#include "ui/messagesink.h"

namespace tcese::screens {

namespace fs = std::filesystem;

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Base classes are initialised before any member, so LookupDialog receives layout before columns_
// takes its columns out of it.
CourtLookup::CourtLookup(RecordSet& target, fs::path iniFile, ui::MessageSink& sink, QWidget* parent, Layout layout,
                         Court court)
    : LookupDialog(sink, parent, layout),
      target_(target),
      ini_(std::move(iniFile)),
      court_(std::move(court)),
      columns_(std::move(layout.columns)) {
    // MaskEdit1 is the base dialog's search box under this form's name.
    MaskEdit1 = searchText_;
    DBGrid1->delegate()->setDrawColumnCell(
        [this](const QModelIndex& index, CellState state) { return DBGrid1DrawColumnCell(index, state); });
}

bool CourtLookup::load() {
    if (!openCourtLookup(this, sink_, ini_, court_.table, CdsPes_, columns_, model_, DBGrid1)) return false;
    // Opens on the code the row already has.
    if (target_.active() && target_.recordCount() > 0) {
        // The target's code is trimmed; a blank code leaves the cursor where opening the table put
        // it.
        const QString current = qs(target_.field(court_.target).asString()).trimmed();
        if (!current.isEmpty()) moveTo(CdsPes_, court_.code, current);
    }
    return true;
}

void CourtLookup::search(int way, const QString& text) {
    if (!CdsPes_.active()) return;
    // way indexes court_.wayFields, and at throws std::out_of_range for a way with no field. For
    // example, way 2 on the expense lookup has no field, because that lookup has only two.
    moveTo(CdsPes_, court_.wayFields.at(static_cast<std::size_t>(way)), text);
}

bool CourtLookup::choose() {
    // With no court row there is nothing to write, and the target is left untouched.
    if (!hasRow(CdsPes_)) return true;
    if (!accepted()) return false;
    if (target_.active() && target_.recordCount() > 0) {
        try {
            // Only a browsing row is put into edit; a row already in edit or insert keeps its
            // pending values and takes the code on top of them.
            if (target_.mode() == RecordSet::Mode::Browse) target_.edit();
            write(CdsPes_.field(court_.code).asString());
        } catch (const std::exception& e) {
            // The row keeps what it had and stays in edit mode; the message says why.
            sink_.show(this, MessageKind::Error, QString::fromUtf8(e.what()));
            return false;
        }
    }
    return true;
}

void CourtLookup::write(const std::string& code) {
    // Left in edit mode: the next move or "&Confirmar" posts it.
    target_.field(court_.target).setAsString(code);
}

CellStyle CourtLookup::DBGrid1DrawColumnCell(const QModelIndex& index, CellState state) const {
    // Rows are numbered from one here, so the first row (index 0, number 1) takes the odd-row
    // colour.
    CellStyle s = stripedCellStyle(index.row() + 1, state, DBGrid1->palette().color(QPalette::Base));
    // deactivatedColumn counts grid columns, not record fields: 4 on the account lookup is
    // dt_AnoDesativacao, and 3 on the expense lookup is ANO_DESATIVA.
    const bool deactivated =
        !model_->index(index.row(), court_.deactivatedColumn).data().toString().trimmed().isEmpty();
    s.text = deactivated ? QColor(255, 0, 0) : QColor(Qt::black);
    s.bold = deactivated;
    return s;
}

// Ways 0 to 2 search nu_SequencialTC, cd_ContaTC and de_ContaTC, in the order of the three
// captions; the chosen nu_SequencialTC goes into SEQ_TCE.
TFrmPesConta::TFrmPesConta(RecordSet& plano, fs::path iniFile, ui::MessageSink& sink, QWidget* parent)
    : CourtLookup(
          plano, std::move(iniFile), sink, parent,
          {"FrmPesConta",
           QStringLiteral("Pesquisa Elenco de Contas do TCE/SE"),
           {820, 480},
           QStringLiteral("Consulta Plano"),
           "MaskEdit1",
           {QStringLiteral("Sequência"), QStringLiteral("Cód. Conta"), QStringLiteral("Descrição")},
           {{"nu_SequencialTC", QStringLiteral("Cód. Conta")},
            {"cd_ContaTC", QStringLiteral("Conta")},
            {"de_ContaTC", QStringLiteral("Título")},
            {"dt_AnoAtivacao", QStringLiteral("Ano Ativ.")},
            {"dt_AnoDesativacao", QStringLiteral("Ano Desat.")}},
           2,
           true},
          {kPlanoContasTable, {"nu_SequencialTC", "cd_ContaTC", "de_ContaTC"}, "nu_SequencialTC", "SEQ_TCE", 4}) {}

void TFrmPesConta::write(const std::string& code) {
    // A post that throws leaves this method and reaches choose, which shows the message and
    // returns false.
    CourtLookup::write(code);
    // Posted at once, and still being edited.
    target_.post();
    target_.edit();
}

// Two ways, CODRE and NOMRE, match the two captions; the chosen CODRE goes into BALCO_TCE.
TFrmPesDespesa::TFrmPesDespesa(RecordSet& despesa, fs::path iniFile, ui::MessageSink& sink, QWidget* parent)
    : CourtLookup(despesa, std::move(iniFile), sink, parent,
                  {"FrmPesDespesa",
                   QStringLiteral("Pesquisa Despesa TCE/SE"),
                   {860, 500},
                   QStringLiteral("Consulta Despesa"),
                   "MaskEdit1",
                   {QStringLiteral("Cód. Despesa TCE/SE"), QStringLiteral("Descrição")},
                   {{"CODRE", QStringLiteral("Cód.Despesa")},
                    {"NOMRE", QStringLiteral("Descrição Despesa")},
                    {"ANO_ATIVA", QStringLiteral("Ano Ativa")},
                    {"ANO_DESATIVA", QStringLiteral("Ano Desativa")},
                    {"SITUACAO_ITEM", QStringLiteral("Situação")},
                    {"REDUTOR", QStringLiteral("Redutor")}},
                   1,
                   true},
                  {kDespesaTable, {"CODRE", "NOMRE"}, "CODRE", "BALCO_TCE", 3}) {}

// The year is put in as given; accepted passes the ANO_DESATIVA text untrimmed.
QString deactivatedExpenseQuestion(const QString& code, const QString& year) {
    return QStringLiteral("O Código da Despesa ") + code + QStringLiteral(" foi desativada em ") + year +
           QStringLiteral(" !\rDeseja Continuar?");
}

bool TFrmPesDespesa::accepted() {
    const QString deactivated = qs(CdsPes_.field("ANO_DESATIVA").asString());
    // Any non-blank year counts as deactivation: the year is checked trimmed but shown as stored.
    if (deactivated.trimmed().isEmpty()) return true;
    return sink_.ask(this, QStringLiteral("Atenção"),
                     deactivatedExpenseQuestion(qs(CdsPes_.field("CODRE").asString()), deactivated));
}

}  // namespace tcese::screens
