#include "generators/dispensas.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// The run's entity, after the month filter of the queries on the register.
std::string ofEntity(const Period& ctx, std::string_view alias) {
    return "AND " + std::string(alias) + ".EMPRESA = '" + ctx.entityCode + "'";
}

std::string dispInexQuery(const Period& ctx) {
    return "SELECT DISTINCT '20'||SUBSTRING(A.NUMDISP FROM 6 FOR 2) AS ANODISP, SUBSTRING(A.MODALIDADE FROM 1 FOR "
           "2) AS MODALIDADE, '000000000000'||SUBSTRING(A.NUMDISP FROM 1 FOR 4) AS NUMDISP, SUBSTRING(A.TIPO_FUNDAM "
           "FROM 1 FOR 2) AS TIPO, A.NUM_FUNDAM AS ATO_COMISSAO, A.dt_inicio,A.objeto, SUBSTRING(A.BALSE_LEGAL FROM "
           "1 FOR 2) AS BASE_LEGAL , A.VALOR,A.dt_retif AS DT_RATIF_ORD, CASE WHEN A.dt_publ IS NOT NULL THEN '1' "
           "ELSE '0' END AS DADO_PUBLIC, A.dt_publ,A.veic_publ,'0' AS DADO_PARECER, CAST(NULL AS VARCHAR(10)) AS "
           "NUM_PARECER, CAST(NULL AS DATE) AS DATA_PARECER, CAST(NULL AS VARCHAR(50)) AS RESP_PARECER, "
           "'DISPINEXPAR'||SUBSTRING(A.NUMDISP FROM 1 FOR 4)||'-'||    '20'||SUBSTRING(A.NUMDISP FROM 6 FOR "
           "4)||'.DOC' AS ARQ_PARECER, CASE WHEN SUBSTRING(A.MODALIDADE FROM 1 FOR 2) = '08' AND "
           "SUBSTRING(A.BALSE_LEGAL FROM 1 FOR 2) = '04' THEN 'DISPINEX'||                                       "
           "      SUBSTRING(A.NUMDISP FROM 1 FOR 4)||'-'||                                             "
           "'20'||SUBSTRING(A.NUMDISP FROM 6 FOR 4)||'.DOC' ELSE NULL END AS ARQ_DISP, CASE WHEN A.NUMCONV IS NULL "
           "THEN '0' WHEN A.NUMCONV IS NOT NULL AND A.EMPRESA = B.EMPRESA THEN '1' WHEN A.NUMCONV IS NOT NULL AND "
           "A.EMPRESA <> B.EMPRESA THEN '2' ELSE '0' END AS CONVENIO FROM DISPINEX A LEFT JOIN CADCONV B ON "
           "B.CONVENIO = A.NUMCONV WHERE " +
           monthFilter(ctx, "A.DT_INICIO") + ofEntity(ctx, "A");
}

// Process, supplier and person type of PartDisp, ItemDisp and CertDisp.
constexpr std::string_view kSupplierKey =
    "SELECT DISTINCT '20'||SUBSTRING(B.numdisp FROM 6 FOR 2) AS ANODISP, SUBSTRING(B.modalidade FROM 1 FOR 2) AS "
    "MODALIDADE, SUBSTRING(B.numdisp FROM 1 FOR 4) AS NUMDISP, CASE WHEN C.CODTIP = '01' THEN '2' WHEN C.codtip = "
    "'02' THEN '1' ELSE '3' END AS TIPO_PESSOA, C.insmf";

std::string partDispQuery(const Period& ctx) {
    return std::string(kSupplierKey) +
           " FROM PARTDISP A INNER JOIN DISPINEX B ON B.CODIGO = A.CODIGO INNER JOIN DESFOR C ON C.CODIF = A.CODIF "
           "WHERE " +
           monthFilter(ctx, "B.DT_INICIO") + ofEntity(ctx, "B");
}

// The items' joins and selection; ItemDisp's diagnosis of a zero quantity reuses them.
std::string itemsOfMonth(const Period& ctx) {
    return " FROM PARTDISP A INNER JOIN DISPINEX B ON B.CODIGO = A.CODIGO INNER JOIN DESFOR C ON C.CODIF = A.CODIF "
           "INNER JOIN CADEST D ON D.CADPRO = A.CADPRO WHERE " +
           monthFilter(ctx, "B.DT_INICIO") + ofEntity(ctx, "B");
}

std::string itemDispQuery(const Period& ctx) {
    return std::string(kSupplierKey) +
           ", A.ITEM,D.disc1 AS DESCR,D.unid1 AS UNID,A.quant, A.valor_total, A.valor_total/A.quant AS VALOR_UNIT" +
           itemsOfMonth(ctx);
}

// Spelled in lower case, unlike the others.
std::string certDispQuery(const Period& ctx) {
    return "SELECT DISTINCT '20'||SUBSTRING(B.numdisp FROM 6 for 2) as ANODISP, SUBSTRING(B.modalidade FROM 1 for 2) "
           "as MODALIDADE, SUBSTRING(B.numdisp FROM 1 for 4) as NUMDISP, case WHEN C.CODTIP = '01' then '2' WHEN "
           "C.codtip = '02' then '1' else '3' end as TIPO_PESSOA, C.insmf, SUBSTRING(A.TIPO FROM 1 for 2) as TIPO, "
           "A.NCERT, A.dt_cert, A.dt_vali, A.especif FROM CERTDISP A INNER JOIN DISPINEX B on B.CODIGO = A.CODIGO "
           "INNER JOIN DESFOR C on C.CODIF = A.CODIF WHERE EXTRACT(MONTH FROM B.DT_INICIO) = '" +
           ctx.monthCode + "' and EXTRACT(YEAR FROM B.DT_INICIO) = '" + ctx.fiscalYear + "' and B.EMPRESA = '" +
           ctx.entityCode + "'";
}

// Agreement year and number with the process key.
constexpr std::string_view kAgreementKey =
    "SELECT DISTINCT EXTRACT(YEAR FROM C.DATA) AS ANOCONV, C.NUMCONV,'20'||SUBSTRING(B.numdisp FROM 6 FOR 2) AS "
    "ANODISP, SUBSTRING(B.modalidade FROM 1 FOR 2) AS MODALIDADE, SUBSTRING(B.numdisp FROM 1 FOR 4) AS NUMDISP";

std::string cnvDispQuery(const Period& ctx) {
    return std::string(kAgreementKey) +
           " FROM DISPINEX B INNER JOIN CADCONV C ON C.CONVENIO = B.NUMCONV AND B.EMPRESA = C.EMPRESA WHERE " +
           monthFilter(ctx, "B.DT_INICIO") + ofEntity(ctx, "B");
}

std::string cnvODispQuery(const Period& ctx) {
    return std::string(kAgreementKey) +
           ", D.CODAUDESP FROM DISPINEX B INNER JOIN CADCONV C ON C.CONVENIO = B.NUMCONV INNER JOIN TABEMPRESA D ON "
           "D.EMPRESA = C.EMPRESA AND B.EMPRESA <> C.EMPRESA WHERE " +
           monthFilter(ctx, "B.DT_INICIO") + ofEntity(ctx, "B");
}

std::string cancDispQuery(const Period& ctx) {
    return "SELECT DISTINCT SUBSTRING(B.numdisp FROM 6 FOR 2) AS ANODISP, SUBSTRING(B.modalidade FROM 1 FOR 2) AS "
           "MODALIDADE, SUBSTRING(B.numdisp FROM 1 FOR 4) AS NUMDISP, B.dt_publ_canc AS DATA, B.dt_publ_canc, "
           "B.mot_canc,b.veic_publ, '1' AS DADO FROM DISPINEX B WHERE " +
           monthFilter(ctx, "B.dt_publ_canc") + ofEntity(ctx, "B") + " " + "AND B.cancelado = 'S'";
}

// The month's column and the year's are spelled in different cases.
std::string respDispQuery(const Period& ctx) {
    return "SELECT DISTINCT '20'||SUBSTRING(B.numdisp FROM 6 FOR 2) AS ANODISP, SUBSTRING(B.modalidade FROM 1 FOR 2) "
           "AS MODALIDADE, SUBSTRING(B.numdisp FROM 1 FOR 4) AS NUMDISP, B.cpf_resp,B.nome_resp,B.cargo_resp,"
           "B.descr_resp FROM DISPINEX B WHERE EXTRACT(MONTH FROM B.DT_INICIO) = '" +
           ctx.monthCode + "' AND EXTRACT(YEAR FROM B.dt_inicio) = '" + ctx.fiscalYear + "' " + ofEntity(ctx, "B");
}

// The item whose zero quantity made the unit price's division fail, as the user
// finds it in the register; nothing when there is none.
std::string zeroQuantityItem(Exporter& ex, const FileFormat&) {
    RecordSet rs("ItemDispQuant");
    ex.dm().Conexao.open(rs, "SELECT B.NUMDISP, A.CODIF, A.ITEM" + itemsOfMonth(ex.ctx()) +
                                 " AND A.QUANT = 0 ORDER BY B.NUMDISP, A.CODIF, A.ITEM");
    if (rs.recordCount() == 0) return {};
    return "a quantidade do item " + col(rs, "ITEM") + " do fornecedor " + col(rs, "CODIF") + " do processo " +
           col(rs, "NUMDISP") +
           " é zero e o valor unitário não pode ser calculado. Corrija a quantidade no cadastro de dispensas e "
           "inexigibilidades.";
}

std::string blank(Row&) { return {}; }

// Only a certificate of type "99" carries its text; the record of any other type
// ends before it.
std::string typeOtherText(Row& r) {
    return r.col("TIPO") == "99" ? r.Ret(r.field().width, r.col("ESPECIF"), "T") : std::string();
}

// The query gives the two year digits only. "20" goes before them as the other
// files' '20'||... does, so a process without number keeps a blank year there too.
std::string cancellationYear(Row& r) {
    return r.rows().field("ANODISP").isNull() ? std::string() : "20" + r.col("ANODISP");
}

// After the record type "2". Every process is keyed by year ("20" + the two year
// digits of NUMDISP), modality and number.
constexpr FieldSpec kDispInexFields[] = {
    {"ANODISP", 4, "T"},
    {"MODALIDADE", 2, "I"},
    {"NUMDISP", 16, "I"},
    {"TIPO", 2, "I"},
    {"ATO_COMISSAO", 10, "T"},
    {"DT_INICIO", 8, "D"},
    {"OBJETO", 250, "T"},
    {"BASE_LEGAL", 2, "T"},
    {"VALOR", 15, "V2"},
    {"DT_RATIF_ORD", 8, "D"},
    {"DADO_PUBLIC", 1, "T"},
    {"DT_PUBL", 8, "D"},
    {"VEIC_PUBL", 120, "T"},
    {"DADO_PARECER", 1, "T"},
    {"NUM_PARECER", 10, "T"},
    {"DATA_PARECER", 8, "T"},
    {"RESP_PARECER", 50, "T"},
    {"ARQ_PARECER", 50, "T"},
    {"ARQ_SEM_ORIGEM", 50, "T", made(blank)},
    {"ARQ_DISP", 50, "T"},
    {"CONVENIO", 1, "T"},
};

constexpr FieldSpec kPartDispFields[] = {
    {"ANODISP", 4, "T"}, {"MODALIDADE", 2, "T"}, {"NUMDISP", 16, "I"}, {"TIPO_PESSOA", 1, "T"}, {"INSMF", 14, "I"},
};

constexpr FieldSpec kItemDispFields[] = {
    {"ANODISP", 4, "T"}, {"MODALIDADE", 2, "T"},    {"NUMDISP", 16, "I"},     {"TIPO_PESSOA", 1, "T"},
    {"INSMF", 14, "I"},  {"ITEM", 4, "I"},          {"DESCR", 250, "T"},      {"UNID", 3, "T"},
    {"QUANT", 10, "V3"}, {"VALOR_TOTAL", 15, "V2"}, {"VALOR_UNIT", 15, "V2"},
};

constexpr FieldSpec kCertDispFields[] = {
    {"ANODISP", 4, "T"},  {"MODALIDADE", 2, "T"},
    {"NUMDISP", 16, "I"}, {"TIPO_PESSOA", 1, "T"},
    {"INSMF", 14, "I"},   {"TIPO", 2, "I"},
    {"NCERT", 30, "T"},   {"DT_CERT", 8, "D"},
    {"DT_VALI", 8, "D"},  {"ESPECIF", 120, "", made(typeOtherText)},
};

constexpr FieldSpec kCnvDispFields[] = {
    {"ANOCONV", 4, "T"}, {"NUMCONV", 16, "I"}, {"ANODISP", 4, "T"}, {"MODALIDADE", 2, "T"}, {"NUMDISP", 16, "I"},
};

constexpr FieldSpec kCnvODispFields[] = {
    {"ANOCONV", 4, "T"}, {"NUMCONV", 16, "I"},   {"CODAUDESP", 6, "T"},
    {"ANODISP", 4, "T"}, {"MODALIDADE", 2, "T"}, {"NUMDISP", 16, "I"},
};

constexpr FieldSpec kCancDispFields[] = {
    {"ANODISP", 4, "T", made(cancellationYear)},
    {"MODALIDADE", 2, "T"},
    {"NUMDISP", 16, "I"},
    {"DATA", 8, "D"},
    {"MOT_CANC", 255, "T"},
    {"DT_PUBL_CANC", 8, "D"},
    {"VEIC_PUBL", 120, "T"},
    {"DADO", 1, "T"},
};

constexpr FieldSpec kRespDispFields[] = {
    {"ANODISP", 4, "T"},     {"MODALIDADE", 2, "T"},   {"NUMDISP", 16, "I"},     {"CPF_RESP", 11, "I"},
    {"NOME_RESP", 100, "T"}, {"CARGO_RESP", 120, "T"}, {"DESCR_RESP", 120, "T"},
};

}  // namespace

// The processes started in the month, with the agreement flag: "1" same entity,
// "2" another entity, "0" none or not found.
const FileFormat kDispInex{"DispInex", {kDispInexFields}, dispInexQuery};
// One record per process and supplier.
const FileFormat kPartDisp{"PartDisp", {kPartDispFields}, partDispQuery};
// The items bought from each supplier; the unit price is divided in the query. The
// database's "divide by zero" names no item: the failure says which one to correct.
const FileFormat kItemDisp{"ItemDisp", {kItemDispFields}, itemDispQuery,
                           {},         nullptr,           {.queryFailure = zeroQuantityItem}};
// The suppliers' certificates.
const FileFormat kCertDisp{"CertDisp", {kCertDispFields}, certDispQuery};
// Processes paid from an agreement of their own entity.
const FileFormat kCnvDisp{"CnvDisp", {kCnvDispFields}, cnvDispQuery};
// Processes paid from an agreement of another entity, with that entity's court code.
const FileFormat kCnvODisp{"CnvODis", {kCnvODispFields}, cnvODispQuery};
// Cancellations published in the month, whatever the start month of the process.
const FileFormat kCancDisp{"CancDisp", {kCancDispFields}, cancDispQuery};
// The person responsible for each process started in the month.
const FileFormat kRespDisp{"RespDisp", {kRespDispFields}, respDispQuery};

}  // namespace tcese
