/*
 * Builds five monthly payment files, each from one SQL query over the RATEIO_PAGAMENTO shares
 * joined to their commitment in DESPES, a table of fixed-width field specs, and commitmentResolver
 * for the log hint. The rules read the row's columns by name. Plain rules log a blank value with
 * their message, made rules compute the value, and thenApply or through rules pass the read value
 * through a helper. RetenEmp needs its prepare step to have loaded the court's chart into CdsXml
 * before any row is formatted. EstNotCt shares CdsAux between two of its rules, so its ANO_EMPENHO
 * field must stay ahead of DATA_PAG.
 */
#include "generators/pagamentos.h"

#include <string>

#include "engine/courttables.h"
#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Only the positive shares posted in the month count. Grouping on the commitment's date and
// number, the posting date and the order sums one payment's split shares into a single note:
// shares of 300 and 200 on the same day and order give a VLR_BRUTO of 500.
std::string notaPagQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM D.DATAE) AS ANO_EMPENHO, D.NEMPG AS EMPENHO, R.DTLAN AS DT_PAG, R.ORDPG AS "
           "PROC, SUM(R.VALOR) AS VLR_BRUTO FROM RATEIO_PAGAMENTO R INNER JOIN DESPES D ON D.PKEMP = R.PKEMP WHERE " +
           monthFilter(ctx, "R.DTLAN") + "AND R.VALOR > 0 " + entityFilter(ctx, "R") + " " +
           "GROUP BY D.DATAE,D.NEMPG,R.DTLAN,R.ORDPG";
}

// Gives one row per positive share, with no summing. An account of bank '000' is cash: its bank,
// branch and document come back empty and TIPO_DOC is '04', which throughBank reads to skip the
// bank checks. Any other bank gives '05'. DIGITO and ESPECIFICACAO are always NULL here.
std::string ctaPagQuery(const Period& ctx) {
    return "SELECT R.PKEMP, EXTRACT(YEAR FROM D.DATAE) AS ANO_EMPENHO, D.NEMPG AS EMPENHO, R.DTLAN AS DT_PAG, "
           "R.ORDPG AS PROC, CASE WHEN E.BANCO = '000' THEN '' ELSE E.BANCO END AS BANCO, CASE WHEN E.AGENCIA = "
           "'0000-0' then '' ELSE E.AGENCIA END AS AGENCIA, CAST(NULL AS VARCHAR(2)) AS DIGITO, CASE WHEN E.BANCO "
           "= '000' THEN '' ELSE R.CHEQN END AS DOC, R.CONTA, R.VALOR AS VLR_DOC, CASE WHEN E.BANCO = '000' THEN "
           "'04' ELSE '05' END AS TIPO_DOC, CAST(NULL AS VARCHAR(120)) AS ESPECIFICACAO, R.VALOR FROM "
           "RATEIO_PAGAMENTO R INNER JOIN DESPES D ON D.PKEMP = R.PKEMP INNER JOIN DESCON E ON E.CONTA = R.CONTA "
           "AND R.EMPRESA = E.EMPRESA WHERE " +
           monthFilter(ctx, "R.DTLAN") + "and R.VALOR > 0 " + entityFilter(ctx, "R") + " ";
}

// Selects by the commitment's own payment date DTPAG, not by a share's date, and filters the
// entity on DESDIS.EMPRESA rather than through entityFilter. Only commitments with a nonzero DESCO
// and EXTRA = 'N' count. SEQ_TCE comes from CONPLA and is what activationYear looks up.
std::string retenEmpQuery(const Period& ctx) {
    return "SELECT E.SEQ_TCE, EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, A.DTPAG AS DT_PAG, "
           "A.PROC AS PROCESSO, C.BALCO AS CONTA, SUM(A.DESCO) AS VLR_RET FROM DESPES A INNER JOIN RECEIT B ON "
           "B.PKEMP = A.PKEMP INNER JOIN DESCON C ON C.CONTA = B.CONTA INNER JOIN DESDIS D ON D.FICHA = A.FICHA "
           "INNER JOIN CONPLA E ON E.BALCO = C.BALCO WHERE A.DESCO <> 0 AND D.EXTRA = 'N' AND " +
           monthFilter(ctx, "A.DTPAG") + "AND D.EMPRESA = '" + ctx.entityCode + "' " +
           "GROUP BY E.SEQ_TCE,A.DATAE,A.NEMPG,A.DTPAG,A.PROC,C.BALCO ";
}

// Sums the negative shares of the month. CHEQN is a grouping column, and it is written out as the
// reversal's reason field.
std::string estNotPgQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM D.DATAE) AS ANO_EMPENHO, D.NEMPG AS EMPENHO, D.DTPAG AS DT_PAG, R.DTLAN AS "
           "DATA_BAIXA, D.PROC, R.CHEQN, SUM(R.VALOR) AS VLR_BAIXA FROM RATEIO_PAGAMENTO R INNER JOIN DESPES D ON "
           "D.PKEMP = R.PKEMP WHERE " +
           monthFilter(ctx, "R.DTLAN") + entityFilter(ctx, "R") + " " + "AND R.VALOR < 0 " +
           "GROUP BY D.DATAE,D.NEMPG,D.DTPAG,R.DTLAN,D.PROC,R.CHEQN";
}

// Gives one row per negative share, with no summing. An account whose ledger code starts with 3111
// is cash: its bank, branch and account come back empty and FORMA_ESTORNO is '01'. Under the LEFT
// JOIN, a share with no DESCON row has a NULL prefix, which fails the comparison. It then gets
// '02' with blank bank fields, and toBank has those blanks logged.
std::string estNotCtQuery(const Period& ctx) {
    return "SELECT A.PKEMPA, EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, R.NEMPG AS EMPENHO, R.DTLAN AS "
           "DATA_ESTORNO, CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '' ELSE B.BANCO END AS BANCO, "
           "CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '' ELSE B.AGENCIA END AS AGENCIA, CASE WHEN "
           "SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '' ELSE R.CONTA END AS CONTA, CAST(NULL AS VARCHAR(2)) "
           "AS DIGITO, R.VALOR, CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '01' ELSE '02' END AS "
           "FORMA_ESTORNO FROM RATEIO_PAGAMENTO R INNER JOIN DESPES A ON A.PKEMP = R.PKEMP LEFT JOIN DESCON B ON "
           "B.CONTA = R.CONTA INNER JOIN DESDIS C ON C.FICHA = A.FICHA WHERE R.VALOR < 0 AND " +
           monthFilter(ctx, "R.DTLAN") + "AND C.EMPRESA = '" + ctx.entityCode + "' ";
}

// This is the hint for the NotaPag year and number checks, which point into the expense menu. The
// commitment number and ") !" close it.
constexpr std::string_view kMenuEmpenho = "MÓDULO CONTAS - MENU DESPESAS > 01 - EMPENHO - (EMPENHO Nº ";
constexpr std::string_view kModuloContas = "MÓDULO CONTAS - (EMPENHO Nº ";

// Every format in this file logs with this hint; for example, EMPENHO 123 gives "MÓDULO CONTAS -
// (EMPENHO Nº 123) !".
std::string commitmentResolver(const Row& r) { return std::string(kModuloContas) + r.col("EMPENHO") + ") !"; }

// The commitment's own fields of a payment note send the user to the commitment's menu.
std::string inCommitmentMenu(Row& r, std::string_view descricao) {
    // Reads the column named after the field being formatted, so this one helper serves both
    // ANO_EMPENHO and EMPENHO.
    std::string v = r.col(r.field().name);
    // A blank value is logged but still returned, so the record is still written.
    r.check(isBlank(v), descricao, std::string(kMenuEmpenho) + r.col("EMPENHO") + ") !");
    return v;
}
std::string notaPagYear(Row& r) {
    return inCommitmentMenu(r, "ANO DO EMPENHO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO");
}
std::string notaPagNumber(Row& r) {
    return inCommitmentMenu(r, "NÚMERO DO EMPENHO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO");
}

// A payment from an account without a bank carries no bank data and no bank checks.
bool throughBank(const Row& r) { return r.col("TIPO_DOC") != "04"; }
std::string bankId(Row& r, std::string v) {
    // On a bank row the value is formatted as kind "I" at the field's width. On any other row a
    // blank "T" of the same width is written, whatever was read. AGENCIA, CONTA and DIGITO have an
    // empty kind, so they get their formatting only here.
    return throughBank(r) ? r.Ret(r.field().width, v, "I") : r.Ret(r.field().width, "", "T");
}

// The court's chart of accounts with the year each account became valid, into CdsXml.
void loadChartOfAccounts(Exporter& ex, const FileFormat& f) {
    // CdsXml is shared data-module state; activationYear reads it for each row after this prepare
    // step.
    RecordSet& xml = ex.dm().CdsXml;
    try {
        loadCourtTable(xml, ex.iniFile(), kPlanoContasTable);
        xml.setIndexFieldNames("nu_SequencialTc");
        // activationYear reads both of these columns, so a table lacking either stops the file and
        // names the table's path.
        if (xml.fieldIndex("nu_SequencialTC") < 0 || xml.fieldIndex("dt_anoativacao") < 0)
            stopFile(ex, f.fileName,
                     "o arquivo " + courtTablePath(ex.iniFile(), kPlanoContasTable).string() +
                         " não tem os campos nu_SequencialTC e dt_AnoAtivacao");
    } catch (const GenerationError&) {
        // A GenerationError goes on unchanged, so the handler below does not wrap it again.
        throw;
    } catch (const std::exception& e) {
        // Any other failure while loading or indexing stops this file with the exception's
        // message.
        stopFile(ex, f.fileName, e.what());
    }
}

// The year of the first account of the chart, in sequence order, whose number begins
// with SEQ_TCE. None is logged and left blank: any other row's year would be
// another account's.
std::string activationYear(Row& r) {
    RecordSet& chart = r.exporter().dm().CdsXml;
    const std::string seq = r.col("SEQ_TCE");
    // A blank SEQ_TCE or an empty chart skips the search and falls through to the log below.
    if (!isBlank(seq) && chart.recordCount() > 0) {
        chart.first();
        if (chart.locate("nu_SequencialTC", seq, LocateCaseInsensitive | LocatePartialKey))
            return chart.field("dt_anoativacao").asString();
    }
    // This is reached on every miss. The hint names CONTA, the ledger code, not the SEQ_TCE that
    // was searched.
    r.check(true, "CONTA CONTÁBIL NÃO ENCONTRADA NO PLANO DE CONTAS DO TCE/SE",
            "MÓDULO TCE - PLANO DE CONTAS - (CONTA " + r.col("CONTA") + ") !");
    return {};
}

// The payment date is that of the first positive share of the commitment reversed,
// read before the record's first field. One parameter: the commitment key.
const char* const kPaymentDateQuery =
    "SELECT R.DTLAN AS DATA_PAG FROM RATEIO_PAGAMENTO R WHERE R.PKEMP = ? AND R.VALOR > 0";

// CdsAux is shared across rows. Each EstNotCt row reopens it, so it holds only the current row's
// payment.
RecordSet& payment(const Row& r) { return r.exporter().dm().CdsAux; }

std::string readPaymentThenYear(Row& r) {
    // The open happens in the year rule because ANO_EMPENHO is the first spec of kEstNotCtFields.
    // If that field moved after DATA_PAG, paymentDate would read the query left by the previous
    // row.
    r.open(payment(r), kPaymentDateQuery, {r.col("PKEMPA")});
    std::string year = r.col("ANO_EMPENHO");
    r.check(isBlank(year), "ANO DO EMPENHO NÃO PODE FICAR EM BRANCO");
    return year;
}

std::string paymentDate(Row& r) {
    // Reads the current row of CdsAux as readPaymentThenYear left it.
    std::string date = col(payment(r), "DATA_PAG");
    r.check(isBlank(date), "DATA DE PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO");
    return date;
}

// The query sets '02' for any account outside 3111, so only reversals back to a bank require bank,
// branch, account and digit.
bool toBank(const Row& r) { return r.col("FORMA_ESTORNO") == "02"; }

// After the record type "2". Kind "" marks the fields formatted by their rule.
constexpr FieldSpec kNotaPagFields[] = {
    {"ANO_EMPENHO", 4, "T", made(notaPagYear)},
    {"EMPENHO", 16, "I", made(notaPagNumber)},
    {"DT_PAG", 8, "D", required("DATA DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROC", 20, "T", required("PROCESSO ADMINISTRATIVO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO")},
    {"VLR_BRUTO", 15, "V2", required("VALOR BRUTO DA NOTA DE PAGAMENTO NÃO PODE FICAR EM BRANCO")},
};

// PROC and the bank fields are checked only when throughBank holds. The fields with an empty kind
// then pass through bankId, which blanks them on cash rows. TIPO_DOC and ESPECIFICACAO have no
// rule.
constexpr FieldSpec kCtaPagFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "T", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"DT_PAG", 8, "D", required("DATA DE PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"PROC", 20, "T", requiredIf(throughBank, "PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"BANCO", 4, "T", requiredIf(throughBank, "CÓDIGO DO BANCO NÃO PODE FICAR EM BRANCO")},
    {"AGENCIA", 6, "", requiredIf(throughBank, "CÓDIGO DA AGÊNCIA NÃO PODE FICAR EM BRANCO").thenApply(bankId)},
    {"CONTA", 10, "", requiredIf(throughBank, "NÚMERO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO").thenApply(bankId)},
    {"DIGITO", 2, "", requiredIf(throughBank, "DIGITO DA CONTA BANCÁRIA NÃO PODE FICAR EM BRANCO").thenApply(bankId)},
    {"DOC", 10, "T",
     requiredIf(throughBank, "NÚMERO DO DOCUMENTO UTILIZADO PARA PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO")
         .thenApply(oneLine)},
    {"VLR_DOC", 15, "V2", required("VALOR DO DOCUMENTO NÃO PODE FICAR EM BRANCO")},
    {"VALOR", 15, "V2", required("VALOR NÃO PODE FICAR EM BRANCO")},
    {"TIPO_DOC", 2, "T"},
    {"ESPECIFICACAO", 120, "T"},
};

// DT_ANOATIVACAO is not a query column: activationYear makes it from SEQ_TCE and the chart that
// this format's prepare step loaded.
constexpr FieldSpec kRetenEmpFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"DT_PAG", 8, "D", required("DATA DE PAGAMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROCESSO", 20, "T", required("PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"DT_ANOATIVACAO", 4, "T", made(activationYear)},
    {"CONTA", 34, "T", required("CONTA CONTÁBIL NÃO PODE FICAR EM BRANCO")},
    {"VLR_RET", 15, "V2", required("VALOR DE RETENÇÃO NÃO PODE FICAR EM BRANCO")},
};

// CHEQN is 250 wide because it carries the reversal's reason, and it then passes through oneLine.
constexpr FieldSpec kEstNotPgFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"DT_PAG", 8, "D", required("DATA DE PAGAMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROC", 20, "T", required("PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"DATA_BAIXA", 8, "D", required("DATA DO ESTORNO NÃO PODE FICAR EM BRANCO")},
    {"CHEQN", 250, "T", required("MOTIVO DO ESTORNO NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"VLR_BAIXA", 15, "V2", required("VALOR DO ESTORNO NÃO PODE FICAR EM BRANCO")},
};

// DATA_PAG is not a query column; it comes from CdsAux. VALOR goes through unsignedAmount because
// every share selected here is negative.
constexpr FieldSpec kEstNotCtFields[] = {
    {"ANO_EMPENHO", 4, "T", made(readPaymentThenYear)},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"DATA_PAG", 8, "D", made(paymentDate)},
    {"DATA_ESTORNO", 8, "D", required("DATA DE ESTORNO DO PAGAMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"BANCO", 4, "I", requiredIf(toBank, "BANCO NÃO PODE FICAR EM BRANCO")},
    {"AGENCIA", 6, "I", requiredIf(toBank, "AGÊNCIA NÃO PODE FICAR EM BRANCO")},
    {"CONTA", 10, "I", requiredIf(toBank, "CONTA NÃO PODE FICAR EM BRANCO")},
    {"DIGITO", 2, "T", requiredIf(toBank, "DIGITO DA CONTA NÃO PODE FICAR EM BRANCO")},
    {"VALOR", 15, "V2", through(unsignedAmount)},
    {"FORMA_ESTORNO", 2, "T"},
};

}  // namespace

// Positive shares of the month, summed per commitment, date and payment order.
const FileFormat kNotaPag{"NotaPag", {kNotaPagFields}, notaPagQuery, {}, commitmentResolver};
// Each positive share of the month with the account it was paid from.
const FileFormat kCtaPag{"CtaPag", {kCtaPagFields}, ctaPagQuery, {}, commitmentResolver};
// Retentions of the commitments paid in the month, per revenue ledger account, with
// the year the court's account became valid.
const FileFormat kRetenEmp{"RetenEmp", {kRetenEmpFields},  retenEmpQuery,
                           {},         commitmentResolver, {.prepare = loadChartOfAccounts}};
// Negative shares of the month, summed per commitment, dates, process and cheque.
const FileFormat kEstNotPg{"EstNotPg", {kEstNotPgFields}, estNotPgQuery, {}, commitmentResolver};
// Each negative share of the month with the account the money returned to.
const FileFormat kEstNotCt{"EstNotCt", {kEstNotCtFields}, estNotCtQuery, {}, commitmentResolver};

}  // namespace tcese
