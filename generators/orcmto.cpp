/*
 * Writes the year's single budget-parameters record from a parameter file rather than from a
 * database query. loadParams fills the rows from that file's datapacket, checkedEntity decides
 * whether checks apply, and the field list then shapes the first row. The year comes from the run
 * context, and the plan's own fields are blanked unless PPA_NOVO_ALTERADO is "1". The percentage
 * and flag rules enforce their ranges only while checking is on.
 */
#include "generators/orcmto.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/datapacket.h"
#include "engine/fileformat.h"
#include "engine/orcparams.h"
#include "engine/values.h"

namespace tcese {

namespace {

// The parameter file of the year's data folder, with every field the layout reads.
void loadParams(Exporter& ex, const FileFormat& f, RecordSet& xml) {
    // Declared outside the try so the missing-field message below can name the file.
    std::string source;
    try {
        const auto path = orcParamPath(ex.iniFile());
        source = path.string();
        xml.close();
        loadDatapacket(xml, path);
    } catch (const std::exception& e) {
        stopFile(ex, f.fileName, e.what());
    }
    for (const FieldSpec& field : f.layout.fields) {
        // Fields of kind "" are made by rules, and ANO is the only one, so it alone may be absent.
        // Any other layout name missing from the file stops the file.
        if (field.kind.empty() || xml.fieldIndex(field.name) >= 0) continue;
        stopFile(ex, f.fileName, "o arquivo " + source + " não tem o campo " + std::string(field.name));
    }
}

// Checks only for entities of types 1, 12 and 15, and for entity "00".
bool checkedEntity(Exporter& ex, const FileFormat& f) {
    const RunContext& ctx = ex.ctx();
    // Entity codes starting with "00" skip the lookup and always get checks.
    if (ctx.entityCode.substr(0, 2) == "00") return true;
    RecordSet& aux = ex.dm().CdsAux;
    // Opens the shared CdsAux with this lookup, replacing what it was last opened with.
    openStatement(ex, f.fileName, aux, "SELECT * FROM TABEMPRESA WHERE EMPRESA = ?", {ctx.entityCode});
    // An entity missing from TABEMPRESA reads as type 0 and so goes unchecked.
    const long long tipo = aux.recordCount() > 0 && !aux.eof() ? aux.field("tipo").asInteger() : 0;
    return tipo == 1 || tipo == 12 || tipo == 15;
}

// ANO is taken from the run rather than from the parameter file, which is why loadParams does not
// demand it.
std::string fiscalYear(Row& r) { return r.ctx().fiscalYear; }

// The plan's own fields are checked and written only for a new or changed plan.
bool newPlan(const Row& r) { return r.col("PPA_NOVO_ALTERADO") == "1"; }
// Blanks LEI_PPA and DTPUBLICACAO_PPA when the flag is anything but "1". The legislative dates are
// required under the same test but are written as they are.
std::string newPlanOnly(Row& r, std::string value) { return newPlan(r) ? value : std::string(); }

// A percentage's bounds; an empty value counts as 0.
struct Range {
    // An unset bound means no limit on that side; kPersonnel has no minimum.
    std::optional<long long> min;
    std::optional<long long> max;
    std::string_view message;
};

constexpr Range kSupplementation{
    0, 100, "PERCENTUAL DE SUPLEMENTAÇÃO DEVE SER MAIOR OU IGUAL QUE 0(ZERO) E MENOR QUE 100(CEM)"};
constexpr Range kCreditOperations{
    0, 100, "PERCENTUAL DE LIMITE DE OPERAÇÃO DE CREDITO DEVE SER MAIOR OU IGUAL QUE 0(ZERO) E MENOR QUE 100(CEM)"};
constexpr Range kEducation{
    25, 100, "PERCENTUAL MÍNIMO PARA A EDUCAÇÃO DEVE SER MAIOR OU IGUAL QUE 25(VINTE E CINCO) E MENOR QUE 100(CEM)"};
constexpr Range kPersonnel{{}, 60, "PERCENTUAL MÁXIMO PARA PESSOAL DEVE SER MENOR OU IGUAL A 60(SESSENTA)"};

// The range test uses the whole part of the percentage (toward zero).
template <const Range& range>
std::string percentage(Row& r, std::string value) {
    // With checks off, the value passes through untouched and unparsed.
    if (!r.checking()) return value;
    long long n = 0;
    const std::string_view t = trimText(value);
    // An empty value stays 0, though the required rule before this one has already reported the
    // blank.
    if (!t.empty()) {
        const auto d = Decimal::tryParse(t);
        if (!d)
            throwFieldError(r.exporter(), r.line(), r.field().name, value,
                            std::runtime_error("'" + value + "' não é um número"));
        // Dividing scaled() by kOne drops the fraction toward zero. 24.99 becomes 24 and fails the
        // education floor of 25, while -0.5 becomes 0 and passes a floor of 0.
        n = d->scaled() / Decimal::kOne;
    }
    // The value is returned unchanged either way; the V2 kind formats it.
    r.check((range.min && n < *range.min) || (range.max && n > *range.max), range.message);
    return value;
}

// The plan flag must be a whole number (empty included): anything else stops the run.
std::string planFlag(Row& r, std::string value) {
    if (!r.checking()) return value;
    const std::string_view t = trimText(value);
    long long n = 0;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    // A leading '+' is stepped over because from_chars does not accept it. A '-' is left to
    // from_chars, and the range test below then fails any negative.
    if (b != e && *b == '+') ++b;
    const auto [p, ec] = std::from_chars(b, e, n);
    // The whole trimmed text must parse. '1.0' stops at the dot and an empty value is refused,
    // both through throwFieldError, while '+1' is accepted.
    if (t.empty() || ec != std::errc() || p != e)
        throwFieldError(r.exporter(), r.line(), r.field().name, value,
                        std::runtime_error("'" + value + "' não é um número inteiro"));
    // Only 0 and 1 pass, so '2' parses but fails here.
    r.check(n < 0 || n > 1, "CAMPO PPA NOVO OU ALTERADO DEVER SER IGUAL A 0(ZERO) OU 1(UM)");
    return value;
}

// After the record type "2". Each field's checks come before it.
constexpr FieldSpec kOrcmtoFields[] = {
    {"ANO", 4, "", made(fiscalYear)},
    {"LEI_PPA", 10, "T", requiredIf(newPlan, "LEI DO PPA NÃO PODE FICAR EM BRANCO").thenApply(newPlanOnly)},
    {"DTPUBLICACAO_PPA", 8, "D",
     requiredIf(newPlan, "DATA DE PUBLICAÇÃO DO PPA NÃO PODE FICAR EM BRANCO").thenApply(newPlanOnly)},
    {"LEI_LDO", 10, "T", required("LEI DA LDO NÃO PODE FICAR EM BRANCO")},
    {"DTPUBLICACAO_LDO", 8, "D", required("DATA DE PUBLICAÇÃO DA LDO NÃO PODE FICAR EM BRANCO")},
    {"LEI_ORC", 10, "T", required("LEI DO ORÇAMENTO NÃO PODE FICAR EM BRANCO")},
    {"DTPUBLICACAO_ORC", 8, "D", required("DATA DE PUBLICAÇÃO DO ORÇAMENTO NÃO PODE FICAR EM BRANCO")},
    {"PERC_SUPLEMENTACAO", 5, "V2",
     required("PERCENTUAL DE SUPLEMENTAÇÃO NÃO PODE FICAR EM BRANCO").thenApply(percentage<kSupplementation>)},
    {"PERC_LIM_OP_CRED", 5, "V2",
     required("PERCENTUAL DE LIMITE DE OPERAÇÃO DE CREDITO NÃO PODE FICAR EM BRANCO")
         .thenApply(percentage<kCreditOperations>)},
    {"ATO_DET_DESPESA", 10, "T",
     required("NUMERO DO ATO QUE APROVOU O QUADRO DE DETALHAMENTO DA DESPESA NÃO PODE FICAR EM BRANCO")},
    {"DT_ATO_DET_DESPESA", 8, "D",
     required("DATA DE PUBLICAÇÃO DO ATAO QUE APROVOU O DETALHAMENTO DA DESPESA NÃO PODE FICAR EM BRANCO")},
    {"NOME_ARQ_PPA", 50, "T", required("NOME DO ARQUIVO TEXTO DO PLANO PLURIANUAL NÃO PODE FICAR EM BRANCO")},
    {"NOME_ARQ_LDO", 50, "T",
     required("NOME DO ARQUIVO TEXTO DA LEI DE DIRETRIZES ORÇAMENTARIAS NÃO PODE FICAR EM BRANCO")},
    {"NOME_ARQ_ORC", 50, "T", required("NOME DO ARQUIVO TEXTO DA LEI DO ORÇAMENTO NÃO PODE FICAR EM BRANCO")},
    {"NOME_ARQ_RISCO", 50, "T", required("NOME DO ARQUIVO ANEXO DE RISCOS FISCAIS NÃO PODE FICAR EM BRANCO")},
    {"NOME_ARQ_METAS", 50, "T", required("NOME DO ARQUIVO ANEXO DE METAS FISCAIS NÃO PODE FICAR EM BRANCO")},
    {"DATA_ENV_LEG_PPA", 8, "D",
     requiredIf(newPlan, "DATA DE ENVIO AO LEGISLATIVO DA LEI DO PLANO PLURIANUAL NÃO PODE FICAR EM BRANCO")},
    {"DATA_APROV_LEG_PPA", 8, "D",
     requiredIf(newPlan, "DATA DE APROVAÇÃO DO LEGISLATIVO DA LEI DO PLANO PLURIANUAL NÃO PODE FICAR EM BRANCO")},
    {"DATA_ENV_LEG_LDO", 8, "D",
     requiredIf(newPlan, "DATA DE ENVIO AO LEGISLATIVO DA LEI DE DIRETRIZES ORÇAMENTARIAS NÃO PODE FICAR EM BRANCO")},
    {"DATA_APROV_LEG_LDO", 8, "D",
     requiredIf(newPlan,
                "DATA DE APROVAÇÃO DO LEGISLATIVO DA LEI DE DIRETRIZES ORÇAMENTARIAS NÃO PODE FICAR EM BRANCO")},
    {"DATA_ENV_LEG_ORC", 8, "D",
     requiredIf(newPlan, "DATA DE ENVIO AO LEGISLATIVO DA LEI DO ORÇAMENTO NÃO PODE FICAR EM BRANCO")},
    {"DATA_APROV_LEG_ORC", 8, "D",
     requiredIf(newPlan, "DATA DE APROVAÇÃO DO LEGISLATIVO DA LEI DO ORÇAMENTO NÃO PODE FICAR EM BRANCO")},
    {"PERC_MIN_EDU", 5, "V2",
     required("PERCENTUAL MÍNIMO PARA A EDUCAÇÃO NÃO PODE FICAR EM BRANCO").thenApply(percentage<kEducation>)},
    {"PERC_MAX_PESSOAL", 5, "V2",
     required("PERCENTUAL MÁXIMO PARA PESSOAL NÃO PODE FICAR EM BRANCO").thenApply(percentage<kPersonnel>)},
    {"PPA_NOVO_ALTERADO", 1, "T", required("CAMPO PPA NOVO OU ALTERADO NÃO PODE FICAR EM BRANCO").thenApply(planFlag)},
};

// One record from the first row, even without rows; the trailer counts the rows.
constexpr FileOptions kOrcmtoOptions{.singleRecord = true, .loadRows = loadParams, .checksApply = checkedEntity};

}  // namespace

// The budget parameters of the year as the budget parameters screen keeps them.
const FileFormat kOrcmto{"Orcmto", {kOrcmtoFields}, nullptr, "VERIFIQUE OS PARAMENTROS DO ORÇAMENTO NO TCE/SE",
                         nullptr,  kOrcmtoOptions};

}  // namespace tcese
