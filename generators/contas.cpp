#include "generators/contas.h"

#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/encoding.h"
#include "data/datapacket.h"
#include "engine/courttables.h"
#include "engine/fileformat.h"
#include "engine/ret.h"
#include "engine/values.h"
#include "generators/budgetstructure.h"

namespace tcese {

namespace {

constexpr std::string_view kSeqField = "nu_SequencialTc";
constexpr std::string_view kSubTipoField = "SqSubTipo";
constexpr std::string_view kResolverConta = "VERIFIQUE OS PARAMENTROS DO PLANO DE CONTAS NO TCE/SE";
constexpr std::string_view kResolverFundAlt = "MÓDULO CONTAS";
constexpr std::string_view kZeros15 = "000000000000000";

// The court's chart of accounts in CdsXml, in nu_SequencialTc order. A search
// behaves as a case-insensitive partial-key locate on that field: a prefix of the
// text where the file declares text, the same number where it declares a number.
// Keys are prepared once, since every account of the entity searches the chart.
class CourtChart {
public:
    CourtChart(RecordSet& rs, const std::string& source) : rs_(rs) {
        const FieldDef* seq = rs.findFieldDef(kSeqField);
        for (std::string_view f : {kSeqField, kSubTipoField}) {
            if (!rs.findFieldDef(f))
                throw DatapacketError("Arquivo XML '" + source + "': não tem o campo " + std::string(f));
        }
        numeric_ = isNumeric(seq->type);
        rs.setIndexFieldNames(kSeqField);
        const int col = rs.fieldIndex(kSeqField);
        for (int r = 0; r < rs.recordCount(); ++r) {
            const std::string text = valueToText(rs.valueAt(r, col));
            if (numeric_) {
                numbers_.push_back(Decimal::tryParse(text));
            } else {
                texts_.push_back(upperText(text));
            }
        }
    }

    // The row of `seq` becomes current; when none matches, the first row stays.
    void position(const std::string& seq) {
        rs_.first();
        auto known = found_.find(seq);
        if (known == found_.end()) known = found_.emplace(seq, search(seq)).first;
        if (known->second >= 0) rs_.setRecNo(known->second + 1);
    }

private:
    int search(const std::string& seq) const {
        if (numeric_) {
            const std::optional<Decimal> wanted = Decimal::tryParse(seq);
            if (!wanted) return -1;
            for (std::size_t r = 0; r < numbers_.size(); ++r)
                if (numbers_[r] && *numbers_[r] == *wanted) return static_cast<int>(r);
            return -1;
        }
        const std::string wanted = upperText(seq);
        for (std::size_t r = 0; r < texts_.size(); ++r)
            if (texts_[r].compare(0, wanted.size(), wanted) == 0) return static_cast<int>(r);
        return -1;
    }

    RecordSet& rs_;
    bool numeric_ = false;
    std::vector<std::string> texts_;
    std::vector<std::optional<Decimal>> numbers_;
    std::unordered_map<std::string, int> found_;
};

// A whole number, or nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string contaQuery(const Period&) {
    return "SELECT A.BALCO AS COD_CONTA, A.BALCO AS COD_RED_CONTA, A.SEQ_TCE AS COD_CONTA_TC, "
           "A.TITCO AS NOME_CONTA, A.CODIGO_TCE, CASE WHEN SUBSTRING(A.BALCO FROM 2 FOR 5) = '00000' "
           "THEN '01' WHEN SUBSTRING(A.BALCO FROM 3 FOR 4) = '0000'  THEN '02' WHEN SUBSTRING(A.BALCO "
           "FROM 4 FOR 3) = '000'   THEN '03' WHEN SUBSTRING(A.BALCO FROM 5 FOR 2) = '00'    THEN "
           "'04' ELSE '05' END AS NIVEL, B.BANCO, B.AGENCIA, B.CONTA, CAST(NULL AS VARCHAR(2)) AS "
           "DIGITO, CASE WHEN SUBSTRING(A.BALCO FROM 5 FOR 2) = '00' THEN '2' ELSE '1' END AS RECEBE "
           "FROM CONPLA A LEFT JOIN DESCON B ON B.BALCO = A.BALCO ";
}

// The court's chart is loaded after the query, before the first record.
void loadCourtChart(Exporter& ex, const FileFormat& f) {
    try {
        RecordSet& xml = ex.dm().CdsXml;
        loadCourtTable(xml, ex.iniFile(), kPlanoContasTable);
        ex.fileState.emplace<CourtChart>(xml, courtTablePath(ex.iniFile(), kPlanoContasTable).string());
    } catch (const std::exception& err) {
        stopFile(ex, f.fileName, err.what());
    }
}

bool receives(const Row& r) { return r.col("RECEBE") == "1"; }

std::string contaTc(Row& r) { return receives(r) ? r.col("COD_CONTA_TC") : std::string(); }

std::string nameOrNotStated(Row&, std::string nome) { return isBlank(nome) ? "NAO CONSTA" : nome; }

// The account's level; one that is not a whole number stops the file.
int level(const Row& r) {
    const std::string nivel = r.col("NIVEL");
    const std::optional<int> n = wholeNumber(nivel);
    if (!n) throwFieldError(r.exporter(), r.line(), "NIVEL", nivel, NumberError("'" + nivel + "' não é um número"));
    return *n;
}

// The year before the run's, for the accounts below the first two levels.
std::string previousYear(Row& r) {
    if (level(r) < 2) return {};
    const std::string& fiscalYear = r.ctx().fiscalYear;
    const std::optional<int> year = wholeNumber(fiscalYear);
    if (!year)
        throwFieldError(r.exporter(), r.line(), "ANO_ANTERIOR", fiscalYear,
                        NumberError("'" + fiscalYear + "' não é um ano válido"));
    return std::to_string(*year - 1);
}

std::string courtCode(Row& r) { return level(r) >= 2 ? r.col("CODIGO_TCE") : std::string(); }

// Revenue accounts (3111) never carry a bank, whatever DESCON says.
bool hasBank(const Row& r) {
    const std::string banco = r.col("BANCO");
    return banco != "000" && !isBlank(banco) && utf8Prefix(r.col("COD_CONTA"), 4) != "3111";
}

std::string bank(Row& r) { return hasBank(r) ? r.col("BANCO") : std::string(); }

// Kind "I", or blanks without a bank.
std::string bankNumber(Row& r, const std::string& value) {
    const int width = r.field().width;
    return hasBank(r) ? r.Ret(width, value, "I") : vazio(width);
}
std::string agency(Row& r) { return bankNumber(r, r.col("AGENCIA")); }
std::string account(Row& r) { return bankNumber(r, r.col("CONTA")); }
std::string accountDigit(Row& r) { return bankNumber(r, retorna_digito(r.col("CONTA"))); }

std::string subType(Row& r) {
    r.state<CourtChart>().position(r.col("COD_CONTA_TC"));
    return receives(r) ? col(r.exporter().dm().CdsXml, kSubTipoField) : std::string();
}

std::string blank(Row&) { return {}; }

// After the record type "2". Kind "" marks the fields formatted by their rule.
constexpr FieldSpec kContaFields[] = {
    {"ANO", 4, "T", made(runYear)},
    {"COD_CONTA", 34, "I", required("CODIGO DA CONTA NÃO PODE FICAR EM BRANCO")},
    {"COD_RED_CONTA", 10, "I"},
    {"COD_CONTA_TC", 4, "T", made(contaTc)},
    {"NOME_CONTA", 50, "T", required("NOME DA CONTA NÃO PODE FICAR EM BRANCO").thenApply(nameOrNotStated)},
    {"NIVEL", 2, "T"},
    {"RECEBE", 1, "T"},
    {"ANO_ANTERIOR", 4, "T", made(previousYear)},
    {"CODIGO_TCE", 34, "T", made(courtCode)},
    {"BANCO", 4, "T", made(bank)},
    {"AGENCIA", 6, "", made(agency)},
    {"CONTA", 10, "", made(account)},
    {"DIGITO", 2, "", made(accountDigit)},
    {"SQSUBTIPO", 2, "I", made(subType)},
    {"FILLER", 4, "T", made(blank)},
};

// Month and year of DESALD.DTLAN, as the budget-change queries select them.
std::string changesOfMonth(const Period& c) { return "WHERE " + monthFilter(c, "A.DTLAN"); }

std::string fundAltQuery(const Period& c) {
    return "SELECT CAST('01' AS VARCHAR(2)) AS TIPO_ATO, CAST(A.DECRETO AS INTEGER) AS DECRETO, "
           "CAST(B.DTLAN as DATE) AS DT_PUBL_ATO, CAST(B.LEI as INTEGER) AS LEI, CAST(B.DTLEI "
           "AS DATE) AS DT_PUBL_LEI, CASE WHEN A.IE = '8' or (A.IE = '9') THEN '09' ELSE '01' "
           "END TIPO_ALTERACAO,CAST(A.DTLAN AS DATE) AS DT_ALT, A.VALOR, CAST(NULL AS "
           "VARCHAR(120)) AS ESPECIF FROM DESALD A INNER JOIN CADDECRETO B ON B.DECRETO = "
           "A.DECRETO INNER JOIN DESDIS C ON C.FICHA = A.FICHA " +
           changesOfMonth(c) + entityFilter(c, "C") + " ";
}

bool isAddition(const Row& r) {
    const std::optional<Decimal> amount = Decimal::tryParse(r.col("VALOR"));
    return amount && *amount > Decimal{};
}

// An addition goes to field 8, a reduction (or nothing) to field 9; the other one
// is zeros.
std::string changeAmount(Row& r, bool due) {
    if (!due) return r.Ret(15, kZeros15, "T");
    const std::string valor = r.col("VALOR");
    try {
        return r.Ret(15, valor, "V2");
    } catch (const std::exception& e) {
        throwFieldError(r.exporter(), r.line(), r.field().name, valor, e);
    }
}
std::string addition(Row& r) { return changeAmount(r, isAddition(r)); }
std::string reduction(Row& r) { return changeAmount(r, !isAddition(r)); }

constexpr FieldSpec kFundAltFields[] = {
    {"TIPO_ATO", 2, "T"},
    {"DECRETO", 10, "I", required("NUMERO DO ATO NÃO PODE FICAR EM BRANCO")},
    {"DT_PUBL_ATO", 8, "D", required("DATA DE PUBLICAÇÃO DO ATO NÃO PODE FICAR EM BRANCO")},
    {"LEI", 10, "I", required("NUMERO DA LEI DA ALTERAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DT_PUBL_LEI", 8, "D", required("DATA DE PUBLICAÇÃO DA LEI NÃO PODE FICAR EM BRANCO")},
    {"TIPO_ALTERACAO", 2, "T"},
    {"DT_ALT", 8, "D", required("DATA DE ALTERAÇÃO DA LEI NÃO PODE FICAR EM BRANCO")},
    {"VALOR_ACRESCIMO", 15, "", made(addition)},
    {"VALOR_REDUCAO", 15, "", made(reduction)},
    {"ESPECIF", 120, "T"},
};

std::string unidOrcQuery(const Period& c) {
    return "SELECT DISTINCT A.CODLO,T.NOME FROM DESDIS A INNER JOIN TABUNIDADE T "
           "ON T.CODLO = A.CODLO WHERE A.PODER <> '99' " +
           entityFilter(c, "A") + " ";
}

std::string projativQuery(const Period& c) {
    return "SELECT A.PROJATIV, B.NOME,B.nome AS OBJETIVO,A.PODER||A.ORGAO AS COD_ORGAO, "
           "A.CODLO AS UNID_ORC,A.FUNCAO,A.SUBFUNCAO,A.PROGRAMA FROM DESORC A INNER JOIN "
           "TABPROJATIV B ON B.PROJATIV = A.PROJATIV WHERE A.PODER <> 99 " +
           entityFilter(c, "A") + " ";
}

std::string programaQuery(const Period& c) {
    return "SELECT DISTINCT A.PROGRAMA, B.NOME FROM DESORC A INNER JOIN "
           "TABPROGRAMA B ON B.PROGRAMA = A.PROGRAMA WHERE A.PODER <> 99 " +
           entityFilter(c, "A") + " ";
}

std::string orgaoQuery(const Period&) {
    return "SELECT DISTINCT A.PODER||A.ORGAO AS ORGAO,A.NOME FROM TABORGAO A INNER JOIN DESORC B ON "
           "B.PODER = A.PODER AND B.ORGAO = A.ORGAO WHERE A.PODER <> '99'";
}

std::string fonteRecQuery(const Period& c) {
    // Always one entity, "00" included.
    return "SELECT CAST('01' AS VARCHAR(2)) AS TIPO_ATO, A.DECRETO AS NUMERO_ATO, "
           "CASE WHEN A.IE = '1' THEN '01' WHEN A.IE = '2' THEN '03' WHEN A.IE = "
           "'3' THEN '05' WHEN A.IE = '4' THEN '04' END AS TIPO_FONTE, A.VALOR "
           "FROM DESALD A INNER JOIN DESDIS B ON A.FICHA = B.FICHA " +
           changesOfMonth(c) + "AND B.EMPRESA = '" + c.entityCode + "'";
}

std::string altOrcQuery(const Period& c) {
    // Always one entity, "00" included.
    return "SELECT CASE WHEN A.IE = '8' or (A.IE = '9') THEN '09' ELSE '01' END "
           "TIPO_ALTERACAO, A.DECRETO AS ATO, B.PROJATIV, B.BALCO_TCE, B.FONCODIGO, "
           "CAST('00' AS VARCHAR(2)) AS MICROREGIAO, CASE WHEN SUM(A.VALOR) > 0 THEN '1' WHEN "
           "SUM(A.VALOR) < 0 THEN '2' END AS TIPO_DOTACAO, SUM(A.VALOR) AS VALOR FROM DESALD A "
           "INNER JOIN DESDIS B ON B.FICHA = A.FICHA " +
           changesOfMonth(c) + "AND B.EMPRESA = '" + c.entityCode + "' " + "GROUP BY " + "A.IE, " + "A.DECRETO, " +
           "B.PROJATIV, " + "B.BALCO_TCE, " + "B.FONCODIGO";
}

constexpr FieldSpec kFonteRecFields[] = {
    {"TIPO_ATO", 2, "T"},
    {"NUMERO_ATO", 10, "I"},
    {"TIPO_FONTE", 2, "T"},
    {"VALOR", 15, "V2"},
};

// clang-format off
constexpr FieldSpec kAltOrcFields[] = {
    {"TIPO_ALTERACAO", 2, "T"},
    {"ATO", 10, "I"},
    {"PROJATIV", 4, "T"},
    {"BALCO_TCE", 8, "I"},
    {"FONCODIGO", 3, "T"},
    {"MICROREGIAO", 2, "T"},
    {"TIPO_DOTACAO", 1, "T"},
    {"VALOR", 15, "V2"},
};
// clang-format on

constexpr FileOptions kLoadsChart{.prepare = loadCourtChart};
constexpr FileOptions kQueryFirst{FileOptions::Order::QueryFirst};

}  // namespace

// Every account of the chart (no entity filter), each mapped to the court's chart.
const FileFormat kConta{"Conta", {kContaFields}, contaQuery, kResolverConta, nullptr, kLoadsChart};
// The acts behind the budget changes of the month.
const FileFormat kFundAlt{"FundAlt", {kFundAltFields}, fundAltQuery, kResolverFundAlt};
// The budget units with appropriations of the year.
const FileFormat kUnidOrcMensal{"UnidOrc", {kUnidOrcFields}, unidOrcQuery};
// The projects and activities of the budget.
const FileFormat kProjativMensal{"Projativ", {kProjativFields}, projativQuery};
// The programmes of the budget.
const FileFormat kProgramaMensal{"Programa", {kProgramaFields}, programaQuery};
// The bodies of the budget, of every entity; the query runs before the file exists.
const FileFormat kOrgaoMensal{"Orgao", {kOrgaoFields}, orgaoQuery, {}, nullptr, kQueryFirst};
// The funding sources of the month's budget changes.
const FileFormat kFonteRec{"FonteRec", {kFonteRecFields}, fonteRecQuery};
// The month's budget changes by appropriation.
const FileFormat kAltOrc{"AltOrc", {kAltOrcFields}, altOrcQuery};

}  // namespace tcese
