#include "screens/orcamento.h"

#include <QLabel>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/orcparams.h"
#include "ui/messagesink.h"

namespace tcese::screens {

namespace fs = std::filesystem;

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::vector<GridColumn> orcColumns() {
    std::vector<GridColumn> cols;
    // A text takes its declared width whatever width the file declares.
    for (const auto& f : orcParamFields())
        cols.push_back({std::string(f.name), QString::fromUtf8(f.title.data(), static_cast<qsizetype>(f.title.size())),
                        f.type == FieldType::String ? f.width : 0});
    return cols;
}

// The message of a failed file operation, always with the file's name in it.
QString fileMessage(const fs::path& file, const char* what, const char* action) {
    const QString text = QString::fromUtf8(what);
    const QString name = qs(file.string());
    if (text.contains(name)) return text;
    return QString::fromUtf8(action) + name + QStringLiteral(":\r") + text;
}

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

}  // namespace

TFrmOrcamento::TFrmOrcamento(DataModule& dm, fs::path iniFile, ui::MessageSink& sink, QWidget* parent)
    : GridRegister(dm, sink, parent, "FrmOrcamento", QStringLiteral("Orçamento"), {980, 260}, "CdsOrcamento"),
      ini_(std::move(iniFile)) {
    pnTitulo->setText(QStringLiteral("Parâmetros do Orçamento"));
    build(new RecordSetModel(orcColumns(), this), -1);
}

void TFrmOrcamento::FormShow() {
    try {
        path_ = orcParamPath(ini_);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        setEditMode(false);
        return;
    }
    try {
        createOrcParamsIfMissing(dm_.Conexao, ini_);
        path_ = orcParamPath(ini_);
    } catch (const std::exception& e) {
        showError(fileMessage(path_, e.what(), "Não foi possível criar o arquivo "));
        setEditMode(false);
        return;
    }
    reload();
    setEditMode(false);
}

bool TFrmOrcamento::reload() {
    DBGrid1->cancelEditing();
    model_->setRecordSet(nullptr);
    bool ok = true;
    try {
        // Read before the load: a change in between shows as a change, never hides one.
        std::optional<std::string> bytes = fileBytes(path_);
        loadOrcParams(table_, path_);
        loadedBytes_ = std::move(bytes);
        loadedRows_ = table_.rows();
    } catch (const std::exception& e) {
        // The table keeps what it had: nothing typed is thrown away by a file that went missing.
        ok = false;
        showError(fileMessage(path_, e.what(), "Não foi possível ler o arquivo "));
    }
    if (table_.active()) table_.first();
    model_->setRecordSet(&table_);
    DBGrid1->resizeColumnsToContents();
    DBGrid1->followCursor();
    return ok;
}

void TFrmOrcamento::startEdit() {
    // An empty file gets its row here.
    if (table_.recordCount() == 0)
        table_.append();
    else
        table_.edit();
}

bool TFrmOrcamento::save() {
    // A value wider than its field (one the file was created with) is never saved cut,
    // and a character the export cannot write is refused here, not at the export.
    if (const QString refused = model_->valueError(false); !refused.isEmpty()) {
        showError(refused);
        return false;
    }
    if (!fileUnchanged()) return false;
    model_->setRecordSet(nullptr);
    try {
        saveOrcParams(table_, path_);
    } catch (const RecordSetError& e) {
        // A required field left empty: still editing, the file as it was.
        model_->setRecordSet(&table_);
        DBGrid1->followCursor();
        showError(model_->errorText(e));
        return false;
    } catch (const std::exception& e) {
        model_->setRecordSet(&table_);
        DBGrid1->followCursor();
        showError(fileMessage(path_, e.what(), "Não foi possível gravar o arquivo "));
        return false;
    }
    model_->setRecordSet(&table_);
    return true;
}

void TFrmOrcamento::saved() { sink_.show(this, MessageKind::Info, QStringLiteral("Arquivo Salvo com Sucesso!")); }

bool TFrmOrcamento::fileUnchanged() {
    // Two workstations share the data folder: the last save must not win silently.
    if (fileBytes(path_) == loadedBytes_) return true;
    const QString name = qs(path_.filename().string());
    if (!sink_.ask(this, QStringLiteral("Atenção"),
                   QStringLiteral("O arquivo %1 foi alterado por outro usuário depois que esta tela o leu; "
                                  "gravar agora desfaria a alteração dele, por isso nada foi gravado.\r\r"
                                  "Deseja recarregar o arquivo? O que você digitou será posto de novo sobre ele, "
                                  "para conferir e confirmar outra vez.")
                       .arg(name)))
        return false;

    // What the user typed: the fields of the current row that differ from the file as loaded.
    const int row = table_.mode() == RecordSet::Mode::Insert ? -1 : table_.recNo() - 1;
    std::vector<std::pair<std::string, Value>> typed;
    if (table_.active()) {
        for (int c = 0; c < table_.fieldCount(); ++c) {
            const Value& now = table_.field(c).value();
            const bool wasLoaded = row >= 0 && row < static_cast<int>(loadedRows_.size());
            const Value before =
                wasLoaded ? loadedRows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(c)] : Value{};
            if (now != before) typed.emplace_back(table_.fields()[static_cast<std::size_t>(c)].name, now);
        }
    }
    DBGrid1->cancelEditing();
    table_.cancel();
    if (!reload()) return false;
    try {
        if (table_.recordCount() == 0) {
            table_.append();
        } else {
            table_.setRecNo(std::clamp(row + 1, 1, table_.recordCount()));
            table_.edit();
        }
        for (const auto& [field, value] : typed)
            if (table_.fieldIndex(field) >= 0) table_.field(field).setValue(value);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    model_->refresh();
    DBGrid1->followCursor();
    return false;
}

}  // namespace tcese::screens
