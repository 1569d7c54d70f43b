/*
 * Builds the SQL and the fixed-width layouts for seven work files. Each FileFormat at the end
 * pairs a query, narrowed by the period's month and entity filters, with a field list whose rules
 * check and shape each column. ObraServ is the involved one: its main query yields the work rows,
 * and its first field reopens the shared auxiliary record set CdsAux with a second query for the
 * current work. Every later rule that reads the work's links, document names or waiver state
 * therefore depends on that field coming first. The last ObraServ field also checks that the
 * work's document files exist. The other six files mostly write their query columns as they come,
 * after blank checks.
 */
#include "generators/obras.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/supportdocs.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Menu path handed to all seven formats below as their fourth argument.
constexpr std::string_view kMenuObras = "MÓDULO CONTAS - CADASTROS AUXILIARES > 17 - CADASTRO DE OBRAS";

// The joins both queries of ObraServ share.
constexpr std::string_view kObraServFrom =
    "FROM CADOBRA A LEFT JOIN CADLIC B ON B.NUMLIC = A.NUMLIC LEFT JOIN DESPES C ON C.CODOBRA = A.NUMERO LEFT "
    "JOIN CONTRATOS D ON D.NUMOBRA = A.NUMERO LEFT JOIN DESDIS E ON E.FICHA = C.FICHA LEFT JOIN CADCONV F ON "
    "F.NUMOBRA = A.NUMERO WHERE ";

// Main ObraServ statement: one row per work dated in the period's month for the entity. The left
// joins can widen a work into several rows, and DISTINCT removes only exact duplicates, so a work
// still appears once per different mix of bidding, expense, contract and agreement data.
std::string obraServQuery(const Period& ctx) {
    // Source codes become the file's codes inside the query: MODLIC 'PP01' or 'PE01' gives '12',
    // and an unlisted modality, CATEGORIA digit or TIPO prefix (such as '23') gives NULL. For a
    // waiver LICIT, the year is '20' plus characters 6-7 of NUMLICMOD, so '0012/23' gives '2023',
    // and the number is its first four characters. CONTRATO_OBRA is '0' for own execution or no
    // contract, '1' when the contract's entity is the work's, and '2' otherwise. OBRA_LICIT is '1'
    // only when NUMLIC has a first character.
    return std::string(
               "SELECT DISTINCT A.ANO AS ANO_OBRA, A.NUMERO AS NUMERO_OBRA, A.DESCRICAO AS DESCRICAO_OBRA, "
               "SUBSTRING(A.REG_EXEC FROM 1 FOR 2) AS REG_EXEC, B.ANO AS ANO_LICIT, CASE WHEN B.MODLIC = 'PP01' OR "
               "(B.MODLIC = 'PE01') THEN '12' WHEN B.MODLIC = 'CCO2' THEN '01' WHEN B.MODLIC = 'CCO5' THEN '02' WHEN "
               "B.MODLIC = 'TOM3' THEN '03' WHEN B.MODLIC = 'TOM6' THEN '04' WHEN B.MODLIC = 'CON4' THEN '05' WHEN "
               "B.MODLIC = 'CON7' THEN '06' ELSE NULL END AS MOD_LIC, A.NUMLIC, CASE WHEN C.LICIT <> 'DISPENSA' AND "
               "C.LICIT <> 'DISPENSA ART. 24' AND C.LICIT <> 'INEXIGIB. ART. 25' THEN NULL ELSE "
               "'20'||substring(c.numlicmod from 6 for 2) END ANO_PROC_DISP, CASE WHEN C.LICIT = 'DISPENSA' OR "
               "(C.LICIT "
               "= 'DISPENSA ART. 24') THEN '08' WHEN C.LICIT = 'INEXIGIB. ART. 25' THEN '09' ELSE NULL END AS "
               "MOD_DISP, "
               "CASE WHEN C.LICIT <> 'DISPENSA' AND C.LICIT <> 'DISPENSA ART. 24' AND C.LICIT <> 'INEXIGIB. ART. 25' "
               "THEN NULL ELSE SUBSTRING(C.NUMLICMOD FROM 1 FOR 4) END NUM_PROC_DISP, CASE WHEN SUBSTRING(A.CATEGORIA "
               "FROM 1 FOR 1) = '1' THEN '05' WHEN SUBSTRING(A.CATEGORIA FROM 1 FOR 1) = '2' THEN '02' WHEN "
               "SUBSTRING(A.CATEGORIA FROM 1 FOR 1) = '3' THEN '05' WHEN SUBSTRING(A.CATEGORIA FROM 1 FOR 1) = '4' "
               "THEN "
               "'05' WHEN SUBSTRING(A.CATEGORIA FROM 1 FOR 1) = '5' THEN '01' WHEN SUBSTRING(A.CATEGORIA FROM 1 FOR 1) "
               "= "
               "'6' THEN '03' WHEN SUBSTRING(A.CATEGORIA FROM 1 FOR 1) = '7' THEN '04' END AS TIPO_OBRA, CASE WHEN "
               "SUBSTRING(A.TIPO FROM 1 FOR 2) = '01' THEN '04' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '02' THEN '11' "
               "WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '03' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '04' THEN "
               "'03' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '05' THEN '03' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '06' "
               "THEN '07' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '07' THEN '03' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = "
               "'08' THEN '01' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '09' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR "
               "2) "
               "= '10' THEN '03' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '11' THEN '03' WHEN SUBSTRING(A.TIPO FROM 1 FOR "
               "2) = '12' THEN '03' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '13' THEN '08' WHEN SUBSTRING(A.TIPO FROM 1 "
               "FOR 2) = '14' THEN '10' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '15' THEN '10' WHEN SUBSTRING(A.TIPO "
               "FROM "
               "1 FOR 2) = '16' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '17' THEN '99' WHEN SUBSTRING(A.TIPO "
               "FROM 1 FOR 2) = '18' THEN '08' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '19' THEN '03' WHEN "
               "SUBSTRING(A.TIPO FROM 1 FOR 2) = '20' THEN '09' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '21' THEN '03' "
               "WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '22' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '24' THEN "
               "'99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '25' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '26' "
               "THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '27' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = "
               "'28' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '29' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR "
               "2) "
               "= '30' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '31' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR "
               "2) = '32' THEN '99' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '33' THEN '02' WHEN SUBSTRING(A.TIPO FROM 1 "
               "FOR 2) = '34' THEN '03' WHEN SUBSTRING(A.TIPO FROM 1 FOR 2) = '35' THEN '06' WHEN SUBSTRING(A.TIPO "
               "FROM "
               "1 FOR 2) = '36' THEN '09' END NATUREZA, A.VALOR, A.PRAZO AS PRAZO, CASE WHEN A.REG_EXEC = '01' THEN "
               "NULL "
               "ELSE SUBSTRING(A.TIPO_EXEC FROM 1 FOR 2) END AS TIPO_EXEC, CASE WHEN A.REG_EXEC = '01' THEN NULL ELSE "
               "A.DOC_EXEC END AS DOC_EXEC, CASE WHEN SUBSTRING(A.REG_EXEC FROM 1 FOR 2) = '01' THEN '0' WHEN "
               "D.NUMOBRA "
               "IS NULL THEN '0' WHEN D.EMPRESA = A.EMPRESA THEN '1' WHEN D.EMPRESA <> A.EMPRESA THEN '2' END "
               "CONTRATO_OBRA, CASE WHEN SUBSTRING(A.REG_EXEC FROM 1 FOR 2) = '01' THEN '0' WHEN SUBSTRING(A.NUMLIC "
               "FROM "
               "1 FOR 1) <> '' THEN '1' ELSE '0' END OBRA_LICIT ") +
           std::string(kObraServFrom) + monthFilter(ctx, "A.DATA") + entityFilter(ctx, "A") + " ";
}

// The waiver and agreement links and the document names of one work.
// One parameter: the work's number.
std::string obraServWorkQuery(const Period& ctx) {
    // Opened once per ObraServ record by readWorkThenYear, with the work's number bound to the
    // single '?'. It repeats the main joins and the month and entity filters, so it sees the same
    // work. OBRA_DISP is '1' when the expense's modality is a waiver and the DESDIS entity matches
    // the work's, '2' when it differs, and '0' for own execution or no waiver. Document names join
    // a prefix, the number and the year as stored, so number 12 and year 2023 give 'OBRA122023'.
    // The unit columns are always NULL here.
    return std::string(
               "SELECT DISTINCT CASE WHEN SUBSTRING(A.REG_EXEC FROM 1 FOR 2) = '01' THEN '0' WHEN (C.MODALIDADE = "
               "'DISPENSA' OR (C.MODALIDADE = 'INEXIGIB ART. 25') OR (C.MODALIDADE = 'DISPENSA ART. 24')) AND "
               "A.EMPRESA "
               "= E.EMPRESA THEN '1' WHEN (C.MODALIDADE = 'DISPENSA' OR (C.MODALIDADE = 'INEXIGIB ART. 25') OR "
               "(C.MODALIDADE = 'DISPENSA ART. 24')) AND A.EMPRESA <> E.EMPRESA THEN '2' ELSE '0' END OBRA_DISP, CASE "
               "WHEN F.NUMOBRA IS NULL THEN '0' WHEN F.NUMOBRA IS NOT NULL AND F.EMPRESA = A.EMPRESA THEN '1' WHEN "
               "F.NUMOBRA IS NOT NULL AND F.EMPRESA <> A.EMPRESA THEN '2' END OBRA_CONV, CAST('0' AS VARCHAR(1)) AS "
               "REL_IMPACTO, CAST(NULL AS VARCHAR(50)) AS ARQ_IMPACTO, CAST('OBRA'||A.NUMERO||A.ANO AS VARCHAR(50)) AS "
               "ARQ_OBRA, CAST('OBRACRON'||A.NUMERO||A.ANO AS VARCHAR(50)) AS ARQ_CRONOGRAMA, "
               "CAST('OBRAORC'||A.NUMERO||A.ANO AS VARCHAR(50)) AS ARQ_ORCAMENTO, CAST('OBRAPLAN'||A.NUMERO||A.ANO AS "
               "VARCHAR(50)) AS ARQ_PLANILHA, CAST(NULL AS VARCHAR(04)) AS ANO_PROC_UNID, CAST(NULL AS VARCHAR(02)) AS "
               "MOD_UNID, CAST(NULL AS VARCHAR(16)) AS NUM_LIC_UNID, CAST(NULL AS VARCHAR(06)) AS UNID_GEST_LICIT, "
               "CAST(NULL AS VARCHAR(04)) AS PROC_DISP_UNID, CAST(NULL AS VARCHAR(02)) AS MOD_DISP_UNID, CAST(NULL AS "
               "VARCHAR(16)) AS PROC_DISP_UNID, CAST(NULL AS VARCHAR(06)) AS UNID_GEST_DISP ") +
           std::string(kObraServFrom) + monthFilter(ctx, "A.DATA") + "AND A.NUMERO = ? " + entityFilter(ctx, "A") + " ";
}

// COD_CIDADE is selected as '00001', but the layout's blank rule is what gets written for it.
std::string locObraQuery(const Period& ctx) {
    return "SELECT A.ANO AS ANO_OBRA, A.NUMERO AS NUM_OBRA, A.LOCALIZACAO AS LOCAL_OBRA, '00001' AS COD_CIDADE "
           "FROM CADOBRA A WHERE " +
           monthFilter(ctx, "A.DATA") + entityFilter(ctx, "A") + " ";
}

// Joins each professional to the works they supervise, filtered by the work's date. The entity
// test compares C.EMPRESA with the run's entity code. COD_QUALI takes characters 1-2 of QUALIFICA
// and CARGO_UNID takes characters 6 to 45.
std::string respObraQuery(const Period& ctx) {
    return "SELECT A.CREA, A.UF_CREA, SUBSTRING(A.QUALIFICA FROM 1 FOR 2) AS COD_QUALI, CAST(NULL AS VARCHAR(12)) "
           "AS VISTO_CREA, CAST('1' AS VARCHAR(1)) AS TIPO_PESSOA, A.CPF, SUBSTRING(A.QUALIFICA FROM 6 FOR 40) AS "
           "CARGO_UNID, CAST(NULL AS VARCHAR(20)) AS ESPECIFICA FROM CADFISCAL A INNER JOIN CADOBRAFISCAL B ON "
           "B.NUMFISCAL = A.CODIGO INNER JOIN CADOBRA C ON C.NUMERO = B.NUMOBRA WHERE " +
           monthFilter(ctx, "C.DATA") + "AND C.EMPRESA = '" + ctx.entityCode + "' ";
}

// Agreements dated in the month whose work has the same entity. The join's EMPRESA equality is
// what separates these rows from obraOCnvQuery's.
std::string obraConvQuery(const Period& ctx) {
    return "SELECT B.ANO AS ANO_OBRA, A.NUMOBRA AS NUMERO_OBRA, EXTRACT(YEAR FROM A.DATA) AS ANO_CONVENIO, "
           "A.NUMCONV AS NUMERO_CONVENIO FROM CADCONV A INNER JOIN CADOBRA B ON B.NUMERO = A.NUMOBRA       AND "
           "B.EMPRESA = A.EMPRESA WHERE " +
           monthFilter(ctx, "A.DATA") + entityFilter(ctx, "A") + " ";
}

// The same agreements, but with the work in a different entity. OUTRA_UNID is the CODAUDESP of the
// work's entity in TABEMPRESA, not of the agreement's.
std::string obraOCnvQuery(const Period& ctx) {
    return "SELECT B.ANO AS ANO_OBRA, A.NUMOBRA AS NUMERO_OBRA, EXTRACT(YEAR FROM A.DATA) AS ANO_CONVENIO, "
           "A.NUMCONV AS NUMERO_CONVENIO, C.CODAUDESP AS OUTRA_UNID FROM CADCONV A INNER JOIN CADOBRA B ON "
           "B.NUMERO = A.NUMOBRA       AND B.EMPRESA <> A.EMPRESA INNER JOIN TABEMPRESA C ON C.EMPRESA = "
           "B.EMPRESA WHERE " +
           monthFilter(ctx, "A.DATA") + entityFilter(ctx, "A") + " ";
}

// Contracts are filtered by their signing date DTASSI, with the work in the same entity as the
// contract.
std::string obraContQuery(const Period& ctx) {
    return "SELECT B.ANO AS ANO_OBRA, A.NUMOBRA AS NUMERO_OBRA, EXTRACT(YEAR FROM A.DTASSI) AS ANO_CONTRATO, "
           "A.CODIGO AS NUMERO_CONTRATO FROM CONTRATOS A INNER JOIN CADOBRA B ON B.NUMERO = A.NUMOBRA       AND "
           "B.EMPRESA = A.EMPRESA WHERE " +
           monthFilter(ctx, "A.DTASSI") + entityFilter(ctx, "A");
}

// The EMPRESA inequality and the TABEMPRESA lookup on the work's entity mirror obraOCnvQuery,
// keyed on signing date instead of agreement date.
std::string obraOCntQuery(const Period& ctx) {
    return "SELECT B.ANO AS ANO_OBRA, A.NUMOBRA AS NUMERO_OBRA, EXTRACT(YEAR FROM A.DTASSI) AS ANO_CONTRATO, "
           "A.CODIGO AS NUMERO_CONTRATO, C.CODAUDESP AS OUTRA_UNID FROM CONTRATOS A INNER JOIN CADOBRA B ON "
           "B.NUMERO = A.NUMOBRA       AND B.EMPRESA <> A.EMPRESA INNER JOIN TABEMPRESA C ON C.EMPRESA = "
           "B.EMPRESA WHERE " +
           monthFilter(ctx, "A.DTASSI") + entityFilter(ctx, "A");
}

// The work's waiver and agreement links and its document names: the first row of
// its own statement (CdsAux), read before the record's first field.
RecordSet& workLinks(const Row& r) { return r.exporter().dm().CdsAux; }

// Rule of the first ObraServ field. It reopens CdsAux with the work statement for this row's
// NUMERO_OBRA before checking the year, so fromWork, hasWaiver and the later rules read this
// work's links. Moving another field ahead of it would leave them reading whatever CdsAux last
// held.
std::string readWorkThenYear(Row& r) {
    r.open(workLinks(r), obraServWorkQuery(r.ctx()), {r.col("NUMERO_OBRA")});
    std::string year = r.col("ANO_OBRA");
    // check reports when its condition is true, so a blank year is reported after the work
    // statement has already been opened.
    r.check(isBlank(year), "ANO DA OBRA NÃO PODE FICAR EM BRANCO");
    return year;
}

// Reads the work statement's column that has the current field's name. These fields therefore work
// only while their names match the work query's aliases, such as OBRA_DISP or MOD_UNID.
std::string fromWork(Row& r) { return col(workLinks(r), r.field().name); }

// Regime '01': the entity executes the work itself.
bool ownExecution(const Row& r) { return r.col("REG_EXEC") == "01"; }
// TIPO_EXEC and DOC_EXEC are demanded only in this case; the main query already nulls them for
// regime '01'.
bool hasExecutor(const Row& r) { return !ownExecution(r); }
// Reads the main row's OBRA_LICIT, which the query always sets to '0' or '1'. ANO_LICIT, MOD_LIC
// and NUMLIC depend on it.
bool hasBidding(const Row& r) { return r.col("OBRA_LICIT") != "0"; }
// Reads the work statement, so it is only meaningful after readWorkThenYear has run. Both '1' and
// '2' count as a waiver.
bool hasWaiver(const Row& r) { return col(workLinks(r), "OBRA_DISP") != "0"; }

// Bidding and waiver fields are blanks for a work without them.
std::string ifBidding(Row& r, std::string v) { return hasBidding(r) ? v : std::string(); }
std::string ifWaiver(Row& r, std::string v) { return hasWaiver(r) ? v : std::string(); }
// NUMLIC has kind "", so this rule does the formatting itself. With a bidding, the number is
// formatted as kind "I" at the field's width of 16; without one, blank text of that width is
// written.
std::string biddingNumber(Row& r, std::string v) {
    return hasBidding(r) ? r.Ret(r.field().width, v, "I") : r.Ret(r.field().width, "", "T");
}

// Value rules that ignore the row. blank feeds COD_CIDADE, ESPECIFICA and the first
// PROC_DISP_UNID.
std::string blank(Row&) { return {}; }
std::string constant01(Row&) { return "01"; }
std::string constant1(Row&) { return "1"; }

// Adds the extension to the work statement's name, so 'OBRA122023' is written as 'OBRA122023.DOC'.
// This is the same name lastThenDocuments checks for.
std::string document(Row& r) { return fromWork(r) + ".DOC"; }
// The spreadsheet only when someone else executes the work.
std::string spreadsheet(Row& r) { return ownExecution(r) ? std::string() : document(r); }

// A waiver of another entity's appropriation names its process as zeros.
std::string otherEntityWaiver(Row& r) {
    // Only '2' counts. A '1' waiver of the work's own entity and no waiver both get blank text.
    // This field's kind is "", so the rule chooses the format.
    const bool other = col(workLinks(r), "OBRA_DISP") == "2";
    return r.Ret(r.field().width, "", other ? "I" : "T");
}

// The last field; then the court expects the work's documents in the chosen folder,
// the spreadsheet only when someone else executes the work.
std::string lastThenDocuments(Row& r) {
    std::string unit = fromWork(r);
    RecordSet& links = workLinks(r);
    // Being the last field, this runs once per record after all the others. A work spread over
    // several rows has its files checked on each of them.
    const std::string log = r.format().logName();
    for (const char* doc : {"ARQ_OBRA", "ARQ_CRONOGRAMA", "ARQ_ORCAMENTO"})
        documentFileCheck(r.exporter(), log, col(links, doc) + ".DOC", r.line());
    // Uses the same condition as spreadsheet, so the checked files match the names that were
    // written.
    if (!ownExecution(r)) documentFileCheck(r.exporter(), log, col(links, "ARQ_PLANILHA") + ".DOC", r.line());
    return unit;
}

// After the record type "2". Kind "" marks the fields formatted by their rule.
constexpr FieldSpec kObraServFields[] = {
    {"ANO_OBRA", 4, "T", made(readWorkThenYear)},
    {"NUMERO_OBRA", 4, "I", required("NÚMERO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"DESCRICAO_OBRA", 255, "T", required("DESCRIÇÃO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"REG_EXEC", 2, "T", required("REGIME DE EXECUÇÃO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"ANO_LICIT", 4, "T",
     requiredIf(hasBidding, "ANO DA LICITAÇÃO DA OBRA NÃO PODE FICAR EM BRANCO").thenApply(ifBidding)},
    {"MOD_LIC", 2, "T",
     requiredIf(hasBidding, "MODALIDADE DA LICITAÇÃO DA OBRA NÃO PODE FICAR EM BRANCO").thenApply(ifBidding)},
    {"NUMLIC", 16, "",
     requiredIf(hasBidding, "NÚMERO DA LICITAÇÃO DA OBRA NÃO PODE FICAR EM BRANCO").thenApply(biddingNumber)},
    {"ANO_PROC_DISP", 4, "T",
     requiredIf(hasWaiver, "ANO DO PROCESSO DE DISPENSA/INEXIG. DA OBRA NÃO PODE FICAR EM BRANCO").thenApply(ifWaiver)},
    {"MOD_DISP", 2, "T",
     requiredIf(hasWaiver, "MODALIDADE DA DISPENSA/INEXIG. DA OBRA NÃO PODE FICAR EM BRANCO").thenApply(ifWaiver)},
    {"NUM_PROC_DISP", 16, "T",
     requiredIf(hasWaiver, "NÚMERO DO PROCESSO DE DISPENSA/INEXIG. DA OBRA NÃO PODE FICAR EM BRANCO")
         .thenApply(ifWaiver)},
    {"TIPO_OBRA", 2, "I", required("TIPO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NATUREZA", 2, "I", required("NATUREZA DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"CONST_01", 2, "I", made(constant01)},
    {"VALOR", 15, "V2", required("VALOR NÃO PODE FICAR EM BRANCO")},
    {"PRAZO", 4, "I", required("PRAZO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"CONST_1", 1, "I", made(constant1)},
    {"TIPO_EXEC", 1, "T", requiredIf(hasExecutor, "TIPO DO EXECUTOR DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"DOC_EXEC", 14, "T", requiredIf(hasExecutor, "CPF/CNPJ DO EXECUTOR DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"CONTRATO_OBRA", 1, "T"},
    {"OBRA_LICIT", 1, "T"},
    {"OBRA_DISP", 1, "T", made(fromWork)},
    {"OBRA_CONV", 1, "T", made(fromWork)},
    {"REL_IMPACTO", 1, "T", made(fromWork)},
    {"ARQ_IMPACTO", 50, "T", made(fromWork)},
    {"ARQ_OBRA", 50, "T", made(document)},
    {"ARQ_CRONOGRAMA", 50, "T", made(document)},
    {"ARQ_ORCAMENTO", 50, "T", made(document)},
    {"ARQ_PLANILHA", 50, "T", made(spreadsheet)},
    {"ANO_PROC_UNID", 4, "T", made(fromWork)},
    {"MOD_UNID", 2, "T", made(fromWork)},
    {"NUM_LIC_UNID", 16, "T", made(fromWork)},
    {"UNID_GEST_LICIT", 6, "T", made(fromWork)},
    {"PROC_DISP_UNID", 4, "T", made(blank)},
    {"MOD_DISP_UNID", 2, "T", made(fromWork)},
    {"PROC_DISP_UNID", 16, "", made(otherEntityWaiver)},
    {"UNID_GEST_DISP", 6, "T", made(lastThenDocuments)},
};

constexpr FieldSpec kLocObraFields[] = {
    {"ANO_OBRA", 4, "T", required("ANO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUM_OBRA", 4, "T", required("NÚMERO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"LOCAL_OBRA", 255, "T", required("LOCAL DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"COD_CIDADE", 5, "T", made(blank)},
};

// VISTO_CREA, TIPO_PESSOA and CARGO_UNID have no rule and are written as queried. The query fixes
// VISTO_CREA to NULL and TIPO_PESSOA to '1'.
constexpr FieldSpec kRespObraFields[] = {
    {"CREA", 12, "T", required("CREA DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"UF_CREA", 2, "T", required("UF DO CREA DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"COD_QUALI", 2, "T", required("CÓDIGO DO RESPONSÁVEL DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"VISTO_CREA", 12, "T"},
    {"TIPO_PESSOA", 1, "T"},
    {"CPF", 14, "T", required("CPF DO RESPONSÁVEL DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"CARGO_UNID", 80, "T"},
    {"ESPECIFICA", 120, "T", made(blank)},
};

// The four files that tie a work to an agreement or a contract, each with its own
// wording.
constexpr FieldSpec kObraConvFields[] = {
    {"ANO_OBRA", 4, "T", required("ANO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_OBRA", 4, "I", required("NÚMERO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"ANO_CONVENIO", 4, "T", required("ANO DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_CONVENIO", 16, "I", required("NÚMERO DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO")},
};

// Adds OUTRA_UNID, which is 16 wide here against 30 in the contract file.
constexpr FieldSpec kObraOCnvFields[] = {
    {"ANO_OBRA", 4, "T", required("ANO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_OBRA", 4, "I", required("NÚMERO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"ANO_CONVENIO", 4, "T", required("ANO DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_CONVENIO", 16, "I", required("NÚMERO DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"OUTRA_UNID", 16, "T", required("CÓDIGO DA UNIDADE DO CONVÊNIO DA OBRA NÃO PODE FICAR EM BRANCO")},
};

constexpr FieldSpec kObraContFields[] = {
    {"ANO_OBRA", 4, "T", required("ANO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_OBRA", 4, "I", required("NUMERO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"ANO_CONTRATO", 4, "T", required("ANO DO CONTRATO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_CONTRATO", 16, "I", required("NÚMERO DO CONTRATO DA OBRA NÃO PODE FICAR EM BRANCO")},
};

constexpr FieldSpec kObraOCntFields[] = {
    {"ANO_OBRA", 4, "T", required("ANO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_OBRA", 4, "I", required("NÚMERO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"ANO_CONTRATO", 4, "T", required("ANO DO CONTRATO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_CONTRATO", 16, "I", required("NÚMERO DO CONTRATO DA OBRA NÃO PODE FICAR EM BRANCO")},
    {"OUTRA_UNID", 30, "T", required("UNIDADE GESTORA NÃO PODE FICAR EM BRANCO")},
};

}  // namespace

// Works registered in the month, once per distinct combination of their bidding,
// waiver, contract and agreement data.
const FileFormat kObraServ{"ObraServ", {kObraServFields}, obraServQuery, kMenuObras};
// Where each work of the month is.
const FileFormat kLocObra{"LocObra", {kLocObraFields}, locObraQuery, kMenuObras};
// One record per professional and work of the month.
const FileFormat kRespObra{"RespObra", {kRespObraFields}, respObraQuery, kMenuObras};
// Agreements of the month tied to a work of their own entity.
const FileFormat kObraConv{"ObraConv", {kObraConvFields}, obraConvQuery, kMenuObras};
// Agreements of the month tied to another entity's work, with its court code.
const FileFormat kObraOCnv{"ObraOConv", {kObraOCnvFields}, obraOCnvQuery, kMenuObras};
// Contracts signed in the month for a work of their own entity.
const FileFormat kObraCont{"ObraCont", {kObraContFields}, obraContQuery, kMenuObras};
// Contracts signed in the month for another entity's work, with its court code.
const FileFormat kObraOCnt{"ObraOCont", {kObraOCntFields}, obraOCntQuery, kMenuObras};

}  // namespace tcese
