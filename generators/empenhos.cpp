/*
 * Builds four commitment files from DESPES joined to DESDIS on FICHA, with each query limited by
 * monthFilter on DATAE and entityFilter on DESDIS. Positive VADEM rows feed Empenho, which leaves
 * out TPEM 'EX', and ItemEmp, which keeps it. Negative rows are split by DESDIS.PODER: '99' goes
 * to CancRest and any other value to AnulaEmp. The field tables check values with required, or
 * with requiredIf on the query's flag for the linked work, contract, agreement and bid. Some
 * values are then reshaped through idOrBlank, oneLine, unsignedAmount or waiverProcess. CancRest
 * carries cancRestResolver in place of the menu text.
 */
#include "generators/empenhos.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Given to three formats directly, and used by cancRestResolver as the start of CancRest's text,
// since CancRest has no menu argument of its own.
constexpr std::string_view kMenuEmpenho = "MÓDULO CONTAS - MENU DESPESAS > 01 - EMPENHO";

// CASE order matters here. CATEG_EMP tests the element list before TPEM 'AD', so an 'AD'
// commitment on element '43' gets '03'. BASE_LEGAL tests 'DISPENSA ART. 24' ('01') before the LIKE
// '%DISPENSA%' catch-all ('32'), and it has no ELSE, so an unlisted LICIT leaves it NULL for its
// required rule. The link flags use '1'/'2' for work and contract but '2'/'3' for agreement.
// TIPO_PESS_CREDOR is NULL for any CODTIP other than '01' or '02'. DISTINCT merges only rows that
// are equal in every column.
std::string empenhoQuery(const Period& ctx) {
    return "SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, B.PROJATIV, "
           "B.BALCO_TCE AS ELEMENTO, B.FONCODIGO AS FONTE, CAST('00' AS VARCHAR(2)) AS MICROREGIAO, CASE WHEN "
           "B.DOTAC = 0 THEN '2' ELSE '1' END AS NATUREZA, A.DATAE AS DT_EMP, A.VADEM AS VLR_EMP, CASE WHEN "
           "A.TPEM = 'OR' THEN '1' WHEN A.TPEM = 'ES' THEN '2' WHEN A.TPEM = 'GL' THEN '3' ELSE '1' END AS "
           "TIPO_EMP, CASE WHEN B.ELEMENTO IN ('18','19','20','42','46','49') THEN '04' WHEN B.ELEMENTO = '43' "
           "THEN '03' WHEN A.TPEM = 'AD' THEN '02' ELSE '01' END AS CATEG_EMP, CASE WHEN A.LICIT = "
           "'DISPENSA ART. 24' THEN '01' WHEN A.LICIT LIKE '%DISPENSA%' THEN '32' WHEN A.LICIT = "
           "'MAT / SERV - CONVITE' THEN '35' WHEN A.LICIT = 'MAT / SERV - TOMADA' THEN '34' WHEN A.LICIT = "
           "'MAT / SERV - CONCORRENCIA' THEN '33' WHEN A.LICIT = 'OBRA CONVITE' THEN '35' WHEN A.LICIT = "
           "'OBRA TOMADA' THEN '34' WHEN A.LICIT = 'OBRA CONCORRENCIA' THEN '33' WHEN A.LICIT = "
           "'INEXIGIB. ART. 25' THEN '28' WHEN A.LICIT = 'PREGÃO PRESENCIAL' THEN '38' WHEN A.LICIT = "
           "'PREGÃO ELETRÔNICO' THEN '38' END AS BASE_LEGAL, CASE WHEN A.CODOBRA IS NULL THEN '0' WHEN A.CODOBRA "
           "IS NOT NULL AND B.EMPRESA = C.EMPRESA THEN '1' WHEN A.CODOBRA IS NOT NULL AND B.EMPRESA <> C.EMPRESA "
           "THEN '2' END AS EMP_OBRA, C.ANO AS ANO_OBRA, A.CODOBRA AS NUM_OBRA, CASE WHEN A.CONTRATO IS NULL "
           "THEN '0' WHEN A.CONTRATO IS NOT NULL AND B.EMPRESA = D.EMPRESA THEN '1' WHEN A.CONTRATO IS NOT NULL "
           "AND B.EMPRESA <> D.EMPRESA THEN '2' END AS EMP_CONTRATO, EXTRACT(YEAR FROM D.DTASSI) AS "
           "ANO_CONTRATO, A.CONTRATO AS NUM_CONTRATO, CASE WHEN A.CONVENIO IS NULL THEN '0' WHEN A.CONVENIO IS "
           "NOT NULL AND B.EMPRESA = E.EMPRESA THEN '2' WHEN A.CONVENIO IS NOT NULL AND B.EMPRESA <> E.EMPRESA "
           "THEN '3' END AS EMP_CONVENIO, EXTRACT(YEAR FROM E.DATA) AS ANO_CONVENIO, A.CONVENIO, CASE WHEN "
           "A.NUMLIC IS NULL THEN '0' WHEN SUBSTRING(A.NUMLIC FROM 1 FOR 1) ='' THEN '0' ELSE '1' END AS "
           "REAL_LICIT, F.ANO AS ANO_LICIT, CASE WHEN A.LICIT = 'MAT / SERV - CONVITE' THEN '16' WHEN A.LICIT = "
           "'MAT / SERV - TOMADA' THEN '17' WHEN A.LICIT = 'MAT / SERV - CONCORRENCIA' THEN '18' WHEN A.LICIT = "
           "'OBRA CONVITE' THEN '16' WHEN A.LICIT = 'OBRA TOMADA' THEN '17' WHEN A.LICIT = 'OBRA CONCORRENCIA' "
           "THEN '18' WHEN A.LICIT = 'PREGÃO PRESENCIAL' THEN '12' WHEN A.LICIT = 'PREGÃO ELETRÔNICO' THEN '12' "
           "ELSE NULL END AS MOD_LIC, A.NUMLIC AS LICIT, CASE WHEN A.LICIT = 'DISPENSA ART. 24' THEN '1' WHEN "
           "A.LICIT LIKE '%DISPENSA%' THEN '1' WHEN A.LICIT = 'INEXIGIB. ART. 25' THEN '1' ELSE '0' END "
           "REAL_DISPENSA, EXTRACT(YEAR FROM A.DATAE) AS ANO_DISPENSA, CASE WHEN A.LICIT = 'DISPENSA ART. 24' "
           "THEN '08' WHEN A.LICIT LIKE '%DISPENSA%' THEN '08' WHEN A.LICIT = 'INEXIGIB. ART. 25' THEN '09' ELSE "
           "NULL END MOD_DISP, SUBSTRING(A.NUMLICMOD FROM 1 FOR 4) AS PROC_DISP, CASE WHEN G.CODTIP = '01' then "
           "'2' WHEN G.CODTIP = '02' THEN '1' ELSE NULL END TIPO_PESS_CREDOR, G.INSMF AS CPF_CNPJ_CREDOR, "
           "CAST(NULL AS VARCHAR(6)) AS COD_UNID_GESTORA, CAST(NULL AS VARCHAR(4)) AS ANO_OBRA_UNID, CAST(NULL "
           "AS VARCHAR(4)) AS NUM_OBRA_UNID, CAST(NULL AS VARCHAR(6)) AS COD_UNID_GEST_ANU_CONTRATO, CAST(NULL "
           "AS VARCHAR(4)) AS ANO_CONT_ANUE_UNID, CAST(NULL AS VARCHAR(16)) AS NUM_CONTR_ANUE_UNID, CAST(NULL AS "
           "VARCHAR(6)) AS UNID_GEST_CONV, CAST(NULL AS VARCHAR(4)) AS ANO_CONV_UNID, A.CONVENIO AS CONV_EMP, "
           "CAST(NULL AS VARCHAR(6)) AS COD_UNID_CONV, CAST(NULL AS VARCHAR(4)) AS ANO_DISP_UNID, CAST(NULL AS "
           "VARCHAR(2)) AS MOD_DISP_UNID, CAST(NULL AS VARCHAR(16)) AS NUM_DISP_UNID, CAST(NULL AS VARCHAR(6)) "
           "AS COD_DISP_UNID_LICIT, CAST(NULL AS VARCHAR(4)) AS ANO_LICIT_UNID, CAST(NULL AS VARCHAR(6)) AS "
           "MOD_LICIT_UNID, CAST(NULL AS VARCHAR(6)) AS NUM_LICIT_UNID FROM DESPES A INNER JOIN DESDIS B ON "
           "B.FICHA = A.FICHA LEFT JOIN CADOBRA C ON C.NUMERO = A.CODOBRA LEFT JOIN CONTRATOS D ON D.CODIGO = "
           "A.CONTRATO LEFT JOIN CADCONV E ON E.CONVENIO = A.CONVENIO LEFT JOIN CADLIC F ON F.NUMLIC = A.NUMLIC "
           "LEFT JOIN DESFOR G ON G.CODIF = A.CODIF WHERE A.VADEM > 0 AND A.TPEM <> 'EX' AND " +
           monthFilter(ctx, "A.DATAE") + entityFilter(ctx, "B") + " ";
}

// One item per commitment of the month: code '0001', unit 'UND', quantity one, and VADEM as both
// unit value and total value. Unlike empenhoQuery, there is no TPEM test. PRODU is cut to 250
// characters, though the DESCRICAO field is 255 wide.
std::string itemEmpQuery(const Period& ctx) {
    return "SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, CAST('0001' AS "
           "VARCHAR(4)) AS COD_ITEM, SUBSTRING(A.PRODU FROM 1 FOR 250) AS DESCRICAO, CAST('UND' AS VARCHAR(3)) "
           "AS UNIDADE, CAST('0000000001' AS VARCHAR(10)) AS QUANTIDADE, A.VADEM AS VALOR_UNIT, A.VADEM AS "
           "VALOR_TOTAL FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA WHERE A.VADEM > 0 AND " +
           monthFilter(ctx, "A.DATAE") + entityFilter(ctx, "B") + " ";
}

// Each negative row on a PODER other than '99' is one annulment, numbered with the commitment's
// own NEMPG and dated DATAE. A row whose PODER is NULL fails both this test and cancRestQuery's
// PODER = '99', so it appears in neither file. VADEM stays negative in this query.
std::string anulaEmpQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS NUM_EMPENHO, A.NEMPG AS NUM_ANULA, "
           "A.DATAE AS DT_EMP, SUBSTRING(A.PRODU FROM 1 FOR 250) AS MOTIVO, A.VADEM AS VALOR_ANULA FROM DESPES A "
           "INNER JOIN DESDIS B ON B.FICHA = A.FICHA WHERE VADEM < 0 AND B.PODER <> '99' AND " +
           monthFilter(ctx, "A.DATAE") + entityFilter(ctx, "B");
}

// The PODER '99' counterpart of anulaEmpQuery, without a NUM_ANULA column; VALOR_ANULA keeps its
// negative sign all the way into the file.
std::string cancRestQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS NUM_EMPENHO, A.DATAE AS DT_EMP, "
           "SUBSTRING(A.PRODU FROM 1 FOR 250) AS MOTIVO, A.VADEM AS VALOR_ANULA FROM DESPES A INNER JOIN DESDIS "
           "B ON B.FICHA = A.FICHA WHERE VADEM < 0 AND B.PODER = '99' AND " +
           monthFilter(ctx, "A.DATAE") + entityFilter(ctx, "B");
}

// The first four characters of the waiver process number, read as a whole number
// ("0012" is 12). Empty when they are not one.
std::string wholeNumber(std::string_view text) {
    // Trimming first lets ' 0012 ' read as 12.
    std::string_view t = trimText(text);
    std::string sign;
    // A leading '-' is kept for the result and a '+' is dropped: '-07' gives '-7', and '+5' gives
    // '5'.
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        if (t.front() == '-') sign = "-";
        t.remove_prefix(1);
    }
    // A lone sign, or blank text, is not a number.
    if (t.empty()) return {};
    // Any non-digit rejects the whole text: '12A4' gives empty.
    for (char c : t)
        if (c < '0' || c > '9') return {};
    while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
    // Leading zeros are removed but one digit always stays, and zero never carries a sign: '-000'
    // gives '0'.
    return t == "0" ? std::string(t) : sign + std::string(t);
}

// The links are checked only when the commitment names them; a flag the query left
// NULL (a work, contract or agreement missing from its table) is not "0".
bool namesWork(const Row& r) { return r.col("EMP_OBRA") != "0"; }
// The contract flag may be '1', '2' or NULL, and each of these makes ANO_CONTRATO and NUM_CONTRATO
// required.
bool namesContract(const Row& r) { return r.col("EMP_CONTRATO") != "0"; }
// The agreement flag is '2' or '3' when an agreement is named, so the test is against '0' rather
// than '1'.
bool namesAgreement(const Row& r) { return r.col("EMP_CONVENIO") != "0"; }
// REAL_LICIT is never NULL, since its CASE ends in ELSE '1', so the bid fields are required
// whenever NUMLIC is present and non-empty.
bool namesBid(const Row& r) { return r.col("REAL_LICIT") != "0"; }

// A process number that is not a whole number is logged and written as read, rather
// than stopping the run.
std::string waiverProcess(Row& r, std::string procDisp) {
    // A blank PROC_DISP is written empty, with no log entry.
    if (isBlank(procDisp)) return {};
    // '0012' becomes '12'; wholeNumber returns empty for anything that is not a whole number.
    std::string proc = wholeNumber(procDisp);
    // check(true, ...) logs the message for this row, and the trimmed text is then kept, so '12/3'
    // is logged and written as '12/3'.
    if (proc.empty()) {
        r.check(true, "NÚMERO DO PROCESSO DE DISPENSA DO EMPENHO INVÁLIDO");
        proc = trimText(procDisp);
    }
    // The field's "T" kind and width 16 then format the returned text.
    return proc;
}

// Gives CancRest's location text: the Empenho menu text followed by the commitment number. For
// example, NUM_EMPENHO '345' yields '... 01 - EMPENHO - (EMPENHO Nº 345) !'. It reads NUM_EMPENHO,
// a column that cancRestQuery selects.
std::string cancRestResolver(const Row& r) {
    return std::string(kMenuEmpenho) + " - (EMPENHO Nº " + r.col("NUM_EMPENHO") + ") !";
}

// After the record type "2". Kind "" marks the fields formatted by their rule.
constexpr FieldSpec kEmpenhoFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO").thenApply(idOrBlank)},
    {"PROJATIV", 4, "T", required("PROJATIV DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"ELEMENTO", 8, "T", required("ELEMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"FONTE", 3, "T", required("FONTE DE RECURSOS DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"MICROREGIAO", 2, "T", required("MICROREGIÃO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"NATUREZA", 1, "T", required("NAUTREZA DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"DT_EMP", 8, "D", required("DATA DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"VLR_EMP", 15, "V2", required("VALOR DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_EMP", 1, "T", required("TIPO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"CATEG_EMP", 2, "T", required("CATEGORIA DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"BASE_LEGAL", 2, "T", required("BASE LEGAL DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMP_OBRA", 1, "I"},
    {"ANO_OBRA", 4, "T", requiredIf(namesWork, "ANO DA OBRA DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"NUM_OBRA", 4, "",
     requiredIf(namesWork, "NÚMERO DA OBRA DO EMPENHO NÃO PODE FICAR EM BRANCO").thenApply(idOrBlank)},
    {"EMP_CONTRATO", 1, "I"},
    {"ANO_CONTRATO", 4, "T", requiredIf(namesContract, "ANO DO CONTRATO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"NUM_CONTRATO", 16, "T", requiredIf(namesContract, "NÚMERO DO CONTRATO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMP_CONVENIO", 1, "T"},
    {"ANO_CONVENIO", 4, "T", requiredIf(namesAgreement, "ANO DO CONVÊNIO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"CONVENIO", 16, "T", requiredIf(namesAgreement, "NÚMERO DO CONVÊNIO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"REAL_LICIT", 1, "I"},
    {"ANO_LICIT", 4, "T",
     requiredIf(namesBid, "ANO DA LICITAÇÃO REFERENTE AO EMPENHO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"MOD_LIC", 2, "T",
     requiredIf(namesBid, "MODALIDADE DA LICITAÇÃO REFERENTE AO EMPENHO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"LICIT", 16, "",
     requiredIf(namesBid, "NÚMERO DA LICITAÇÃO REFERENTE AO EMPENHO EMPENHO NÃO PODE FICAR EM BRANCO")
         .thenApply(idOrBlank)},
    {"REAL_DISPENSA", 1, "", through(idOrBlank)},
    {"ANO_DISPENSA", 4, "T"},
    {"MOD_DISP", 2, "T"},
    {"PROC_DISP", 16, "T", through(waiverProcess)},
    {"TIPO_PESS_CREDOR", 1, "T"},
    {"CPF_CNPJ_CREDOR", 14, "I"},
    {"COD_UNID_GESTORA", 6, "T"},
    {"ANO_OBRA_UNID", 4, "T"},
    {"NUM_OBRA_UNID", 4, "", through(idOrBlank)},
    {"COD_UNID_GEST_ANU_CONTRATO", 6, "T"},
    {"ANO_CONT_ANUE_UNID", 4, "T"},
    {"NUM_CONTR_ANUE_UNID", 16, "", through(idOrBlank)},
    {"UNID_GEST_CONV", 6, "T"},
    {"ANO_CONV_UNID", 4, "T"},
    {"CONV_EMP", 16, "", through(idOrBlank)},
    {"COD_UNID_CONV", 6, "T"},
    {"ANO_DISP_UNID", 4, "T"},
    {"MOD_DISP_UNID", 2, "T"},
    {"NUM_DISP_UNID", 16, "", through(idOrBlank)},
    {"COD_DISP_UNID_LICIT", 6, "T"},
    {"ANO_LICIT_UNID", 4, "T"},
    {"MOD_LICIT_UNID", 2, "T"},
    {"NUM_LICIT_UNID", 16, "", through(idOrBlank)},
};

// QUANTIDADE uses kind "DP", unlike the other tables, and always receives the query's text
// '0000000001'. DESCRICAO passes through oneLine after its required check.
constexpr FieldSpec kItemEmpFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"COD_ITEM", 4, "I"},
    {"DESCRICAO", 255, "T", required("DESCRIÇÃO DO ITEM DO EMPENHO NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"UNIDADE", 3, "T", required("UNIDADE DO ITEM DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"QUANTIDADE", 10, "DP", required("QUANTIDADE DO ITEM DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"VALOR_UNIT", 15, "V2", required("VALOR UNITÁRIO DO ITEM DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"VALOR_TOTAL", 15, "V2", required("VALOR TOTAL DO ITEM DO EMPENHO NÃO PODE FICAR EM BRANCO")},
};

// NUM_ANULA repeats the commitment number and has no rule. VALOR_ANULA comes negative from the
// query and goes through unsignedAmount after its required check, so -150.00 is written unsigned.
constexpr FieldSpec kAnulaEmpFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO ANULADO NÃO PODE FICAR EM BRANCO")},
    {"NUM_EMPENHO", 16, "I", required("NÚMERO DO EMPENHO ANULADO NÃO PODE FICAR EM BRANCO")},
    {"NUM_ANULA", 10, "T"},
    {"DT_EMP", 8, "D", required("DATA DO EMPENHO ANULADO NÃO PODE FICAR EM BRANCO")},
    {"MOTIVO", 250, "T", required("MOTIVO DA ANULAÇÃO DO EMPENHO NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"VALOR_ANULA", 15, "V2",
     required("VALOR DA ANULAÇÃO DO EMPENHO NÃO PODE FICAR EM BRANCO").thenApply(unsignedAmount)},
};

// Unlike the annulments, the cancellation keeps its sign.
constexpr FieldSpec kCancRestFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO DE CANCELAMENTO DE RESTOS NÃO PODE FICAR EM BRANCO")},
    {"NUM_EMPENHO", 16, "I", required("NÚMERO DO EMPENHO DE CANCELAMENTO DE RESTOS NÃO PODE FICAR EM BRANCO")},
    {"DT_EMP", 8, "D", required("DATA DO EMPENHO DE CANCELAMENTO DE RESTOS NÃO PODE FICAR EM BRANCO")},
    {"MOTIVO", 250, "T",
     required("MOTIVO DO CANCELAMENTO DO EMPENHO DE RESTOS A PAGAR NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"VALOR_ANULA", 15, "V2", required("VALOR DO CANCELAMENTO DE EMPENHO DE RESTOS A PAGAR NÃO PODE FICAR EM BRANCO")},
};

}  // namespace

// Commitments of the month but the 'EX' type, with their links.
const FileFormat kEmpenho{"Empenho", {kEmpenhoFields}, empenhoQuery, kMenuEmpenho};
// Every commitment of the month ('EX' included) as one item of its whole amount.
const FileFormat kItemEmp{"ItemEmp", {kItemEmpFields}, itemEmpQuery, kMenuEmpenho};
// Negative movements of the month on appropriations of the year.
const FileFormat kAnulaEmp{"AnulaEmp", {kAnulaEmpFields}, anulaEmpQuery, kMenuEmpenho};
// Negative movements of the month on the carried-over appropriations (PODER '99').
const FileFormat kCancRest{"CancRest", {kCancRestFields}, cancRestQuery, {}, cancRestResolver};

}  // namespace tcese
