/*
 * Builds the three agreement files. Each FileFormat pairs a query built from the run's Period with
 * a field table that gives each column's width and kind; the field names are the query's column
 * aliases. Each query keeps the rows whose date column passes monthFilter and whose EMPRESA equals
 * ctx.entityCode, which is spliced in as a quoted literal. Most values are shaped in SQL through
 * CASE flags, NULL casts and built file names. The tables then add checks (required), values
 * computed from the row (made) and changes to the value read (through). All three formats carry
 * kMenuConvenios.
 */
#include "generators/convenios.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/ret.h"
#include "engine/values.h"

namespace tcese {

namespace {

// The same text is handed to kConvenio, kAditConv and kPartConv, so editing it changes all three.
constexpr std::string_view kMenuConvenios = "MÓDULO CONTAS - MENU CADASTROS AUXILIARES < 8-CONVÊNIOS";

// Agreements dated in the month. The LEFT JOIN keeps an agreement that has no DESCON row and
// leaves its BANCO and AGENCIA NULL. DTPUB serves as both publication date and start date, and it
// sets DADO_PUBL to '1' when present. CONVENIO_OBRA is '1' when NUMOBRA is set. File names are
// built from the number: NUMCONV 15 gives 'CONV15' and 'PLAPCONV15', which the field table then
// passes through supportingDocument. The NULL casts give the unfilled columns a type.
std::string convenioQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DATA) AS ANO_CONVENIO, A.NUMCONV AS CONVENIO, A.ESPECIF AS DESCRICAO, "
           "A.VALOR AS VALOR_CONVENIO,A.DATA AS DATA_CELEBRA, A.DTPUB AS DATA_PUBL, CAST('NAO CONSTA' AS "
           "VARCHAR(120)) AS NOME_VEIC_PUBL, A.DTPUB AS DATA_INICIO, A.DTVENC AS DATA_FIM, CAST(NULL AS "
           "VARCHAR(10)) AS NUMERO_PARECER, CAST(NULL AS VARCHAR(8))AS DATA_PARECER, CAST(NULL AS VARCHAR(50)) AS "
           "RESP_PARECER, B.BANCO, B.AGENCIA, A.CONTA, CAST(NULL AS VARCHAR(2)) AS DIGITO, CAST('CONV'||NUMCONV "
           "AS VARCHAR(50)) AS NOME_ARQ_CONV, A.TIPO AS TIPO_CONVENIO, CAST('PLAPCONV'||NUMCONV AS VARCHAR(50)) "
           "AS NOME_ARQ_PL_APLIC, CAST(NULL AS VARCHAR(50)) AS NOME_ARQ_PARECER, CASE WHEN A.DTPUB IS NULL THEN "
           "'0' ELSE '1' END AS DADO_PUBL, CAST('0' AS VARCHAR(1)) AS DADO_PARECER, CASE WHEN A.NUMOBRA IS NULL "
           "THEN '0' ELSE '1' END AS CONVENIO_OBRA FROM CADCONV A LEFT JOIN DESCON B ON B.CONTA = A.CONTA WHERE " +
           monthFilter(ctx, "A.DATA") + "AND A.EMPRESA = '" + ctx.entityCode + "'";
}

// Amendments whose DTLAN falls in the month, so an amendment to an agreement of an earlier month
// is included. The INNER JOIN drops an amendment whose CONVENIO has no CADCONV row, and the entity
// test is made on the agreement. DTLAN also serves as celebration, publication and start date. The
// file names use the internal key A.CONVENIO, not NUMCONV: CONVENIO 7 with TERMO 2 gives
// 'ADCONV7-2' and 'ADCONVPLAPLIC7-2'.
std::string aditConvQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM B.DATA) AS ANO_CONVENIO, B.NUMCONV AS CONVENIO, A.TERMO AS ADITIVO, "
           "CAST('1' AS VARCHAR(1)) AS TIPO, CAST('3' AS VARCHAR(2)) AS TIPO_AJUSTE, A.DESCRICAO AS OBJETIVO, "
           "A.VALOR AS VALOR, A.DTLAN AS DATA_CELEBRA, A.DTLAN AS DATA_PUBL, CAST(NULL AS VARCHAR(120)) AS "
           "VEIC_PUBL, A.DTLAN AS DATA_INICIO, A.DATAENCERRAMENTO AS DATA_FIM, CAST(NULL AS VARCHAR(10)) AS "
           "NUMERO_PARECER, CAST(NULL AS VARCHAR(8)) AS DATA_PARECER, CAST(NULL AS VARCHAR(50)) AS RESP_PARECER, "
           "CAST('ADCONV'||A.CONVENIO||'-'||A.TERMO AS VARCHAR(50)) AS NOME_ARQ_ADITIVO, CAST(NULL AS "
           "VARCHAR(50)) AS NOME_ARQ_PARECER, CAST('ADCONVPLAPLIC'||A.CONVENIO||'-'||A.TERMO AS VARCHAR(50)) AS "
           "NOME_PLANO_APLIC, A.DESCRICAO AS ESPECIFICACAO, CAST('1' AS VARCHAR(1)) AS DADO_PUBL, CAST('0' AS "
           "VARCHAR(1)) AS DADO_PARECER FROM CADCONVADITAMENTO A INNER JOIN CADCONV B ON B.CONVENIO = "
           "A.CONVENIO WHERE " +
           monthFilter(ctx, "A.DTLAN") + "AND B.EMPRESA = '" + ctx.entityCode + "' ";
}

// One row per agreement of the month whose CODIF is found in DESFOR. CODTIP '01' maps to '2', and
// every other code, '02' included, maps to '1'. The participant's value is the agreement's whole
// VALOR.
std::string partConvQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DATA) AS ANO_CONVENIO, A.NUMCONV AS CONVENIO, CASE WHEN B.CODTIP = '01' "
           "THEN '2' WHEN B.CODTIP = '02' THEN '1' ELSE '1' END AS TIPO_PESSOA, B.INSMF AS CPF_CNPJ, A.VALOR "
           "FROM CADCONV A INNER JOIN DESFOR B ON B.CODIF = A.CODIF WHERE " +
           monthFilter(ctx, "A.DATA") + "AND A.EMPRESA = '" + ctx.entityCode + "'";
}

// The check digit comes from the account as stored, not from the query.
std::string accountDigit(Row& r) { return retorna_digito(r.col("CONTA")); }

// The query's VEIC_PUBL is NULL; this rule writes 'NÃO CONSTA' with the accent for every
// amendment, while Convenio's query writes 'NAO CONSTA' without it.
std::string notStated(Row&) { return "NÃO CONSTA"; }

// The query's ESPECIFICACAO column is not read: the field is always blank.
std::string blank(Row&) { return {}; }

// After the record type "2".
constexpr FieldSpec kConvenioFields[] = {
    {"ANO_CONVENIO", 4, "T", required("ANO DO CONVENIO NÃO PODE FICAR EM BRANCO")},
    {"CONVENIO", 16, "I", required("NUMERO DO CONVENIO NÃO PODE FICAR EM BRANCO")},
    {"DESCRICAO", 250, "T", required("DESCRIÇÃO DO CONVENIO NÃO PODE FICAR EM BRANCO")},
    {"VALOR_CONVENIO", 15, "V2"},
    {"DATA_CELEBRA", 8, "D", required("DATA DE CELEBRAÇÃO DO DO CONVENIO NÃO PODE FICAR EM BRANCO")},
    {"DATA_PUBL", 8, "D"},
    {"NOME_VEIC_PUBL", 120, "T"},
    {"DATA_INICIO", 8, "D"},
    {"DATA_FIM", 8, "D"},
    {"NUMERO_PARECER", 10, "I"},
    {"DATA_PARECER", 8, "D"},
    {"RESP_PARECER", 50, "T"},
    {"BANCO", 4, "T"},
    {"AGENCIA", 6, "I"},
    {"CONTA", 10, "I"},
    {"DIGITO", 2, "T", made(accountDigit)},
    {"NOME_ARQ_CONV", 50, "T", through(supportingDocument)},
    {"TIPO_CONVENIO", 2, "T"},
    {"NOME_ARQ_PL_APLIC", 50, "T", through(supportingDocument)},
    {"NOME_ARQ_PARECER", 50, "T"},
    {"DADO_PUBL", 1, "I"},
    {"DADO_PARECER", 1, "I"},
    {"CONVENIO_OBRA", 1, "I"},
};

// TIPO arrives as the constant '1', so its required check holds as long as the query keeps that
// constant. NUMERO_PARECER is kind "T" here but "I" in kConvenioFields.
constexpr FieldSpec kAditConvFields[] = {
    {"ANO_CONVENIO", 4, "T", required("ANO DO CONVENIO NÃO PODE FICAR EM BRANCO")},
    {"CONVENIO", 16, "I", required("NUMERO DO CONVENIO NÃO PODE FICAR EM BRANCO")},
    {"ADITIVO", 16, "I", required("NUMERO DO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"TIPO", 1, "T", required("TIPO DO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_AJUSTE", 2, "T"},
    {"OBJETIVO", 250, "T", required("OBJETIVO DO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"VALOR", 15, "V2", required("VALOR DO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"DATA_CELEBRA", 8, "D", required("DATA DE CELEBRAÇÃO DO ADITIVO NÃO PODE FICAR EM BRANCO")},
    {"DATA_PUBL", 8, "D"},
    {"VEIC_PUBL", 120, "T", made(notStated)},
    {"DATA_INICIO", 8, "D"},
    {"DATA_FIM", 8, "D"},
    {"NUMERO_PARECER", 10, "T"},
    {"DATA_PARECER", 8, "D"},
    {"RESP_PARECER", 50, "T"},
    {"NOME_ARQ_ADITIVO", 50, "T", through(supportingDocument)},
    {"NOME_ARQ_PARECER", 50, "T"},
    {"NOME_PLANO_APLIC", 50, "T", through(supportingDocument)},
    {"ESPECIFICACAO", 120, "T", made(blank)},
    {"DADO_PUBL", 1, "I"},
    {"DADO_PARECER", 1, "I"},
};

// clang-format off
constexpr FieldSpec kPartConvFields[] = {
    {"ANO_CONVENIO", 4, "T"},
    {"CONVENIO", 16, "I"},
    {"TIPO_PESSOA", 1, "T"},
    {"CPF_CNPJ", 14, "I", required("CNPJ OU CPF DO PARTICIPANTE NÃO PODE FICAR EM BRANCO")},
    {"VALOR", 15, "V2"},
};
// clang-format on

}  // namespace

// Agreements celebrated in the month, once per DESCON row of their account.
const FileFormat kConvenio{"Convenio", {kConvenioFields}, convenioQuery, kMenuConvenios};
// Amendments registered in the month on the entity's agreements.
const FileFormat kAditConv{"AditConv", {kAditConvFields}, aditConvQuery, kMenuConvenios};
// The other party of each agreement celebrated in the month; an agreement whose
// party is not in DESFOR is left out by the join.
const FileFormat kPartConv{"PartConv", {kPartConvFields}, partConvQuery, kMenuConvenios};

}  // namespace tcese
