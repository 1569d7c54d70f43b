/*
 * Builds the four contract files of the monthly run: contracts signed in the month, their
 * amendments, their cancellations and their contractors. Each query selects the month with
 * monthFilter on its own date column. It selects the entity by comparing an EMPRESA column with
 * the run's entity code. Each query also computes the '0'/'1' flag columns that the predicates
 * below read back, and those predicates decide which fields are required for each row. All four
 * formats carry the same menu text.
 */
#include "generators/contratos.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/supportdocs.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Passed as the fourth argument of all four formats below, the same place kResolverConta takes for
// Conta.
constexpr std::string_view kMenuContratos = "MÓDULO CONTAS - MENU CADASTROS AUXILIARES > 12 - CONTRATOS";

// MODALI maps to a modality code by the first LIKE that matches; for example, text containing
// 'OBRA TOMADA' gives '17', and unmatched text gives NULL. CONTRATO_ORIG_LICITACAO is '1' only
// when FLEGAL is exactly 'LICITAÇÃO', since that LIKE has no wildcards, while ANO_PROC_DISP and
// PROC_DIS test '%LICITAÇÃO%'. CONTRATO_ORIG_DISPENSA is the complement of that flag, so a NULL
// FLEGAL counts as a waiver. monthFilter's text ends in a blank, which lets "AND" follow it
// directly.
std::string contratosQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DTASSI) AS ANO_CONTRATO, A.CODIGO AS N_CONTRATO, A.OBJETO AS OBJETIVO, "
           "A.VALCON AS VALOR_CONTRATO, A.DTASSI AS DATA_CELEBRA, A.DTPUBL AS DATA_PUBLIC, A.VEICPUB AS "
           "VEIC_PUBLIC, A.VIGENI AS DATA_INICIO, A.VIGENF AS DATA_FIM, CAST(NULL AS VARCHAR(10)) AS "
           "PARECER_JURIDICO, CAST(NULL AS DATE) AS DATA_PARECER, CAST(NULL AS VARCHAR(50)) AS RESP_PARECER, "
           "B.ANO AS ANO_PROC_LICIT, CASE WHEN A.MODALI LIKE '%MAT / SERV - CONVITE%' THEN '16' WHEN A.MODALI "
           "LIKE '%OBRA CONVITE%' THEN '16' WHEN A.MODALI LIKE '%MAT / SERV - TOMADA%' THEN '17' WHEN A.MODALI "
           "LIKE '%OBRA TOMADA%' THEN '17' WHEN A.MODALI LIKE '%MAT / SERV CONCOR%' THEN '18' WHEN A.MODALI LIKE "
           "'%OBRA CONCORRENCIA%' THEN '18' WHEN A.MODALI LIKE '%PREGAO%' THEN '12' WHEN A.MODALI LIKE "
           "'%OUTROS%' THEN '99' ELSE NULL END AS COD_MODALI, A.NPROLI AS PROC_LICIT, CASE WHEN A.FLEGAL LIKE "
           "'%LICITAÇÃO%' THEN EXTRACT(YEAR FROM A.DTASSI) ELSE EXTRACT(YEAR FROM C.DATAE) END AS ANO_PROC_DISP, "
           "CASE WHEN A.FLEGAL LIKE '%DISPENSA%' THEN '08' WHEN A.FLEGAL LIKE '%INEXIGIBILIDADE%' THEN '11' ELSE "
           "NULL END AS COD_MOD_DIS, CASE WHEN A.FLEGAL LIKE '%LICITAÇÃO%' THEN CAST(NULL AS VARCHAR(16)) ELSE "
           "C.PROC END AS PROC_DIS, CAST('CONTR'||A.CODIGO AS VARCHAR(50)) AS NOME_ARQUIVO_CONTRATO, "
           "SUBSTRING(A.TIPOCO FROM 2 FOR 1) AS TIPO_CONTRATO, CAST(NULL AS VARCHAR(50)) AS NOME_ARQUIVO_PARECER, "
           "A.VIGENF - A.VIGENI AS DIA_VIGENCIA, CASE WHEN A.DTPUBL IS NULL THEN '0' ELSE '1' END AS DADO_PUBLI, "
           "CAST('0' AS VARCHAR(1)) AS PARECER_MINUTA, CAST('0' AS VARCHAR(1)) AS CONTRATO_FINANCIADO, CASE WHEN "
           "A.FLEGAL LIKE 'LICITAÇÃO' THEN '1' ELSE '0' END AS CONTRATO_ORIG_LICITACAO, CASE WHEN A.FLEGAL LIKE "
           "'LICITAÇÃO' THEN '0' ELSE '1' END AS CONTRATO_ORIG_DISPENSA, CASE WHEN A.NUMOBRA IS NULL THEN '0' ELSE "
           "'1' END AS CONTRATO_ORIG_OBRA, CAST(NULL AS VARCHAR(4)) AS ANO_OUT_UNIDADE, CAST(NULL AS VARCHAR(2)) "
           "AS COD_MOD_OUT_UNIDADE, CAST(NULL AS VARCHAR(16)) AS PROC_LICIT_OUT_UNIDADE, CAST(NULL AS VARCHAR(6)) "
           "AS UNID_GESTORA, CAST(NULL AS VARCHAR(4)) AS ANO_PROC_INEX_UNIDADE, CAST(NULL AS VARCHAR(2)) AS "
           "MOD_LIC_INEX_UNIDADE, CAST(NULL AS VARCHAR(16)) AS PROC_DISP_UNIDADE, CAST(NULL AS VARCHAR(6)) AS "
           "UNID_GESTORA_ORIG_DISP, A.EMPRESA FROM CONTRATOS A LEFT JOIN CADLIC B ON B.NUMLIC = A.NPROLI LEFT "
           "JOIN DESPES C ON C.CONTRATO = A.CODIGO WHERE " +
           monthFilter(ctx, "A.DTASSI") + "AND A.EMPRESA = '" + ctx.entityCode + "' ";
}

// Amendments are picked by the month of DTLAN, which also fills DATA_CELEBRA, DATA_PUBL and
// DATA_INICIO. The entity and ANO_CONTRATO come from the amended contract. DIAS_VIGENCIA is
// DATAENCERRAMENTO minus DTLAN, and DADO_PUBL is always '1'.
std::string aditContQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM B.DTASSI) AS ANO_CONTRATO, A.CONTRATO AS CONTRATO, A.TERMO AS "
           "TERMO_ADITIVO, CAST('1' AS VARCHAR(1)) AS TIPO_TERMO, CAST('03' AS VARCHAR(2)) AS TIPO_AJUSTE, "
           "A.DESCRICAO AS OBJETIVO, A.VALOR AS VALOR, A.DTLAN AS DATA_CELEBRA, A.DTLAN AS DATA_PUBL, CAST(NULL "
           "AS VARCHAR(120)) AS NOME_VEIC, A.DTLAN AS DATA_INICIO, A.DATAENCERRAMENTO AS DATA_FIM, CAST(NULL AS "
           "VARCHAR(10)) AS NUMERO_PARECER, CAST(NULL AS VARCHAR(8)) AS DATA_PARECER, CAST(NULL AS VARCHAR(50)) "
           "AS RESP_PARECER, CAST('ADCONT'||A.CONTRATO||'-'||A.TERMO AS VARCHAR(50)) AS ARQUIVO_ADITIVO, "
           "CAST(NULL AS VARCHAR(50)) AS ARQUIVO_PARECER, A.DESCRICAO AS ESPECIFICACAO, A.DATAENCERRAMENTO - "
           "A.DTLAN AS DIAS_VIGENCIA, CAST('1' AS VARCHAR(1)) AS DADO_PUBL, CAST('0' AS VARCHAR(1)) AS "
           "DADO_PARECER FROM CONTRATOSADITAMENTO A INNER JOIN CONTRATOS B ON B.CODIGO = A.CONTRATO WHERE " +
           monthFilter(ctx, "A.DTLAN") + "AND B.EMPRESA = '" + ctx.entityCode + "' ";
}

// DADO_PUBL is '1' exactly when VEICANU is not NULL, so the publication date is required only for
// a cancellation whose medium is named.
std::string cancContQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DTASSI) AS ANO_CONTRATO, A.CODIGO AS CONTRATO, A.DTANULA AS DT_CANCEL, "
           "A.MOTIANU AS MOTIVO, A.DTPUBANU AS DT_PUBL, A.VEICANU AS VEIC_PUBL, CASE WHEN A.VEICANU IS NULL THEN "
           "'0' ELSE '1' END AS DADO_PUBL FROM CONTRATOS A WHERE A.DTANULA IS NOT NULL AND " +
           monthFilter(ctx, "A.DTANULA") + "AND A.EMPRESA = '" + ctx.entityCode + "'";
}

// CODTIP '02' becomes person type '1', and '01' or any other code becomes '2'. The inner join on
// CODIF drops contracts with no matching DESFOR row.
std::string partContQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DTASSI) AS ANO_CONTRATO, A.CODIGO AS CONTRATO, CASE WHEN B.CODTIP = '01' "
           "THEN '2' WHEN B.CODTIP = '02' THEN '1' ELSE '2' END AS TIPO_PESSOA, B.INSMF AS CPF_CNPJ FROM "
           "CONTRATOS A INNER JOIN DESFOR B ON B.CODIF = A.CODIF WHERE " +
           monthFilter(ctx, "A.DTASSI") + "AND A.EMPRESA = '" + ctx.entityCode + "'";
}

// Surrounding blanks are ignored, so " 1 " counts as set, while "0" or blank text do not.
bool isOne(std::string_view v) { return trimText(v) == "1"; }

// VALOR_CONTRATO is required only for contract types "1" and "2"; any other type may leave the
// value empty.
bool paysOrReceives(const Row& r) {
    // Kept in a named string so the trimmed view below still refers to live text when it is
    // compared.
    const std::string column = r.col("TIPO_CONTRATO");
    const std::string_view tipo = trimText(column);
    return tipo == "1" || tipo == "2";
}
// Contrato's flag is DADO_PUBLI, which the query sets when DTPUBL is present; the other layouts
// name their flag DADO_PUBL.
bool contractPublished(const Row& r) { return isOne(r.col("DADO_PUBLI")); }
bool published(const Row& r) { return isOne(r.col("DADO_PUBL")); }
// For any query row exactly one of fromBid and fromWaiver holds, since the query builds their two
// columns as complements.
bool fromBid(const Row& r) { return isOne(r.col("CONTRATO_ORIG_LICITACAO")); }
bool fromWaiver(const Row& r) { return isOne(r.col("CONTRATO_ORIG_DISPENSA")); }

// A process number the court requires reads as zeros when missing, not blanks.
std::string processNumber(const Row& r, const std::string& value, bool due) {
    // Example: a due, blank number is written as kind "I" at width 16. A present number, whether
    // due or not, is written as text, and so is a blank one that is not due. The field's own kind
    // is "", so this rule alone sets it.
    return due && isBlank(value) ? r.Ret(16, "", "I") : r.Ret(16, value, "T");
}
std::string bidProcess(Row& r, std::string value) { return processNumber(r, value, fromBid(r)); }
std::string waiverProcess(Row& r, std::string value) { return processNumber(r, value, fromWaiver(r)); }

// The written name is documentName of the column, the same conversion the document check applies,
// so the name written and the name looked for agree.
std::string contractDocument(Row&, std::string value) { return documentName(value); }

// The validity in days matters to the court only for a contract of a work.
std::string validityDays(Row& r) {
    // Example: with CONTRATO_ORIG_OBRA '1' (NUMOBRA present) and DIA_VIGENCIA 365, the field is
    // 365 as kind "I" in four places. Otherwise it is empty text of width 4.
    return isOne(r.col("CONTRATO_ORIG_OBRA")) ? r.Ret(4, r.col("DIA_VIGENCIA"), "I") : r.Ret(4, "", "T");
}

// Forces UNID_GESTORA empty whatever the query holds.
std::string blank(Row&) { return {}; }

// The last field, blank; the contract's document is looked for once every check of
// the record is logged.
std::string blankAfterDocumentCheck(Row& r) {
    // Reads the raw NOME_ARQUIVO_CONTRATO column rather than the written field, and reports under
    // the format's log name and the record's line.
    documentFileCheck(r.exporter(), r.format().logName(), documentName(r.col("NOME_ARQUIVO_CONTRATO")), r.line());
    return {};
}

// After the record type "2". Kind "" marks the fields formatted by their rule, whose
// kind depends on the row.
constexpr FieldSpec kContratoFields[] = {
    {"ANO_CONTRATO", 4, "T", required("ANO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"N_CONTRATO", 16, "I"},
    {"OBJETIVO", 255, "T", required("OBJETIVO NÃO PODE FICAR EM BRANCO")},
    {"VALOR_CONTRATO", 15, "V2", requiredIf(paysOrReceives, "VALOR DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"DATA_CELEBRA", 8, "D", required("DATA DE CELEBRAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DATA_PUBLIC", 8, "D", requiredIf(contractPublished, "DATA DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"VEIC_PUBLIC", 120, "T", requiredIf(contractPublished, "VEÍCULO PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DATA_INICIO", 8, "D"},
    {"DATA_FIM", 8, "D"},
    {"PARECER_JURIDICO", 10, "T"},
    {"DATA_PARECER", 8, "D"},
    {"RESP_PARECER", 50, "T"},
    {"ANO_PROC_LICIT", 4, "T", requiredIf(fromBid, "ANO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"COD_MODALI", 2, "T", requiredIf(fromBid, "MODALIDADE DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"PROC_LICIT", 16, "",
     requiredIf(fromBid, "NÚMERO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO").thenApply(bidProcess)},
    {"ANO_PROC_DISP", 4, "T",
     requiredIf(fromWaiver, "ANO DO PROCESSO DE DISPENSA/INEXIGILIDADE NÃO PODE FICAR EM BRANCO")},
    {"COD_MOD_DIS", 2, "T", requiredIf(fromWaiver, "MODALIDADE DE DISPENSA/INEXIGILIDADE NÃO PODE FICAR EM BRANCO")},
    {"PROC_DIS", 16, "",
     requiredIf(fromWaiver, "NÚMERO DO PROCESSO DE DISPENSA/INEXIGILIDADE NÃO PODE FICAR EM BRANCO")
         .thenApply(waiverProcess)},
    {"NOME_ARQUIVO_CONTRATO", 50, "T", through(contractDocument)},
    {"TIPO_CONTRATO", 2, "T", required("TIPO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"NOME_ARQUIVO_PARECER", 50, "T"},
    {"DIA_VIGENCIA", 4, "", made(validityDays)},
    {"DADO_PUBLI", 1, "I"},
    {"PARECER_MINUTA", 1, "I"},
    {"CONTRATO_FINANCIADO", 1, "I"},
    {"CONTRATO_ORIG_LICITACAO", 1, "I"},
    {"CONTRATO_ORIG_DISPENSA", 1, "I"},
    {"CONTRATO_ORIG_OBRA", 1, "I"},
    {"ANO_OUT_UNIDADE", 4, "T"},
    {"COD_MOD_OUT_UNIDADE", 2, "T"},
    {"PROC_LICIT_OUT_UNIDADE", 16, "T"},
    {"UNID_GESTORA", 6, "T", made(blank)},
    {"ANO_PROC_INEX_UNIDADE", 4, "T"},
    {"MOD_LIC_INEX_UNIDADE", 2, "T"},
    {"PROC_DISP_UNIDADE", 16, "T"},
    {"UNID_GESTORA_ORIG_DISP", 6, "T", made(blankAfterDocumentCheck)},
};

// Unlike Contrato, DIAS_VIGENCIA is written for every amendment as kind "I", and the amendment's
// file name passes through supportingDocument.
constexpr FieldSpec kAditContFields[] = {
    {"ANO_CONTRATO", 4, "T", required("ANO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"CONTRATO", 16, "I", required("NÚMERO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"TERMO_ADITIVO", 16, "I", required("NÚMERO TERMO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_TERMO", 1, "T"},
    {"TIPO_AJUSTE", 2, "T"},
    {"OBJETIVO", 255, "T", required("OBJETIVO DO TERMO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"VALOR", 15, "V2", required("VALOR DO TERMO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"DATA_CELEBRA", 8, "D", required("DATA DE CELEBRAÇÃO DO TERMO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"DATA_PUBL", 8, "D", requiredIf(published, "DATA DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")},
    // The query names no medium, so every amendment gets this entry.
    {"NOME_VEIC", 120, "T", requiredIf(published, "VEÍCULO DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DATA_INICIO", 8, "D"},
    {"DATA_FIM", 8, "D"},
    {"NUMERO_PARECER", 10, "I"},
    {"DATA_PARECER", 8, "D"},
    {"RESP_PARECER", 50, "T"},
    {"ARQUIVO_ADITIVO", 50, "T", through(supportingDocument)},
    {"ARQUIVO_PARECER", 50, "T"},
    {"ESPECIFICACAO", 120, "T"},
    {"DIAS_VIGENCIA", 4, "I"},
    {"DADO_PUBL", 1, "I"},
    {"DADO_PARECER", 1, "I"},
};

constexpr FieldSpec kCancContFields[] = {
    {"ANO_CONTRATO", 4, "T", required("ANO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"CONTRATO", 16, "I", required("NÚMERO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"DT_CANCEL", 8, "D", required("DATA DE CANCELAMENTO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"MOTIVO", 255, "T", required("MOTIVO DO CANCELAMENTO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"DT_PUBL", 8, "D", requiredIf(published, "DATA DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"VEIC_PUBL", 120, "T", requiredIf(published, "VEÍCULO DE PUBLICAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DADO_PUBL", 1, "I"},
};

// Here the contract number has kind "T", whereas the other three layouts give it kind "I".
constexpr FieldSpec kPartContFields[] = {
    {"ANO_CONTRATO", 4, "T", required("ANO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"CONTRATO", 16, "T", required("NUMERO DO CONTRATO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_PESSOA", 1, "T"},
    {"CPF_CNPJ", 14, "T"},
};

// Only kCancCont takes these options; the other three formats pass none.
constexpr FileOptions kQueryFirst{FileOptions::Order::QueryFirst};

}  // namespace

// Contracts signed in the month, once per commitment that names them.
const FileFormat kContrato{"Contrato", {kContratoFields}, contratosQuery, kMenuContratos};
// Amendments registered in the month on the entity's contracts.
const FileFormat kAditCont{"AditCont", {kAditContFields}, aditContQuery, kMenuContratos};
// Contracts cancelled in the month; the only one of the four whose query runs
// before the file exists.
const FileFormat kCancCont{"CancCont", {kCancContFields}, cancContQuery, kMenuContratos, nullptr, kQueryFirst};
// The contractor of each contract signed in the month.
const FileFormat kPartCont{"PartCont", {kPartContFields}, partContQuery, kMenuContratos};

}  // namespace tcese
