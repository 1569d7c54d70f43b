/*
 * Runs the register screen for dispensation and inexigibility processes: a list of DISPINEX rows
 * above a three-tab form, with PARTDISP and CERTDISP detail grids joined to the master by CODIGO.
 * beforeOpen loads the code-to-name maps and the entity list that the grids, the agreement label
 * and the entity combo read. showRecord copies the current record into the widgets. checkFields
 * and checkDetails stop a save at the first bad value, with a message and focus on that field or
 * cell, and storeRecord writes the widgets back. In edit mode, keys on the detail grids and the
 * agreement box open search dialogs whose choice is written back into the record.
 */
#include "screens/disp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

#include "screens/datebox.h"
#include "screens/funcoes.h"
#include "screens/pescertidao.h"
#include "screens/pesconv.h"
#include "screens/pesfornec.h"
#include "screens/pesprod.h"
#include "ui/messagesink.h"

namespace tcese::screens {

namespace {

// Passes the length explicitly, so the bytes are read as UTF-8 without relying on a terminating
// NUL.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Index i is the inciso for base-legal code i+1, so basesLegais can build entries 01 to 24 in a
// loop.
const char* const kRoman[] = {"I",    "II",    "III", "IV",  "V",    "VI",   "VII",   "VIII",
                              "IX",   "X",     "XI",  "XII", "XIII", "XIV",  "XV",    "XVI",
                              "XVII", "XVIII", "XIX", "XX",  "XXI",  "XXII", "XXIII", "XXIV"};

// The widths DispInex.txt writes these columns with: a value is never cut on its way.
int courtWidth(std::string_view field) {
    // Zero means the file sets no limit; showRecord ignores a zero, and checkFields only asks
    // about the two fields listed here.
    if (field == "NUM_FUNDAM") return 10;
    if (field == "OBJETO") return 250;
    return 0;
}

// Must follow the column order given to partModel_; the name columns sit after the last one, so
// PartValor (4) + 1 = 5 is Fornecedor and + 2 = 6 is Produto.
enum PartColumn { PartItem, PartCodif, PartCadpro, PartQuant, PartValor };
// CertEspecif is 5, so the Fornecedor name column built from CertEspecif + 1 is column 6.
enum CertColumn { CertCodif, CertNcert, CertTipo, CertDtCert, CertDtVali, CertEspecif };

// The product code is typed through its mask; the dots are stored.
class CadproDelegate : public RecordSetDelegate {
public:
    using RecordSetDelegate::RecordSetDelegate;
    // The base editor is reused. The mask asks for nine digits in three groups of three, shown
    // with '_' for blanks.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = RecordSetDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(32767);
            e->setInputMask(QStringLiteral("999.999.999;_"));
        }
        return w;
    }
    // The stored text, dots included, goes in unchanged so the digits fall into the mask's places.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
    }
    // Blank markers are stripped and the dots kept. Example: "123.45_.___" is stored as "123.45.".
    // An untouched mask leaves only "..", which has no digit, so an empty string is committed
    // instead.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!e) return;
        QString text = e->text();
        text.remove(QLatin1Char('_'));
        bool anyDigit = false;
        for (QChar c : text) anyDigit = anyDigit || c.isDigit();
        commit(anyDigit ? text : QString(), model, index);
    }
};

// A grid that shows, beside a code, the name it stands for.
class NamedModel : public RecordSetModel {
public:
    // Points into the screen's own maps. beforeOpen clears and refills those maps in place, so the
    // pointer stays valid and the grid shows the new names without a new model.
    struct Name {
        int column;  // where the name is shown
        int code;    // the column of the code
        const std::map<QString, QString>* names;
    };
    NamedModel(std::vector<GridColumn> columns, std::vector<Name> names, QObject* parent)
        : RecordSetModel(std::move(columns), parent), names_(std::move(names)) {}
    // A name column answers only DisplayRole, and then with the name looked up from the code in
    // the same row. Any other role gets an empty QVariant. An unknown or empty code shows blank.
    QVariant data(const QModelIndex& index, int role) const override {
        for (const Name& n : names_) {
            if (index.column() != n.column) continue;
            if (role != Qt::DisplayRole) return {};
            const auto it = n.names->find(RecordSetModel::data(this->index(index.row(), n.code), role).toString());
            return it == n.names->end() ? QString() : it->second;
        }
        return RecordSetModel::data(index, role);
    }

private:
    std::vector<Name> names_;
};

// The process list shows the amount as currency (the column is a float).
class DispModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;
    // Column 4 is VALOR in the list. A value parseAmount cannot read is shown exactly as stored.
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant v = RecordSetModel::data(index, role);
        if (role == Qt::DisplayRole && index.column() == 4)
            if (const auto plain = parseAmount(v.toString())) return amountText(QString::fromStdString(*plain));
        return v;
    }
};

}  // namespace

// The first two characters are the code. storeRecord stores only those two, and showRecord matches
// them back.
QStringList TFrmDisp::modalidades() {
    return {QStringLiteral("08 - Dispensa"), QStringLiteral("09 - Inexigibilidade")};
}

// Stored as the full text, but showRecord matches the record back by its first two characters, so
// a longer stored text still finds its item.
QStringList TFrmDisp::tiposFundamento() {
    return {QStringLiteral("01 - DECRETO"),         QStringLiteral("02 - PORTARIA"),
            QStringLiteral("03 - RESOLUCAO"),       QStringLiteral("05 - LEI"),
            QStringLiteral("06 - ATO LEGISLATIVO"), QStringLiteral("07 - DECRETO LEGISLATIVO")};
}

// Builds entries 01 to 24 from kRoman; the arg call pads the number to two digits, so i = 0 gives
// "01 - DISPENSAVEL, ART. 24, INCISO I, LEI 8.666/93". Fixed entries 26 to 42 follow. storeRecord
// keeps only the first 35 characters, and showRecord finds the item again by its two-digit prefix.
QStringList TFrmDisp::basesLegais() {
    QStringList l;
    for (int i = 0; i < 24; ++i)
        l << QStringLiteral("%1 - DISPENSAVEL, ART. 24, INCISO %2, LEI 8.666/93")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(QLatin1String(kRoman[i]));
    l << QString::fromUtf8("26 - DISPENSAVEL, ART. 17, PARAGRAFO 2º, LEI 8.666/93")
      << QString::fromUtf8("27 - DISPENSAVEL, ART. 17, PARAGRAFO 4º, LEI 8.666/93")
      << QStringLiteral("28 - INEXIGIVEL, ART. 25, CAPUT LEI 8.666/93")
      << QStringLiteral("29 - INEXIGIVEL, ART. 25, INCISO I, LEI 8.666/93")
      << QStringLiteral("30 - INEXIGIVEL, ART. 25, INCISO II, LEI 8.666/93")
      << QStringLiteral("31 - INEXIGIVEL, ART. 25, INCISO III, LEI 8.666/93")
      << QStringLiteral("32 - DISPENSADO\t2000\t")
      << QStringLiteral("33 - CONCORRENCIA, ART.22, INCISO I, LEI 8.666/93")
      << QString::fromUtf8("34 - TOMADA PREÇOS, ART.22 INCISO II, LEI 8.666/93")
      << QStringLiteral("35 - CONVITE, ART. 22 INCISO III LEI 8.666/93")
      << QString::fromUtf8("36 - ART.42 PARAGRAFO 5º, LEI 8.666/93")
      << QString::fromUtf8("37 - ART.116 PARAGAFO 1º LEI 8.666/93")
      << QString::fromUtf8("38 - PREGÃO - LEI 10520 de 17.07.2002")
      << QStringLiteral("39 - DISPENSAVEL, ART. 24, INCISO XXV, LEI 8.666/93")
      << QStringLiteral("40 - DISPENSAVEL, ART. 24, INCISO XXVI, LEI 8.666/93")
      << QStringLiteral("41 - DISPENSAVEL, ART. 24, INCISO XXVII, LEI 8.666/93")
      << QStringLiteral("42 - DACAO EM PAGAMENTO, ARTIGO 14, LEI 5666/05");
    return l;
}

// Names DISPINEX as the master table keyed by CODIGO, the list query ordered by that key, and
// PARTDISP and CERTDISP as detail tables; build then creates every widget.
TFrmDisp::TFrmDisp(DataModule& dm, ui::MessageSink& sink, QWidget* parent)
    : MasterRegister(
          dm, sink, parent, "FrmDisp", QString::fromUtf8("Dispensas/Inexigibilidades de Licitações"), {1000, 720},
          {"DISPINEX", "CODIGO", "SELECT * FROM DISPINEX ORDER BY CODIGO ASCENDING", {"PARTDISP", "CERTDISP"}}) {
    build();
}

void TFrmDisp::build() {
    // Column 4 of this model is VALOR, which DispModel formats as currency.
    buildList(new DispModel({{"CODIGO", QString::fromUtf8("Código")},
                             {"NUMDISP", QString::fromUtf8("N.º Disp./Inexig.")},
                             {"MODALIDADE", QStringLiteral("Modalidade")},
                             {"OBJETO", QStringLiteral("Objeto")},
                             {"VALOR", QStringLiteral("Valor")}},
                            this),
              3);
    DBGrid1->setMinimumHeight(150);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(8, 0, 8, 0);
    listRow->addWidget(DBGrid1);
    // The list gets stretch 2 and the tabs 3, so the list takes two fifths of the spare height.
    outer_->addLayout(listRow, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabCadastro = new QWidget;
    TabItens = new QWidget;
    TabCertidoes = new QWidget;
    PageControl1->addTab(TabCadastro, QStringLiteral("Cadastro"));
    PageControl1->addTab(TabItens, QStringLiteral("Itens/Participantes"));
    PageControl1->addTab(TabCertidoes, QString::fromUtf8("Certidões"));
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(8, 0, 8, 0);
    tabRow->addWidget(PageControl1);
    outer_->addLayout(tabRow, 3);

    // ---- Cadastro
    auto* grid = new QGridLayout(TabCadastro);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Each helper creates a widget on the Cadastro tab, names it and binds it to its master field
    // in one step.
    auto edit = [this](const char* field, const char* name) {
        auto* e = new QLineEdit(TabCadastro);
        e->setObjectName(QString::fromLatin1(name));
        bind(e, field);
        return e;
    };
    auto dateBox = [this](QWidget* parent, const char* field, const char* name) {
        auto* d = new DateBox(parent);
        d->setObjectName(QString::fromLatin1(name));
        bind(d, field);
        return d;
    };
    auto combo = [this](const char* field, const char* name, const QStringList& items) {
        auto* c = new QComboBox(TabCadastro);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        c->addItems(items);
        // Starts with no choice. An item is picked only when showRecord finds a stored code, so an
        // unset combo fails checkFields.
        c->setCurrentIndex(-1);
        bind(c, field);
        return c;
    };
    // A caption over its field, as in the product's screens.
    auto place = [grid, this](const QString& caption, QWidget* field, int row, int col, int span = 1) {
        auto* l = new QLabel(caption, TabCadastro);
        l->setBuddy(field);
        grid->addWidget(l, row * 2, col, 1, span);
        grid->addWidget(field, row * 2 + 1, col, 1, span);
    };

    edtCodigo = edit("CODIGO", "edtCodigo");
    edtCodigo->setReadOnly(true);
    edtCodigo->setMaximumWidth(90);
    edtNumDisp = edit("NUMDISP", "edtNumDisp");
    edtNumDisp->setInputMask(QStringLiteral("9999/99;_"));
    edtNumDisp->setMaximumWidth(110);
    cbModalidade = combo("MODALIDADE", "cbModalidade", modalidades());
    cbTipoFundam = combo("TIPO_FUNDAM", "cbTipoFundam", tiposFundamento());
    edtNumFundam = edit("NUM_FUNDAM", "edtNumFundam");
    edtNumComissao = edit("NUM_COMISSAO", "edtNumComissao");
    edtDtInicio = dateBox(TabCadastro, "DT_INICIO", "edtDtInicio");
    edtObjeto = edit("OBJETO", "edtObjeto");
    cbBaseLegal = combo("BALSE_LEGAL", "cbBaseLegal", basesLegais());
    edtValor = edit("VALOR", "edtValor");
    edtValor->setAlignment(Qt::AlignRight);
    // The validator only keeps out characters other than digits, dots and commas; checkFields
    // still runs parseAmount on the text.
    edtValor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edtValor));
    edtDtRetif = dateBox(TabCadastro, "DT_RETIF", "edtDtRetif");
    edtDtPubl = dateBox(TabCadastro, "DT_PUBL", "edtDtPubl");
    edtVeicPubl = edit("VEIC_PUBL", "edtVeicPubl");
    DBEdit7 = edit("NUMCONV", "DBEdit7");
    // Accepts up to nine digits, or none, for the agreement key.
    DBEdit7->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), DBEdit7));
    DBEdit7->setMaximumWidth(110);
    DBEdit7->setMinimumWidth(70);
    SpeedButton2 = new QToolButton(TabCadastro);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton2->setToolTip(QString::fromUtf8("Pesquisar Convênio"));
    edtCpfResp = new TaxIdBox(TaxId::Cpf, TabCadastro);
    edtCpfResp->setObjectName(QStringLiteral("edtCpfResp"));
    bind(edtCpfResp, "CPF_RESP");
    watch(edtCpfResp, QString::fromUtf8("CPF Responsável"));
    edtNomeResp = edit("NOME_RESP", "edtNomeResp");
    edtCargoResp = edit("CARGO_RESP", "edtCargoResp");
    edtDescrResp = edit("DESCR_RESP", "edtDescrResp");
    // Stays empty until beforeOpen fills it with company names, each carrying its EMPRESA number
    // as item data.
    cbEntidade = combo("EMPRESA", "cbEntidade", {});

    place(QString::fromUtf8("Código"), edtCodigo, 0, 0);
    place(QString::fromUtf8("Nº Disp/Inex."), edtNumDisp, 0, 1);
    place(QStringLiteral("Modalidade"), cbModalidade, 0, 2);
    place(QStringLiteral("Tipo de Fundamento"), cbTipoFundam, 0, 3);
    place(QString::fromUtf8("Nº Ato Fundamento"), edtNumFundam, 0, 4);
    place(QString::fromUtf8("Ato Comissão"), edtNumComissao, 0, 5);
    place(QString::fromUtf8("Dt.Início"), edtDtInicio, 1, 0, 2);
    place(QStringLiteral("Objeto"), edtObjeto, 1, 2, 4);
    place(QStringLiteral("Base Legal"), cbBaseLegal, 2, 0, 4);
    place(QStringLiteral("Valor Previsto"), edtValor, 2, 4);
    place(QStringLiteral("Dt.Ratif.Ord."), edtDtRetif, 2, 5);
    place(QStringLiteral("Data Public."), edtDtPubl, 3, 0, 2);
    place(QString::fromUtf8("Veic. Publicação"), edtVeicPubl, 3, 2, 2);
    // The agreement row is placed by hand at grid rows 6 and 7, the same place as logical row 3,
    // columns 4 to 5, because it holds a box, a button and a label.
    auto* conv = new QWidget(TabCadastro);
    auto* convRow = new QHBoxLayout(conv);
    convRow->setContentsMargins(0, 0, 0, 0);
    convRow->addWidget(DBEdit7);
    convRow->addWidget(SpeedButton2);
    // The agreement's name beside its key.
    lblConvenio = new QLabel(conv);
    lblConvenio->setObjectName(QStringLiteral("lblConvenio"));
    // The name takes the room the row leaves, however long it is.
    lblConvenio->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    convRow->addWidget(lblConvenio, 1);
    // Any change to the key, whether typed, set by showRecord or set from the search dialog,
    // refreshes the name beside it.
    connect(DBEdit7, &QLineEdit::textChanged, this, &TFrmDisp::showAgreementName);
    convRow->addStretch();
    {
        auto* l = new QLabel(QString::fromUtf8("Convênio"), TabCadastro);
        l->setBuddy(DBEdit7);
        grid->addWidget(l, 6, 4, 1, 2);
        grid->addWidget(conv, 7, 4, 1, 2);
    }
    place(QString::fromUtf8("CPF Responsável"), edtCpfResp, 4, 0, 2);
    place(QString::fromUtf8("Nome Responsável"), edtNomeResp, 4, 2, 2);
    place(QStringLiteral("Cargo"), edtCargoResp, 4, 4, 2);
    place(QString::fromUtf8("Formação Profissional"), edtDescrResp, 5, 0, 4);
    place(QStringLiteral("Entidade"), cbEntidade, 5, 4, 2);

    GroupBoxCancelada = new QGroupBox(TabCadastro);
    GroupBoxCancelada->setObjectName(QStringLiteral("GroupBoxCancelada"));
    auto* canc = new QGridLayout(GroupBoxCancelada);
    chkCancelado = new QCheckBox(QStringLiteral("     Dispensa/Inexigibilidade Cancelada"), GroupBoxCancelada);
    chkCancelado->setObjectName(QStringLiteral("chkCancelado"));
    bind(chkCancelado, "CANCELADO");
    edtMotCanc = new QLineEdit(GroupBoxCancelada);
    edtMotCanc->setObjectName(QStringLiteral("edtMotCanc"));
    bind(edtMotCanc, "MOT_CANC");
    edtDtPublCanc = dateBox(GroupBoxCancelada, "DT_PUBL_CANC", "edtDtPublCanc");
    canc->addWidget(chkCancelado, 0, 0, 1, 2);
    auto* lm = new QLabel(QStringLiteral("Motivo"), GroupBoxCancelada);
    lm->setBuddy(edtMotCanc);
    auto* ld = new QLabel(QStringLiteral("Data Public."), GroupBoxCancelada);
    ld->setBuddy(edtDtPublCanc);
    canc->addWidget(lm, 1, 0);
    canc->addWidget(ld, 1, 1);
    canc->addWidget(edtMotCanc, 2, 0);
    canc->addWidget(edtDtPublCanc, 2, 1);
    canc->setColumnStretch(0, 1);
    // Grid row 12 comes after the last field rows (logical row 5 uses grid rows 10 and 11); the
    // stretch on row 13 sends spare height below the group.
    grid->addWidget(GroupBoxCancelada, 12, 0, 1, 6);
    // Column 3 gets twice the stretch of the others.
    for (int c = 0; c < 6; ++c) grid->setColumnStretch(c, c == 3 ? 2 : 1);
    grid->setRowStretch(13, 1);

    // Lists the editable fields in their form order; edtCodigo is left out because it is
    // read-only.
    order_ = {edtNumDisp,  cbModalidade, cbTipoFundam, edtNumFundam, edtNumComissao, edtDtInicio, edtObjeto,
              cbBaseLegal, edtValor,     edtDtRetif,   edtDtPubl,    edtVeicPubl,    DBEdit7,     edtCpfResp,
              edtNomeResp, edtCargoResp, edtDescrResp, cbEntidade,   chkCancelado,   edtMotCanc,  edtDtPublCanc};

    // ---- Itens/Participantes and Certidões
    partModel_ =
        new NamedModel({{"ITEM", QStringLiteral("Item")},
                        {"CODIF", QStringLiteral("Cód.Fornec. (F2)")},
                        {"CADPRO", QStringLiteral("Cód.Produto (F3)")},
                        {"QUANT", QStringLiteral("Quantidade")},
                        {"VALOR_TOTAL", QStringLiteral("Valor Total(R$)")},
                        {"", QStringLiteral("Fornecedor")},
                        {"", QStringLiteral("Produto")}},
                       {{PartValor + 1, PartCodif, &suppliers_}, {PartValor + 2, PartCadpro, &products_}}, this);
    DBGrid2 = addDetail(TabItens, "DBGrid2", CdsPart_, partModel_, "PARTDISP", "CODIGO", {});
    auto* cadpro = new CadproDelegate(DBGrid2);
    // Cells in the product column are styled by the grid's own delegate, so they look like the
    // rest of the grid.
    cadpro->setDrawColumnCell(
        [this](const QModelIndex& index, CellState state) { return DBGrid2->delegate()->cellStyle(index, state); });
    DBGrid2->setItemDelegateForColumn(PartCadpro, cadpro);
    auto* itens = new QVBoxLayout(TabItens);
    itens->addWidget(DBGrid2);
    auto* hintItens =
        new QLabel(QString::fromUtf8(
                       "F2: fornecedor   F3: produto   Seta para baixo na última linha: novo item   Ctrl+Del: excluir"),
                   TabItens);
    itens->addWidget(hintItens);

    // The last column has no field; it shows the supplier name for the CODIF in the same row.
    certModel_ = new NamedModel({{"CODIF", QStringLiteral("Cód.Fornec. (F2)")},
                                 {"NCERT", QString::fromUtf8("Certidão")},
                                 {"TIPO", QStringLiteral("Tipo (F4)")},
                                 {"DT_CERT", QString::fromUtf8("Data Certidão")},
                                 {"DT_VALI", QStringLiteral("Data Validade")},
                                 {"ESPECIF", QString::fromUtf8("Especificação da Certidão"), 120},
                                 {"", QStringLiteral("Fornecedor")}},
                                {{CertEspecif + 1, CertCodif, &suppliers_}}, this);
    DBGrid3 = addDetail(TabCertidoes, "DBGrid3", CdsCert_, certModel_, "CERTDISP", "CODIGO", {});
    auto* certs = new QVBoxLayout(TabCertidoes);
    certs->addWidget(DBGrid3);
    certs->addWidget(new QLabel(QString::fromUtf8("F2: fornecedor   F4: tipo de certidão   Seta para baixo na última "
                                                  "linha: nova certidão   Ctrl+Del: excluir"),
                                TabCertidoes));

    buildActions();
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmDisp::SpeedButton2Click);
}

// Each map is cleared before it is read. If a query fails, that map keeps whatever rows were read
// before the error, and the grids show bare codes. If a code repeats, the last row read wins.
void TFrmDisp::beforeOpen() {
    // The names the codes stand for, read once the screen opens.
    struct Names {
        std::map<QString, QString>& map;
        const char* sql;
    };
    for (const Names& n :
         {Names{suppliers_, "SELECT CODIF, NOME FROM DESFOR"}, Names{products_, "SELECT CADPRO, DISC1 FROM CADEST"},
          Names{agreements_, "SELECT CONVENIO, NOME FROM CADCONV"}}) {
        n.map.clear();
        try {
            dm_.Conexao.open(dm_.CdsAux, n.sql);
            for (dm_.CdsAux.first(); !dm_.CdsAux.eof(); dm_.CdsAux.next())
                n.map[qs(dm_.CdsAux.field(0).asString())] = qs(dm_.CdsAux.field(1).asString());
        } catch (const std::exception&) {
            // Without the names the codes still show.
        }
    }
    // The entity list is rebuilt on every open. An error is reported, but the screen still opens
    // with an empty list, and checkFields will then refuse the save.
    cbEntidade->clear();
    try {
        dm_.Conexao.open(CdsEmpresa_, "SELECT * FROM TABEMPRESA ORDER BY NOME ASCENDING");
        for (CdsEmpresa_.first(); !CdsEmpresa_.eof(); CdsEmpresa_.next())
            cbEntidade->addItem(qs(CdsEmpresa_.field("NOME").asString()),
                                QVariant::fromValue<qlonglong>(CdsEmpresa_.field("EMPRESA").asInteger()));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    cbEntidade->setCurrentIndex(-1);
}

// The same four pairs serve showRecord, which shows the dates, and storeRecord, which stores them,
// so a date field added here is handled both ways.
MasterRegister::Dates TFrmDisp::dates() const {
    return {
        {edtDtInicio, "DT_INICIO"}, {edtDtRetif, "DT_RETIF"}, {edtDtPubl, "DT_PUBL"}, {edtDtPublCanc, "DT_PUBL_CANC"}};
}

void TFrmDisp::showRecord() {
    // A box takes what the court's file holds; a value stored wider is shown whole,
    // and the save refuses it until it fits.
    auto maxLength = [&](QLineEdit* e, const char* field) {
        // The limit is the field's defined width when it is a string with a positive width,
        // otherwise 32767. It is then capped by courtWidth and finally raised to the stored text's
        // length. Example: OBJETO defined 300 wide, court width 250, stored text of 270 gives a
        // limit of 270, and checkFields refuses the save until the text is 250 or shorter.
        const FieldDef* def = master_.active() ? master_.findFieldDef(field) : nullptr;
        int width = def && def->type == FieldType::String && def->width > 0 ? def->width : 32767;
        if (const int court = courtWidth(field); court > 0) width = std::min(width, court);
        e->setMaxLength(std::max(width, static_cast<int>(text(field).size())));
    };
    for (auto [e, f] : std::initializer_list<std::pair<QLineEdit*, const char*>>{{edtNumFundam, "NUM_FUNDAM"},
                                                                                 {edtNumComissao, "NUM_COMISSAO"},
                                                                                 {edtObjeto, "OBJETO"},
                                                                                 {edtVeicPubl, "VEIC_PUBL"},
                                                                                 {edtNomeResp, "NOME_RESP"},
                                                                                 {edtCargoResp, "CARGO_RESP"},
                                                                                 {edtDescrResp, "DESCR_RESP"},
                                                                                 {edtMotCanc, "MOT_CANC"}}) {
        maxLength(e, f);
        e->setText(text(f));
        // The start of each text is shown, not its end.
        e->setCursorPosition(0);
    }
    edtCodigo->setText(text("CODIGO"));
    edtNumDisp->setText(text("NUMDISP"));
    edtNumDisp->setCursorPosition(0);  // typing starts at the first digit of the mask
    DBEdit7->setText(text("NUMCONV"));
    // setStored is used rather than setText, and storeRecord reads the box back through stored().
    edtCpfResp->setStored(text("CPF_RESP"));
    // The amount as currency: two decimals and a decimal comma.
    edtValor->setText(amountText(text("VALOR")));
    showDates(dates(), anyRecord());
    // Only "S" checks the box; "N", empty or anything else leaves it unchecked.
    chkCancelado->setChecked(text("CANCELADO") == QLatin1String("S"));

    // Stored texts are cut: the lists are chosen by their code.
    auto byCode = [](QComboBox* c, const QString& stored) {
        const QString code = stored.left(2);
        int found = -1;
        for (int i = 0; code.size() == 2 && i < c->count(); ++i)
            if (c->itemText(i).left(2) == code) {
                found = i;
                break;
            }
        c->setCurrentIndex(found);
    };
    byCode(cbModalidade, text("MODALIDADE"));
    byCode(cbTipoFundam, text("TIPO_FUNDAM"));
    byCode(cbBaseLegal, text("BALSE_LEGAL"));
    const QString empresa = text("EMPRESA");
    // The stored number is matched against the item data set in beforeOpen; findData gives -1 when
    // no company has it, which leaves the combo unset.
    cbEntidade->setCurrentIndex(empresa.isEmpty() ? -1
                                                  : cbEntidade->findData(QVariant::fromValue(empresa.toLongLong())));
}

// Does nothing when edit mode ends. When edit mode starts, it greys the code box and brings the
// Cadastro tab forward.
void TFrmDisp::modeChanged(bool edit) {
    if (!edit) return;
    // The code is given by the save: it stays grey.
    QPalette grey = edtCodigo->palette();
    grey.setColor(QPalette::Base, QColor(kLockedColour));
    edtCodigo->setPalette(grey);
    PageControl1->setCurrentWidget(TabCadastro);
}

QString TFrmDisp::recordName() {
    return QStringLiteral("Dispensa/Inexigibilidade %1 - %2").arg(text("NUMDISP"), text("OBJETO"));
}

QWidget* TFrmDisp::firstField() const { return edtNumDisp; }

// Every field that checkFields checks is on the Cadastro tab, so that tab is shown before the base
// class reports the error and moves the focus.
void TFrmDisp::fail(QWidget* focus, const QString& text) {
    PageControl1->setCurrentWidget(TabCadastro);
    MasterRegister::fail(focus, text);
}

// The checks run in form order and stop at the first failure, so the user fixes one field at a
// time.
bool TFrmDisp::checkFields() {
    const QString numero = edtNumDisp->text().trimmed();
    // Only a complete number gives the year and number the files are keyed by.
    static const QRegularExpression complete(QStringLiteral("^\\d{4}/\\d{2}$"));
    // The masked box returns only what was typed plus the separator, so an untouched box gives "/"
    // and a partly typed one such as "12/" fails the pattern. "2024/07" passes.
    if (numero == QLatin1String("/") || numero.isEmpty() || !complete.match(numero).hasMatch()) {
        fail(edtNumDisp, QString::fromUtf8("Campo Número da Dispensa/Inexigibilidade Inválido!"));
        return false;
    }
    if (cbModalidade->currentIndex() < 0) {
        fail(cbModalidade, QString::fromUtf8("Campo Modalidade Inválido!"));
        return false;
    }
    if (cbTipoFundam->currentIndex() < 0) {
        fail(cbTipoFundam, QString::fromUtf8("Campo Tipo de Fundamento Inválido!"));
        return false;
    }
    if (cbBaseLegal->currentIndex() < 0) {
        fail(cbBaseLegal, QString::fromUtf8("Campo Base Legal Inválido!"));
        return false;
    }
    if (edtObjeto->text().trimmed().isEmpty()) {
        fail(edtObjeto, QString::fromUtf8("Campo Objeto Inválido!"));
        return false;
    }
    if (edtValor->text().trimmed().isEmpty()) {
        fail(edtValor, QString::fromUtf8("Campo Valor Previsto Inválido!"));
        return false;
    }
    // An empty result means the text cannot be read as an amount; the message comes from
    // amountError with the caption and the text.
    if (!parseAmount(edtValor->text())) {
        fail(edtValor, amountError(QStringLiteral("Valor Previsto"), edtValor->text()));
        return false;
    }
    // Only these two fields have a court width. Example: an Objeto of 251 characters gives a
    // message with 250 and 251, and the focus goes to edtObjeto.
    for (auto [e, field, caption] : std::initializer_list<std::tuple<QLineEdit*, const char*, const char*>>{
             {edtNumFundam, "NUM_FUNDAM", "Nº Ato Fundamento"}, {edtObjeto, "OBJETO", "Objeto"}}) {
        const int width = courtWidth(field);
        if (e->text().size() <= width) continue;
        fail(e, QString::fromUtf8("O campo \"%1\" aceita no máximo %2 caracteres e tem %3.")
                    .arg(QString::fromUtf8(caption))
                    .arg(width)
                    .arg(e->text().size()));
        return false;
    }
    // The month the process is delivered in.
    if (!edtDtInicio->date()) {
        fail(edtDtInicio, QString::fromUtf8("Campo Data de Início Inválido!"));
        return false;
    }
    if (cbEntidade->currentIndex() < 0) {
        fail(cbEntidade, QString::fromUtf8("Campo Entidade Inválido!"));
        return false;
    }
    // These dates are optional, so they are handed to checkDates rather than required here.
    return checkDates(
        {{edtDtRetif, "Dt.Ratif.Ord."}, {edtDtPubl, "Data Public."}, {edtDtPublCanc, "Data Public. do Cancelamento"}});
}

// CODIGO is never written here. MODALIDADE keeps only its two-digit code, BALSE_LEGAL its first 35
// characters, and TIPO_FUNDAM the full item text.
void TFrmDisp::storeRecord() {
    setText("NUMDISP", edtNumDisp->text().trimmed());
    setText("MODALIDADE", cbModalidade->currentText().left(2));
    setText("TIPO_FUNDAM", cbTipoFundam->currentText());
    setText("NUM_FUNDAM", edtNumFundam->text());
    setText("NUM_COMISSAO", edtNumComissao->text());
    setText("OBJETO", edtObjeto->text());
    setText("BALSE_LEGAL", cbBaseLegal->currentText().left(35));
    // VALOR holds the plain form parseAmount produces; checkFields has already refused text it
    // cannot read, so the empty fallback is not reached after a passing check.
    setText("VALOR", qs(parseAmount(edtValor->text()).value_or(std::string())));
    setText("VEIC_PUBL", edtVeicPubl->text());
    setText("NUMCONV", DBEdit7->text().trimmed());
    setText("CPF_RESP", edtCpfResp->stored());
    setText("NOME_RESP", edtNomeResp->text());
    setText("CARGO_RESP", edtCargoResp->text());
    setText("DESCR_RESP", edtDescrResp->text());
    setText("CANCELADO", chkCancelado->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    setText("MOT_CANC", edtMotCanc->text());
    // The item data set in beforeOpen, written as text; no selection stores an empty string.
    setText("EMPRESA", cbEntidade->currentIndex() < 0 ? QString() : cbEntidade->currentData().toString());
    storeDates(dates());
}

// A detail set that is not open is skipped. Every row of the others is scanned for required
// fields, and a missing field counts the same as a null value.
bool TFrmDisp::checkDetails() {
    struct Check {
        RecordSet& rs;
        RecordSetView* grid;
        QWidget* tab;
        const char* tabName;
        std::vector<std::pair<const char*, int>> required;  // field and its column
        std::vector<const char*> captions;
    };
    // clang-format off
    Check checks[] = {
        {CdsPart_, DBGrid2, TabItens, "Itens/Participantes", {{"ITEM", PartItem}, {"CODIF", PartCodif}}, {"Item", "Cód.Fornec."}},
        {CdsCert_, DBGrid3, TabCertidoes, "Certidões", {{"CODIF", CertCodif}, {"NCERT", CertNcert}}, {"Cód.Fornec.", "Certidão"}},
    };
    // clang-format on
    for (Check& c : checks) {
        if (!c.rs.active()) continue;
        for (int row = 0; row < c.rs.recordCount(); ++row) {
            for (std::size_t k = 0; k < c.required.size(); ++k) {
                const int col = c.rs.fieldIndex(c.required[k].first);
                if (col >= 0 && !isNull(c.rs.valueAt(row, col))) continue;
                sink_.show(this, MessageKind::Warning,
                           QString::fromUtf8("Campo %1 Inválido na linha %2 de %3!")
                               .arg(QString::fromUtf8(c.captions[k]))
                               .arg(row + 1)
                               .arg(QString::fromUtf8(c.tabName)));
                // Brings forward the tab and the exact cell of the first missing value, using the
                // column paired with that field.
                PageControl1->setCurrentWidget(c.tab);
                c.grid->setCurrentIndex(c.grid->model()->index(row, c.required[k].second));
                c.grid->setFocus();
                return false;
            }
        }
    }
    return true;
}

// Returns false for any other grid, so the caller keeps its usual key handling.
bool TFrmDisp::detailKey(RecordSetView* grid, int key) {
    if (grid == DBGrid2) return DBGrid2KeyDown(key);
    if (grid == DBGrid3) return DBGrid3KeyDown(key);
    return false;
}

// Keys count only in edit mode. F2 opens the supplier search and F3 the product search, each
// starting from the code already in the current row. Down and Insert append a row.
bool TFrmDisp::DBGrid2KeyDown(int key) {
    if (!editMode_) return false;
    if (key == Qt::Key_F2 || key == Qt::Key_F3) {
        const bool supplier = key == Qt::Key_F2;
        std::unique_ptr<SearchDialog> dialog;
        if (supplier)
            dialog = std::make_unique<TFrmPesFornec>(dm_, sink_, this);
        else
            dialog = std::make_unique<TFrmPesprod>(dm_, sink_, this);
        const char* field = supplier ? "CODIF" : "CADPRO";
        const QModelIndex current = DBGrid2->currentIndex();
        dialog->setCurrent(partModel_->index(current.row(), supplier ? PartCodif : PartCadpro).data().toString());
        if (dialog->exec() == QDialog::Accepted) writeLookup(DBGrid2, field, dialog->value());
        // The dialog's record set is closed whether the search was accepted or cancelled.
        dialog->CdsPes().close();
        return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Insert) return appendDetail(DBGrid2);
    return false;
}

// F2 searches suppliers from the row's current code. F4 picks a certificate type with no starting
// value. Down and Insert append a row as in the items grid.
bool TFrmDisp::DBGrid3KeyDown(int key) {
    if (!editMode_) return false;
    if (key == Qt::Key_F2) {
        TFrmPesFornec dialog(dm_, sink_, this);
        dialog.setCurrent(certModel_->index(DBGrid3->currentIndex().row(), CertCodif).data().toString());
        if (dialog.exec() == QDialog::Accepted) writeLookup(DBGrid3, "CODIF", dialog.value());
        dialog.CdsPes().close();
        return true;
    }
    if (key == Qt::Key_F4) {
        TFrmPesCert dialog(this);
        if (dialog.exec() == QDialog::Accepted) writeLookup(DBGrid3, "TIPO", dialog.value());
        return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Insert) return appendDetail(DBGrid3);
    return false;
}

// Only in edit mode. The search starts from the key in the box, and a cancelled search leaves the
// box unchanged.
void TFrmDisp::SpeedButton2Click() {
    if (!editMode_) return;
    TFrmPesConv dialog(dm_, sink_, this);
    dialog.setCurrent(DBEdit7->text());
    if (dialog.exec() == QDialog::Accepted) DBEdit7->setText(dialog.value());
    dialog.CdsPes().close();
    // While the flag is set, DBEdit7Exit returns at once, so a key set from the search is not
    // checked again here.
    checkingAgreement_ = true;  // back in the box with a number the lookup gave
    DBEdit7->setFocus();
    checkingAgreement_ = false;
}

// An empty key is accepted. Any other key is looked up in CADCONV; a failed query counts as not
// found, and when it is not found the search dialog opens.
void TFrmDisp::DBEdit7Exit() {
    if (!editMode_ || checkingAgreement_) return;
    const QString text = DBEdit7->text().trimmed();
    if (text.isEmpty()) return;
    bool found = false;
    try {
        dm_.Conexao.open(dm_.CdsAux, "SELECT * FROM CADCONV WHERE CONVENIO = ?", {Value(text.toStdString())});
        found = dm_.CdsAux.recordCount() > 0;
    } catch (const std::exception&) {
        found = false;  // not a key at all
    }
    if (!found) SpeedButton2Click();
}

// Reads the map loaded in beforeOpen, so an agreement added after the screen opened shows no name.
void TFrmDisp::showAgreementName() {
    const auto it = agreements_.find(DBEdit7->text().trimmed());
    const QString name = it == agreements_.end() ? QString() : it->second;
    // A name longer than the room is cut with "…"; the tip shows it whole.
    lblConvenio->setToolTip(name);
    // Elides to the label's current width, which is why eventFilter calls this again on every
    // resize.
    lblConvenio->setText(lblConvenio->fontMetrics().elidedText(name, Qt::ElideRight, lblConvenio->width()));
}

// Leaving the agreement box by switching windows or opening a popup starts no check. Any other
// focus loss posts the check to run after the focus change finishes. The check runs only if the
// screen is still editing, still visible and still the active modal widget. Every event then goes
// on to the base filter.
bool TFrmDisp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblConvenio && event->type() == QEvent::Resize) showAgreementName();
    if (event->type() == QEvent::FocusOut && watched == DBEdit7 &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Left with an agreement key that does not exist: the lookup opens.
        QTimer::singleShot(0, this, [this] {
            if (editMode_ && isVisible() && QApplication::activeModalWidget() == this) DBEdit7Exit();
        });
    }
    return MasterRegister::eventFilter(watched, event);
}

}  // namespace tcese::screens
