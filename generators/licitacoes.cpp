/*
 * Builds the monthly bidding-process files from CADLIC. Each FileFormat pairs a query builder with
 * a field layout and the purchasing menu text. Every query except Licit's takes its modality from
 * the shared kModalidade CASE. Every query, Licit's included, keeps only processes opened in the
 * run's month through openedInMonth, which supplies the WHERE clause so each builder appends AND
 * conditions or ORDER BY after it. The field arrays name the query's columns with their width and
 * type. required and requiredIf attach the blank check and the message reported for a field.
 */
#include "generators/licitacoes.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Passed as the fourth FileFormat argument; all seven files here share this same menu text.
constexpr std::string_view kMenuLicitacao = "MÓDULO COMPRAS - LICITAÇÃO";

// The court's specific modality type, as every file but Licit names it.
constexpr std::string_view kModalidade =
    "CASE WHEN CADLIC.MODLIC = 'DIS1' OR (CADLIC.MODLIC = 'DIS8') THEN '08' WHEN CADLIC.MODLIC = 'LE10' THEN '07' "
    "WHEN CADLIC.MODLIC = 'INE9' THEN '09' WHEN CADLIC.MODLIC = 'PP01' OR (CADLIC.MODLIC = 'PE01') THEN '12' WHEN "
    "CADLIC.MODLIC = 'CCO2' OR (CADLIC.MODLIC = 'CCO5') THEN '16' WHEN CADLIC.MODLIC = 'TOM3' OR (CADLIC.MODLIC = "
    "'TOM6') THEN '17' WHEN CADLIC.MODLIC = 'CON4' OR (CADLIC.MODLIC = 'CON7') THEN '18' END AS MODALIDADE";

// Processes opened in the run's month and year.
std::string openedInMonth(const Period& ctx, std::string_view alias) {
    // The filter text ends with a blank: publLicQuery appends "AND" and the others append "ORDER
    // BY" with no leading space, and dotLicitQuery drops that final character.
    return "WHERE " + monthFilter(ctx, std::string(alias) + ".DATAE");
}

std::string licitQuery(const Period& ctx) {
    // Licit's MODALIDADE uses its own mapping, unlike kModalidade: CCO2 gives '01' here but '16'
    // in TIPO_ESP_MODAL. DIS1, DIS8, LE10 and INE9 get a NULL MODALIDADE, which the required check
    // then reports. An unlisted DISCR7 criterion falls back to '1'. DADO_PUBL becomes '1' only
    // when DTPUB is set, and that drives published(). The file names join a prefix and the number,
    // so process 15 gives LICIT15 and ATA_ABER15.
    return "SELECT A.ANO AS ANO_PROC, CASE WHEN A.MODLIC = 'PP01' OR (A.MODLIC = 'PE01') THEN '12' WHEN A.MODLIC = "
           "'CCO2' THEN '01' WHEN A.MODLIC = 'CCO5' THEN '02' WHEN A.MODLIC = 'TOM3' THEN '03' WHEN A.MODLIC = "
           "'TOM6' THEN '04' WHEN A.MODLIC = 'CON4' THEN '05' WHEN A.MODLIC = 'CON7' THEN '06' ELSE NULL END AS "
           "MODALIDADE, A.NUMERO AS PROC_LICIT, CASE WHEN A.MODLIC = 'DIS1' OR (A.MODLIC = 'DIS8') THEN '08' WHEN "
           "A.MODLIC = 'LE10' THEN '07' WHEN A.MODLIC = 'INE9' THEN '09' WHEN A.MODLIC = 'PP01' OR (A.MODLIC = "
           "'PE01') THEN '12' WHEN A.MODLIC = 'CCO2' OR (A.MODLIC = 'CCO5') THEN '16' WHEN A.MODLIC = 'TOM3' OR "
           "(A.MODLIC = 'TOM6') THEN '17' WHEN A.MODLIC = 'CON4' OR (A.MODLIC = 'CON7') THEN '18' END AS "
           "TIPO_ESP_MODAL, CAST('02' AS VARCHAR(2)) AS TIPO_ATO_LEGAL, C.PORTARIA AS NUMERO_ATO_LEGAL, C.DT_INI_PI "
           "AS DATA_INICIO, SUBSTRING(A.DISCR FROM 1 FOR 250) AS OBJETO, A.VALOR AS VALOR_PREVISTO, A.DTORD AS "
           "DATA_ORDENADOR, CASE WHEN A.DTPUB IS NOT NULL THEN '1' ELSE '0' END AS DADO_PUBL, A.DTHOM AS DATA_JULG, "
           "A.TIPOPUBL AS VEIC_PUBL, CAST('0' AS VARCHAR(1)) AS DADO_PARECER, CAST(NULL AS VARCHAR(10)) AS "
           "NUM_PARECER, CAST(NULL AS VARCHAR(8)) AS DATA_PARECER, CAST(NULL AS VARCHAR(50)) AS RESP_PARECER, "
           "A.DATAE AS DATA_ABERTURA, A.DTADJ AS DATA_JULGAMENTO, CASE WHEN A.DISCR7 = 'Menor Preco Unitario' THEN "
           "'1' WHEN A.DISCR7 = 'Menor Preco Global' THEN '1' WHEN A.DISCR7 = 'Melhor Tecnica' THEN '2' WHEN "
           "A.DISCR7 = 'Tecnica e Preco' THEN '3' ELSE '1' END AS CRITERIO, A.DTHOM AS DATA_HOMOL, "
           "CAST('LICIT'||A.NUMERO AS VARCHAR(50)) AS ARQ_EDITAL, CAST('ATA_ABER'||A.NUMERO AS VARCHAR(50)) AS "
           "ARQ_ATAABER_JULG, CAST(NULL AS VARCHAR(50)) AS ARQ_PARECER, CAST(NULL AS VARCHAR(50)) AS ARQ_RECUR, "
           "CAST('0' AS VARCHAR(01)) AS LICIT_CONV, CAST('0' AS VARCHAR(01)) AS RECUR FROM CADLIC A INNER JOIN "
           "LICITCOMISS B ON B.NUMLIC = A.NUMLIC INNER JOIN COMISSAO C ON C.CODCOMISS = B.CODCOMISS " +
           openedInMonth(ctx, "A");
}

std::string publLicQuery(const Period& ctx) {
    // The DTPUB condition sits in the query, so unpublished processes yield no record at all.
    return "SELECT CADLIC.ANO AS ANO_PROC, " + std::string(kModalidade) +
           ", CADLIC.NUMERO, CADLIC.DTPUB, CADLIC.NROPUBL, CADLIC.TIPOPUBL FROM CADLIC " +
           openedInMonth(ctx, "CADLIC") + "AND CADLIC.DTPUB IS NOT NULL ";
}

std::string itemLicQuery(const Period& ctx) {
    // DISTINCT drops rows duplicated by the CADEST join. The ORDER BY keeps each process's items
    // together, in ascending item order.
    return "SELECT DISTINCT CADLIC.ANO AS ANO_PROC, " + std::string(kModalidade) +
           ", CADLIC.NUMERO, CADPRO.ITEM, CADEST.DISC1, CADEST.UNID1, CADPRO.QUAN1 FROM CADPRO INNER JOIN CADEST ON "
           "CADEST.CADPRO = CADPRO.CADPRO INNER JOIN CADLIC ON CADLIC.NUMLIC = CADPRO.NUMLIC " +
           openedInMonth(ctx, "CADLIC") + "ORDER BY CADLIC.NUMLIC,CADPRO.ITEM";
}

std::string conviLicQuery(const Period& ctx) {
    // TIPO_FORNEC maps CODTIP '01' to '2' and '02' to '1'; any other supplier type gives NULL.
    // TIPO_NUM_DOC and DATA_REC are NULL casts, so those fields are always empty.
    return "SELECT DISTINCT CADLIC.ANO AS ANO_PROC, " + std::string(kModalidade) +
           ", CADLIC.NUMERO, CASE WHEN DESFOR.CODTIP = '01' THEN '2' WHEN DESFOR.CODTIP = '02' THEN '1' ELSE NULL "
           "END AS TIPO_FORNEC, DESFOR.INSMF AS DOC, CAST(NULL AS VARCHAR(20)) AS TIPO_NUM_DOC, CAST(NULL AS "
           "VARCHAR(8)) AS DATA_REC FROM PROLIC INNER JOIN CADLIC ON CADLIC.NUMLIC = PROLIC.NUMLIC INNER JOIN DESFOR "
           "ON DESFOR.CODIF = PROLIC.CODIF LEFT JOIN DOCUMENTOS_RTF ON DOCUMENTOS_RTF.NUMLIC = PROLIC.NUMLIC         "
           "                AND DOCUMENTOS_RTF.NUMERO = PROLIC.CODIF                         AND "
           "DOCUMENTOS_RTF.TIPO IN ('6','7') " +
           openedInMonth(ctx, "CADLIC") + "ORDER BY CADLIC.NUMLIC";
}

std::string partLicQuery(const Period& ctx) {
    // DISTINCT leaves one row per process and supplier even when PROLIC links that supplier to a
    // process several times. The supplier-type mapping is the same as ConviLic's.
    return "SELECT DISTINCT CADLIC.ANO AS ANO_PROC, " + std::string(kModalidade) +
           ", CADLIC.NUMERO, CASE WHEN DESFOR.CODTIP = '01' THEN '2' WHEN DESFOR.CODTIP = '02' THEN '1' ELSE NULL "
           "END AS TIPO_FORNEC, DESFOR.INSMF AS DOC FROM PROLIC INNER JOIN CADLIC ON CADLIC.NUMLIC = PROLIC.NUMLIC "
           "INNER JOIN DESFOR ON DESFOR.CODIF = PROLIC.CODIF " +
           openedInMonth(ctx, "CADLIC") + "ORDER BY CADLIC.NUMLIC";
}

std::string itemPartQuery(const Period& ctx) {
    // COALESCE turns a missing unit price, total or quantity into 0, so these numeric fields are
    // never blank. RESULT is 'V' only when SUBEM is '1' and 'P' otherwise. Rows come ordered by
    // process, then supplier, then item.
    return "SELECT DISTINCT CADLIC.ANO AS ANO_PROC, " + std::string(kModalidade) +
           ", CADLIC.NUMERO, CASE WHEN DESFOR.CODTIP = '01' THEN '2' WHEN DESFOR.CODTIP = '02' THEN '1' ELSE NULL "
           "END AS TIPO_FORNEC, DESFOR.INSMF AS DOC, CADPRO.ITEM, COALESCE(CADPRO.VAUN1,0) AS VALOR_UNIT, CASE WHEN "
           "CADPRO.SUBEM = '1' THEN 'V' ELSE 'P' END AS RESULT, COALESCE(CADPRO.VATO1,0) AS VALOR_TOT, "
           "COALESCE(CADPRO.QUAN1,0) AS QUANTIDADE, CAST(NULL AS VARCHAR(15)) AS VALORACAO_FINAL FROM CADPRO INNER "
           "JOIN CADLIC ON CADLIC.NUMLIC = CADPRO.NUMLIC INNER JOIN CADEST ON CADPRO.CADPRO=CADEST.CADPRO INNER JOIN "
           "DESFOR ON DESFOR.CODIF=CADPRO.CODIF " +
           openedInMonth(ctx, "CADLIC") + "ORDER BY CADPRO.NUMLIC, DESFOR.CODIF, CADPRO.ITEM";
}

std::string dotLicitQuery(const Period& ctx) {
    // The LEFT JOINs keep a process that has no DESPES row. Its PROJATIV, ELEMENTO and FONCODIGO
    // then come back NULL. A process with several commitments on distinct appropriations gives one
    // row per appropriation.
    std::string sql = "SELECT DISTINCT CADLIC.ANO AS ANO_PROC, " + std::string(kModalidade) +
                      ", CADLIC.NUMERO, DESDIS.PROJATIV, DESDIS.BALCO_TCE AS ELEMENTO, DESDIS.FONCODIGO, CAST('00' "
                      "AS VARCHAR(2)) AS MICROREGIAO FROM CADLIC LEFT JOIN DESPES ON DESPES.NUMLIC = CADLIC.NUMLIC "
                      "LEFT JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA " +
                      openedInMonth(ctx, "CADLIC");
    // This assumes openedInMonth's text ends in a single blank. If monthFilter stopped adding it,
    // this call would cut the last character of the filter instead.
    sql.pop_back();  // this statement ends at the year, without a blank
    return sql;
}

// The publication fields are due only when the process was published.
bool published(const Row& r) { return r.col("DADO_PUBL") == "1"; }

// After the record type "2".
constexpr FieldSpec kLicitFields[] = {
    {"ANO_PROC", 4, "T", required("ANO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"MODALIDADE", 2, "T", required("MODALIDADE DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"PROC_LICIT", 16, "I", required("NÚMERO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_ESP_MODAL", 2, "T", required("TIPO ESPECIFICO DA MODALIDADE DE LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_ATO_LEGAL", 2, "T",
     required("TIPO DO ATO LEGAL QUE CRIOU A COMISSÃO RESPONSAVEL PELA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"NUMERO_ATO_LEGAL", 10, "T",
     required("NÚMERO DO ATO LEGAL QUE CRIOU A COMISSÃO RESPONSAVEL PELA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DATA_INICIO", 8, "D", required("DATA INICIO DA COMISSÃO RESPONSAVEL NÃO PODE FICAR EM BRANCO")},
    {"OBJETO", 250, "T", required("DESCRIÇÃO DO OBJETO DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    // A NULL estimated value is logged, then stops the file: an amount cannot be blank.
    {"VALOR_PREVISTO", 15, "V2", required("VALOR PREVISTO DA LICICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DATA_ORDENADOR", 8, "D",
     required("DATA DE AUTORIZAÇÃO PELO ORDENADOR PARA ABERTURA DO PROCESSO NÃO PODE FICAR EM BRANCO")},
    {"DADO_PUBL", 1, "I"},
    {"DATA_JULG", 8, "D", requiredIf(published, "DATA DE PUBLICAÇÃO DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"VEIC_PUBL", 120, "T", requiredIf(published, "VEÍCULO DE PUBLICAÇÃO DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DADO_PARECER", 1, "I"},
    {"NUM_PARECER", 10, "I"},
    {"DATA_PARECER", 8, "D"},
    {"RESP_PARECER", 50, "T"},
    {"DATA_ABERTURA", 8, "D", required("DATA DE ABERTURA DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"DATA_JULGAMENTO", 8, "D", required("DATA DE JULGAMENTO DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"CRITERIO", 1, "T"},
    {"DATA_HOMOL", 8, "D", required("DATA DE HOMOLOGAÇAO DA LICITAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"ARQ_EDITAL", 50, "T", through(supportingDocument)},
    {"ARQ_ATAABER_JULG", 50, "T", through(supportingDocument)},
    {"ARQ_PARECER", 50, "T"},
    {"ARQ_RECUR", 50, "T"},
    {"LICIT_CONV", 1, "T"},
    {"RECUR", 1, "T"},
};

// The column names are the query's own, unaliased CADLIC columns. Every field is required, and the
// query already drops rows without DTPUB.
constexpr FieldSpec kPublLicFields[] = {
    {"ANO_PROC", 4, "T", required("ANO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"MODALIDADE", 2, "T", required("MODALIDADE DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"NUMERO", 16, "I", required("NÚMERO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"DTPUB", 8, "D", required("DATA DE PUBLICAÇÃO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"NROPUBL", 4, "I", required("NÚMERO DA PUBLICAÇÃO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
    {"TIPOPUBL", 120, "T", required("TIPO DE PUBLICAÇÃO DO PROCESSO LICITATÓRIO NÃO PODE FICAR EM BRANCO")},
};

// The files without checks: every column as the database holds it.
constexpr FieldSpec kItemLicFields[] = {
    {"ANO_PROC", 4, "T"}, {"MODALIDADE", 2, "T"}, {"NUMERO", 16, "I"}, {"ITEM", 4, "I"},
    {"DISC1", 250, "T"},  {"UNID1", 3, "T"},      {"QUAN1", 10, "DP"},
};

// DATA_REC is typed "T", not "D", so its empty value is written as text.
constexpr FieldSpec kConviLicFields[] = {
    {"ANO_PROC", 4, "T"}, {"MODALIDADE", 2, "T"},    {"NUMERO", 16, "I"},  {"TIPO_FORNEC", 1, "T"},
    {"DOC", 14, "I"},     {"TIPO_NUM_DOC", 20, "T"}, {"DATA_REC", 8, "T"},
};

// The same first five columns as ConviLic, without the document and receipt fields.
constexpr FieldSpec kPartLicFields[] = {
    {"ANO_PROC", 4, "T"}, {"MODALIDADE", 2, "T"}, {"NUMERO", 16, "I"}, {"TIPO_FORNEC", 1, "T"}, {"DOC", 14, "I"},
};

// clang-format off
constexpr FieldSpec kItemPartFields[] = {
    {"ANO_PROC", 4, "T"},     {"MODALIDADE", 2, "T"},  {"NUMERO", 16, "I"},    {"TIPO_FORNEC", 1, "T"},
    {"DOC", 14, "I"},         {"ITEM", 4, "I"},        {"VALOR_UNIT", 15, "V3"}, {"RESULT", 1, "T"},
    {"VALOR_TOT", 15, "V2"},  {"QUANTIDADE", 10, "DP"}, {"VALORACAO_FINAL", 15, "T"},
};
// clang-format on

// clang-format off
constexpr FieldSpec kDotLicitFields[] = {
    {"ANO_PROC", 4, "T"}, {"MODALIDADE", 2, "T"}, {"NUMERO", 16, "I"},    {"PROJATIV", 4, "T"},
    {"ELEMENTO", 8, "T"}, {"FONCODIGO", 3, "T"},  {"MICROREGIAO", 2, "T"},
};
// clang-format on

}  // namespace

// One record per process and linked commission; a process without one is left out.
const FileFormat kLicit{"Licit", {kLicitFields}, licitQuery, kMenuLicitacao};
// Only the processes with a publication date.
const FileFormat kPublLic{"PublLic", {kPublLicFields}, publLicQuery, kMenuLicitacao};
// The items put to bid, in process and item order.
const FileFormat kItemLic{"ItemLic", {kItemLicFields}, itemLicQuery, kMenuLicitacao};
// The suppliers invited to each process.
const FileFormat kConviLic{"ConviLic", {kConviLicFields}, conviLicQuery, kMenuLicitacao};
// The suppliers taking part in each process.
const FileFormat kPartLic{"PartLic", {kPartLicFields}, partLicQuery, kMenuLicitacao};
// Each participant's price per item.
const FileFormat kItemPart{"ItemPart", {kItemPartFields}, itemPartQuery, kMenuLicitacao};
// A process without commitments still gives one record, its appropriation blank.
const FileFormat kDotLicit{"DotLicit", {kDotLicitFields}, dotLicitQuery, kMenuLicitacao};

}  // namespace tcese
