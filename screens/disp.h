#pragma once
// The register of procurement waivers and non-requirements (DISPINEX) with their
// items bought from each supplier (PARTDISP) and the suppliers' certificates
// (CERTDISP), from which the waiver files are written.
#include <QString>

#include <cstdint>
#include <map>

#include "screens/register.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace tcese::screens {

class TFrmDisp : public MasterRegister {
    Q_OBJECT
public:
    TFrmDisp(DataModule& dm, ui::MessageSink& sink, QWidget* parent = nullptr);

    static QStringList modalidades();
    static QStringList tiposFundamento();
    // The legal bases as offered (41 items, no 25).
    static QStringList basesLegais();

    // Lookup keys of the detail grids; true when the key was used.
    bool DBGrid2KeyDown(int key);
    bool DBGrid3KeyDown(int key);
    void SpeedButton2Click();
    void DBEdit7Exit();

    RecordSet& CdsDisp() { return master_; }
    RecordSet& CdsPart() { return CdsPart_; }
    RecordSet& CdsCert() { return CdsCert_; }
    RecordSetModel* dispModel() const { return masterModel_; }
    RecordSetModel* partModel() const { return partModel_; }
    RecordSetModel* certModel() const { return certModel_; }
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabCadastro = nullptr;
    QWidget* TabItens = nullptr;
    QWidget* TabCertidoes = nullptr;
    QLineEdit* edtCodigo = nullptr;
    QLineEdit* edtNumDisp = nullptr;
    QComboBox* cbModalidade = nullptr;
    QComboBox* cbTipoFundam = nullptr;
    QLineEdit* edtNumFundam = nullptr;
    QLineEdit* edtNumComissao = nullptr;
    DateBox* edtDtInicio = nullptr;
    QLineEdit* edtObjeto = nullptr;
    QComboBox* cbBaseLegal = nullptr;
    QLineEdit* edtValor = nullptr;
    DateBox* edtDtRetif = nullptr;
    DateBox* edtDtPubl = nullptr;
    QLineEdit* edtVeicPubl = nullptr;
    QLineEdit* DBEdit7 = nullptr;  // "Convênio"
    QToolButton* SpeedButton2 = nullptr;
    QLabel* lblConvenio = nullptr;  // the agreement's name
    TaxIdBox* edtCpfResp = nullptr;
    QLineEdit* edtNomeResp = nullptr;
    QLineEdit* edtCargoResp = nullptr;
    QLineEdit* edtDescrResp = nullptr;
    QGroupBox* GroupBoxCancelada = nullptr;
    QCheckBox* chkCancelado = nullptr;
    QLineEdit* edtMotCanc = nullptr;
    DateBox* edtDtPublCanc = nullptr;
    QComboBox* cbEntidade = nullptr;
    RecordSetView* DBGrid2 = nullptr;  // items
    RecordSetView* DBGrid3 = nullptr;  // certificates

protected:
    void beforeOpen() override;
    void showRecord() override;
    void storeRecord() override;
    bool checkFields() override;
    bool checkDetails() override;
    void modeChanged(bool edit) override;
    QWidget* firstField() const override;
    QString recordName() override;
    bool detailKey(RecordSetView* grid, int key) override;
    void fail(QWidget* focus, const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    Dates dates() const;
    // The name of the agreement typed, beside its key.
    void showAgreementName();

    RecordSet CdsPart_{"CdsPart"};
    RecordSet CdsCert_{"CdsCert"};
    RecordSet CdsEmpresa_{"CdsEmpresa"};
    RecordSetModel* partModel_ = nullptr;
    RecordSetModel* certModel_ = nullptr;
    bool checkingAgreement_ = false;
    // Names by code: suppliers, products and agreements.
    std::map<QString, QString> suppliers_;
    std::map<QString, QString> products_;
    std::map<QString, QString> agreements_;
};

}  // namespace tcese::screens
