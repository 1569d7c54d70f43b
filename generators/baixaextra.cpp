#include "generators/baixaextra.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Payments of the month whose commitment has a deduction on an extra-budgetary
// revenue; CADCLI comes first so that the joins still see RATEIO_PAGAMENTO.
std::string fromAndWhere(const Period& ctx) {
    return "FROM CADCLI F, RATEIO_PAGAMENTO R INNER JOIN DESPES A ON A.PKEMP = R.PKEMP INNER JOIN DESCEMP B ON "
           "B.PKEMP = R.PKEMP INNER JOIN DESCON C ON C.CONTA = R.CONTA INNER JOIN CONPLA D ON D.BALCO = C.BALCO "
           "INNER JOIN RECDIS E ON E.FICHA = B.FICHA WHERE R.EMPRESA = '" +
           ctx.entityCode + "' AND " + monthFilter(ctx, "R.DTLAN") + "AND E.EXTRA = 'S'";
}

std::string baixExtOrcRetenQuery(const Period& ctx) {
    return "SELECT F.MEXER, D.BALCO, CASE WHEN R.VALOR > 0 THEN '01' ELSE '02' END AS TIPO_BAIXA, R.DTLAN, R.VALOR, "
           "CASE WHEN R.VALOR > 0 THEN CAST(NULL AS VARCHAR(100)) ELSE CAST('ANULAÇÃO DO PAGAMENTO' AS "
           "VARCHAR(100)) END AS MOTIVO " +
           fromAndWhere(ctx);
}

std::string baixExtOrcContPagQuery(const Period& ctx) {
    return "SELECT F.MEXER, D.BALCO, CASE WHEN R.VALOR > 0 THEN '01' ELSE '02' END AS TIPO_BAIXA, R.DTLAN, "
           "C.BANCO, C.AGENCIA, R.CONTA, CAST(NULL AS VARCHAR(2)) AS DIGITO, R.CHEQN AS DOCUMENTO, R.DTLAN AS "
           "DT_EMISSAO, R.VALOR " +
           fromAndWhere(ctx);
}

// The document type is always "05".
std::string bankDocument(Row&) { return "05"; }

// After the record type "2".
constexpr FieldSpec kBaixExtOrcRetenFields[] = {
    {"MEXER", 4, "T"}, {"BALCO", 34, "T"},  {"TIPO_BAIXA", 4, "T"},
    {"DTLAN", 8, "D"}, {"VALOR", 15, "V2"}, {"MOTIVO", 100, "T"},
};

// The amount is written twice, as the court's layout has it.
constexpr FieldSpec kBaixExtOrcContPagFields[] = {
    {"MEXER", 4, "T"},      {"BALCO", 34, "T"},     {"TIPO_BAIXA", 2, "T"},
    {"DTLAN", 8, "D"},      {"BANCO", 4, "I"},      {"AGENCIA", 6, "I"},
    {"CONTA", 10, "I"},     {"DIGITO", 2, "T"},     {"TIPO_DOC", 2, "T", made(bankDocument)},
    {"DOCUMENTO", 20, "T"}, {"DT_EMISSAO", 8, "D"}, {"VALOR", 15, "V2"},
    {"VALOR", 15, "V2"},
};

}  // namespace

// One record per payment share and extra-budgetary deduction of its commitment;
// zero or negative shares are annulments ("02").
const FileFormat kBaixExtOrcReten{"BaixExtOrcReten", {kBaixExtOrcRetenFields}, baixExtOrcRetenQuery};
// The same rows with the bank account, the document and the amount paid.
const FileFormat kBaixExtOrcContPag{"BaixExtOrcContPag", {kBaixExtOrcContPagFields}, baixExtOrcContPagQuery};

}  // namespace tcese
