#include "generators/liquidacoes.h"

#include <charconv>
#include <string>
#include <unordered_map>

#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// Daily-allowance commitments: allowance documents and no ticket number.
constexpr std::string_view kNoTicket = "(B.NUMBILH IS NULL OR (SUBSTRING(B.NUMBILH FROM 1 FOR 1) = ''))";

std::string notaLiqQuery(const Period& ctx) {
    return "SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, CASE WHEN "
           "SUBSTRING(C.CATEC FROM 1 FOR 3) = '3.1' THEN '01' WHEN B.DOC LIKE '%RECIBO%' THEN '02' WHEN E.PKEMP "
           "IS NOT NULL AND (D.NUMBILH IS NULL OR (SUBSTRING(D.NUMBILH FROM 1 FOR 1) = '')) THEN '03' WHEN "
           "D.NUMBILH IS NOT NULL THEN '04' WHEN B.DOC LIKE '%NOTA FISCAL%' THEN '05' WHEN C.EXTRA = 'S' AND "
           "SUBSTRING(C.BALCO FROM 1 FOR 4) = '3236' OR (SUBSTRING(C.BALCO FROM 1 FOR 4) = '3237')  THEN '06' "
           "ELSE '99' END AS DOCUMENTO, V.NUMSUB AS PROCESSO, V.DATAE AS DTLIQ, V.VADEM AS VLR_LIQ FROM VIEWLIQ V "
           "INNER JOIN DESPES A ON A.PKEMP = V.PKEMP INNER JOIN DESSUB B ON B.PKEMP = V.PKEMP INNER JOIN DESDIS C "
           "ON C.FICHA = V.FICHA LEFT JOIN  DESPESAD D ON D.PKEMP = A.PKEMP LEFT JOIN  DESPESADDOC E ON E.PKEMP "
           "= A.PKEMP WHERE " +
           monthFilter(ctx, "V.DATAE") + "AND V.VADEM > 0 " + entityFilter(ctx, "C") + " ";
}

std::string notaQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, CAST('05' AS VARCHAR(2)) as "
           "TIPO_DOC, A.PROC AS PROCESSO, N.NOTA, N.SERIE, CAST('SE' AS VARCHAR(2)) AS UF_NOTA, N.DTLAN AS "
           "DT_NOTA, N.VALOR AS VLR_NOTA, CAST(NULL AS VARCHAR(8)) AS DT_VALIDADE, CAST(SUBSTRING(A.PRODU FROM 1 "
           "FOR 250) AS VARCHAR(250)) AS OBJETO, CASE WHEN B.CODTIP = '01' THEN '02' ELSE '01' END AS "
           "TIPO_PESSOA, B.INSMF AS CPF_CNPJ, CAST(NULL AS VARCHAR(8)) AS DT_ATESTO, CAST(NULL AS VARCHAR(50)) AS "
           "RESP_ATESTO, CAST(NULL AS VARCHAR(50)) AS CARGO_RESP, CAST('0' AS VARCHAR(1)) AS DADO_ATESTO FROM "
           "NOTA N INNER JOIN DESPES A ON A.PKEMP = N.PKEMP INNER JOIN DESFOR B ON B.CODIF = A.CODIF INNER JOIN "
           "DESDIS C ON C.FICHA = A.FICHA WHERE " +
           monthFilter(ctx, "N.DTLAN") + "AND N.VALOR > 0 " + entityFilter(ctx, "C") + " ";
}

std::string folhaQuery(const Period& ctx) {
    return "SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, CAST('01' AS "
           "VARCHAR(2)) AS TIPO_DOC, V.NUMSUB AS PROCESSO, V.VADEM AS VLR_FOLHA, CASE WHEN EXTRACT(MONTH FROM "
           "V.DATAE) = '01' THEN EXTRACT(YEAR FROM V.DATAE) - 1 ELSE EXTRACT(YEAR FROM V.DATAE )END AS ANO_REF, "
           "CASE WHEN EXTRACT(MONTH FROM V.DATAE) = '01' THEN '12' WHEN EXTRACT(MONTH FROM V.DATAE) = '02' THEN "
           "'01' WHEN EXTRACT(MONTH FROM V.DATAE) = '03' THEN '02' WHEN EXTRACT(MONTH FROM V.DATAE) = '04' THEN "
           "'03' WHEN EXTRACT(MONTH FROM V.DATAE) = '05' THEN '04' WHEN EXTRACT(MONTH FROM V.DATAE) = '06' THEN "
           "'05' WHEN EXTRACT(MONTH FROM V.DATAE) = '07' THEN '06' WHEN EXTRACT(MONTH FROM V.DATAE) = '08' THEN "
           "'07' WHEN EXTRACT(MONTH FROM V.DATAE) = '09' THEN '08' WHEN EXTRACT(MONTH FROM V.DATAE) = '10' THEN "
           "'09' WHEN EXTRACT(MONTH FROM V.DATAE) = '11' THEN '10' WHEN EXTRACT(MONTH FROM V.DATAE) = '12' THEN "
           "'11' END AS MES_REF, CAST(SUBSTRING(A.PRODU FROM 1 FOR 250) AS VARCHAR(250)) AS DESC_FOLHA, "
           "CAST(NULL AS VARCHAR(8)) AS DT_ATESTO, CAST(NULL AS VARCHAR(50)) AS RESP_ATESTO, CAST(NULL AS "
           "VARCHAR(50)) AS CARG_ATESTO, CAST('0' AS VARCHAR(1)) AS DADO_ATESTO FROM VIEWLIQ V INNER JOIN DESPES "
           "A ON A.PKEMP = V.PKEMP INNER JOIN DESDIS B ON B.FICHA = V.FICHA WHERE V.VADEM > 0 AND "
           "SUBSTRING(B.CATEC FROM 1 FOR 3) = '3.1' AND " +
           monthFilter(ctx, "V.DATAE") + entityFilter(ctx, "B") + " ";
}

std::string diariaQuery(const Period& ctx) {
    return "SELECT V.PKEMP, EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, CAST('03' AS "
           "VARCHAR(2)) AS TIPO_DOC, A.PROC AS PROCESSO, SUM(C.TOTAL) AS VLR_DIARIA, CAST('1' AS VARCHAR(1)) AS "
           "NACIONALIDADE, D.INSMF AS CPF, CAST(NULL AS VARCHAR(10)) AS MATRICULA, B.DESTINO, "
           "CAST(SUBSTRING(B.MOTIVO FROM 1 FOR 250) AS VARCHAR(250)) AS MOTIVO, B.DATASAI AS DT_SAIDA, "
           "B.DATACHE AS DT_RETOR, CAST(NULL AS VARCHAR(8)) AS DT_ATESTO, CAST(NULL AS VARCHAR(50)) AS "
           "RESP_ATESTO, CAST(NULL AS VARCHAR(50)) AS CARG_ATESTO, CAST('0' AS VARCHAR(1)) AS DADO_ATESTO FROM "
           "VIEWLIQ V INNER JOIN DESPES A ON A.PKEMP = V.PKEMP LEFT JOIN DESPESAD B ON A.PKEMP = B.PKEMP LEFT "
           "JOIN DESPESADDOC C ON A.PKEMP = C.PKEMP INNER JOIN DESFOR D ON D.CODIF = A.CODIF INNER JOIN DESDIS E "
           "ON E.FICHA = V.FICHA WHERE C.PKEMP IS NOT NULL AND " +
           std::string(kNoTicket) + " AND " + monthFilter(ctx, "V.DATAE") + entityFilter(ctx, "E") + " " +
           "GROUP BY V.PKEMP, A.DATAE, A.NEMPG, A.PROC, D.INSMF, B.DESTINO, SUBSTRING(B.MOTIVO FROM 1 FOR 250), "
           "B.DATASAI, B.DATACHE";
}

bool digitsOnly(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// One parameter, the key, compared as text.
std::string diariaCountQuery() { return "SELECT COUNT(*) AS QUANT FROM DESPESADDOC WHERE PKEMP = ?"; }

// The allowance documents of every commitment key, counted once per file instead of
// once per row: the count compares the text column with the key as a number, which
// no index serves, so the whole table would be converted again for every row. The
// engine converts the column for that comparison exactly as CAST AS BIGINT does
// ('0123', ' 123' and '123.4' all compare equal to 123), so grouping on the cast
// counts the same rows; a value that does not convert fails this statement as it
// fails every such comparison, and the keys are then compared as text.
constexpr std::string_view kAllowanceCountsQuery =
    "SELECT CAST(PKEMP AS BIGINT) AS CHAVE, COUNT(*) AS QUANT FROM DESPESADDOC WHERE PKEMP IS NOT NULL "
    "GROUP BY 1";

struct AllowanceCounts {
    bool loaded = false;
    bool asNumber = false;
    std::unordered_map<long long, std::string> byKey;  // QUANT as read
};

void loadAllowanceCounts(Exporter& ex, AllowanceCounts& counts) {
    counts.loaded = true;
    RecordSet& aux = ex.dm().CdsAux;
    aux.close();
    try {
        ex.dm().Conexao.open(aux, std::string(kAllowanceCountsQuery));
    } catch (const std::exception&) {
        return;  // a key that is not a number: counted per row, as text
    }
    for (; !aux.eof(); aux.next()) {
        const std::string key = col(aux, "CHAVE");
        long long n = 0;
        if (std::from_chars(key.data(), key.data() + key.size(), n).ec == std::errc{})
            counts.byKey.emplace(n, col(aux, "QUANT"));
    }
    counts.asNumber = true;
}

std::string bilheteQuery(const Period& ctx) {
    return "SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, A.NEMPG AS EMPENHO, CAST('04' AS "
           "VARCHAR(2)) AS TIPO_DOC, A.PROC AS PROCESSO, B.VALORBILH AS VLR_BILH, B.NUMBILH AS NUM_BILH, "
           "B.DATABILH AS DT_BILH, B.DESTINO, CAST(SUBSTRING(B.MOTIVO FROM 1 FOR 250) AS VARCHAR(250)) AS MOTIVO, "
           "B.DATASAI AS DT_SAIDA, B.DATACHE AS DT_RETOR, CAST('1' AS VARCHAR(1)) AS NACIONALIDADE, CAST(NULL AS "
           "VARCHAR(14)) AS CPF_BENE, B.MATRICULA, B.NOMESERV, CAST(NULL AS VARCHAR(1)) AS TIPO_PESSOA, "
           "B.CNPJEMI AS CPF_CNPJ, CAST(NULL AS VARCHAR(8)) AS DT_ATESTO, CAST(NULL AS VARCHAR(50)) AS "
           "RESP_ATESTO, CAST(NULL AS VARCHAR(50)) AS CARG_ATESTO, CAST('0' AS VARCHAR(1)) AS DADO_ATESTO FROM "
           "VIEWLIQ V INNER JOIN DESPES A ON A.PKEMP = V.PKEMP LEFT JOIN DESPESAD B ON A.PKEMP = B.PKEMP LEFT "
           "JOIN DESPESADDOC C ON A.PKEMP = C.PKEMP INNER JOIN DESDIS E ON E.FICHA = V.FICHA WHERE C.PKEMP IS NOT "
           "NULL AND B.NUMBILH IS NOT NULL AND (SUBSTRING(B.NUMBILH FROM 1 FOR 1) <> '') AND " +
           monthFilter(ctx, "V.DATAE") + entityFilter(ctx, "E") + " ";
}

// Only the commitments the reversal query can return rows for: dated in the month
// and year, of the entity, with a negative liquidation. Each added condition
// depends on the commitment alone, so a pair is kept or dropped whole and the
// pairs kept come in the same order; a full year's liquidations are not joined
// for a month's few reversals.
std::string estLiqPgCandidatesQuery(const Period& ctx) {
    const std::string commitment = " AND " + monthFilter(ctx, "A.DATAE") +
                                   "AND EXISTS (SELECT 1 FROM DESDIS X WHERE X.FICHA = A.FICHA AND X.EMPRESA = '" +
                                   ctx.entityCode + "')";
    const std::string reversed = " AND V.VADEM < 0" + commitment;  // the payroll part has its own
    return "SELECT DISTINCT V.PKEMP AS PKEMP, CAST('01' AS VARCHAR(2)) AS TIPO FROM VIEWLIQ V INNER JOIN DESPES A "
           "ON A.PKEMP = V.PKEMP INNER JOIN DESDIS B ON B.FICHA = V.FICHA WHERE V.VADEM < 0 AND SUBSTRING(B.CATEC "
           "FROM 1 FOR 3) = '3.1'" +
           commitment +
           " UNION SELECT V.PKEMP, CAST('03' AS VARCHAR(2)) AS TIPO FROM VIEWLIQ V INNER JOIN DESPES A ON A.PKEMP = "
           "V.PKEMP LEFT JOIN DESPESAD B ON A.PKEMP = B.PKEMP LEFT JOIN DESPESADDOC C ON A.PKEMP = C.PKEMP INNER "
           "JOIN DESFOR D ON D.CODIF = A.CODIF INNER JOIN DESDIS E ON E.FICHA = V.FICHA WHERE C.PKEMP IS NOT NULL "
           "AND " +
           std::string(kNoTicket) + reversed +
           " GROUP BY V.PKEMP, A.DATAE, A.NEMPG, A.PROC, D.INSMF, B.DESTINO, SUBSTRING(B.MOTIVO FROM 1 FOR 250), "
           "B.DATASAI, B.DATACHE UNION SELECT V.PKEMP, CAST('04' AS VARCHAR(2)) FROM VIEWLIQ V INNER JOIN DESPES "
           "A ON A.PKEMP = V.PKEMP LEFT JOIN DESPESAD B ON A.PKEMP = B.PKEMP LEFT JOIN DESPESADDOC C ON A.PKEMP "
           "= C.PKEMP INNER JOIN DESDIS E ON E.FICHA = V.FICHA WHERE C.PKEMP IS NOT NULL AND B.NUMBILH IS NOT "
           "NULL AND (SUBSTRING(B.NUMBILH FROM 1 FOR 1) <> '')" +
           reversed + " ";
}

// Month and year of the commitment date; the entity is always named.
// One parameter: the commitment key.
std::string estLiqPgReversalQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DATAE) AS ANO_EMPENHO, V.NEMPG AS EMPENHO, A.PROC AS PROCESSO, V.DATAE AS "
           "DATA_ESTORNO, CAST('ESTORNO' AS VARCHAR(250)) AS MOTIVO, V.VADEM FROM VIEWLIQ V INNER JOIN DESPES A ON "
           "A.PKEMP = V.PKEMP INNER JOIN DESDIS B ON B.FICHA = A.FICHA WHERE V.VADEM < 0 AND " +
           monthFilter(ctx, "A.DATAE") + "AND B.EMPRESA = '" + ctx.entityCode + "' " + "AND V.PKEMP = ? ";
}

std::string commitmentResolver(const Row& r) { return "MÓDULO CONTAS - (EMPENHO Nº " + r.col("EMPENHO") + ") !"; }

std::string processNotZero(Row&, std::string processo) {
    return processo == "0" ? "1" : processo;  // the court takes no process 0
}

// The query gives "02" (company) or "01" in a one-character field: its last digit
// keeps the person type, where the first would always be "0".
std::string lastDigit(Row&, std::string tipo) { return tipo.empty() ? tipo : tipo.substr(tipo.size() - 1); }

void startAllowanceCounts(Exporter& ex, const FileFormat&) { ex.fileState = AllowanceCounts{}; }

// The number of allowance documents of the commitment. The key is text but compared
// unquoted, as a number: that holds only while every key of DESPESADDOC is a number.
// Any other key is quoted, and so is a key of digits when a key of another form
// makes the comparison fail.
std::string allowanceCount(Row& r) {
    const std::string pkemp = r.col("PKEMP");
    std::string quant;
    bool counted = false;
    if (digitsOnly(pkemp) && pkemp.size() <= 18) {
        auto& counts = r.state<AllowanceCounts>();
        if (!counts.loaded) loadAllowanceCounts(r.exporter(), counts);
        if (counts.asNumber) {
            long long n = 0;
            std::from_chars(pkemp.data(), pkemp.data() + pkemp.size(), n);
            const auto found = counts.byKey.find(n);
            quant = found == counts.byKey.end() ? "0" : found->second;
            counted = true;
        }
    }
    if (!counted) {
        RecordSet& aux = r.exporter().dm().CdsAux;
        r.open(aux, diariaCountQuery(), {pkemp});
        quant = col(aux, "QUANT");
    }
    r.check(isBlank(quant), "QUANTIDADE NÃO PODE FICAR EM BRANCO");
    return quant;
}

std::string reversalType(Row& r) { return r.parentCol("TIPO"); }

// After the record type "2".
constexpr FieldSpec kNotaLiqFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"DOCUMENTO", 2, "T", required("TIPO DE DOCUMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROCESSO", 20, "T", required("PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO").thenApply(processNotZero)},
    {"DTLIQ", 8, "D", required("DATA DA NOTA DE LIQUIDAÇÃO NÃO PODE FICAR EM BRANCO")},
    {"VLR_LIQ", 15, "V2", required("VALOR DA NOTA DE LIQUIDAÇÃO NÃO PODE FICAR EM BRANCO")},
};

constexpr FieldSpec kNotaFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_DOC", 2, "T", required("TIPO DE DOCUMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROCESSO", 20, "T", required("NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"NOTA", 10, "I", required("NÚMERO DA NOTA NÃO PODE FICAR EM BRANCO")},
    {"SERIE", 2, "T", required("NÚMERO DA SÉRIE NÃO PODE FICAR EM BRANCO")},
    {"UF_NOTA", 2, "T", required("UF DA NOTA NÃO PODE FICAR EM BRANCO")},
    {"DT_NOTA", 8, "D", required("DATA DA NOTA NÃO PODE FICAR EM BRANCO")},
    {"VLR_NOTA", 15, "V2", required("VALOR DA NOTA NÃO PODE FICAR EM BRANCO")},
    {"DT_VALIDADE", 8, "D", required("DATA DE VALIDADE NÃO PODE FICAR EM BRANCO")},
    {"OBJETO", 250, "T", through(oneLine)},
    {"TIPO_PESSOA", 1, "T", through(lastDigit)},
    {"CPF_CNPJ", 14, "I", required("CPF/CNPJ DO EMITENTE DA NOTA NÃO PODE FICAR EM BRANCO")},
    {"DT_ATESTO", 8, "D"},
    {"RESP_ATESTO", 50, "T"},
    {"CARGO_RESP", 50, "T"},
    {"DADO_ATESTO", 1, "T"},
};

constexpr FieldSpec kFolhaFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_DOC", 2, "T", required("TIPO DE DOCUMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROCESSO", 20, "T", required("NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"VLR_FOLHA", 15, "V2", required("VALOR NÃO PODE FICAR EM BRANCO")},
    {"ANO_REF", 4, "T"},
    {"MES_REF", 2, "T"},
    {"DESC_FOLHA", 250, "T", required("DESCRIÇÃO NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"DT_ATESTO", 8, "D"},
    {"RESP_ATESTO", 50, "T"},
    {"CARG_ATESTO", 50, "T"},
    {"DADO_ATESTO", 1, "T"},
};

constexpr FieldSpec kDiariaFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_DOC", 2, "T", required("TIPO DO DOCUMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROCESSO", 20, "T", required("NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"VLR_DIARIA", 15, "V2", required("VALOR DA DIÁRIA NÃO PODE FICAR EM BRANCO")},
    {"NACIONALIDADE", 1, "I", required("NACIONALIDADE NÃO PODE FICAR EM BRANCO")},
    {"CPF", 14, "I", required("CPF NÃO PODE FICAR EM BRANCO")},
    {"MATRICULA", 10, "I"},
    {"DESTINO", 120, "T", required("DESTINO NÃO PODE FICAR EM BRANCO")},
    {"MOTIVO", 250, "T", required("MOTIVO NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"DT_SAIDA", 8, "D", required("DATA DE SAÍDA NÃO PODE FICAR EM BRANCO")},
    {"DT_RETOR", 8, "D", required("DATA DE RETORNO NÃO PODE FICAR EM BRANCO")},
    {"QUANT", 8, "DP", made(allowanceCount)},
    {"DT_ATESTO", 8, "D"},
    {"RESP_ATESTO", 50, "T"},
    {"CARG_ATESTO", 50, "T"},
    {"DADO_ATESTO", 1, "T"},
};

constexpr FieldSpec kBilheteFields[] = {
    {"ANO_EMPENHO", 4, "T", required("ANO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"EMPENHO", 16, "I", required("NÚMERO DO EMPENHO NÃO PODE FICAR EM BRANCO")},
    {"TIPO_DOC", 2, "T", required("TIPO DO DOCUMENTO NÃO PODE FICAR EM BRANCO")},
    {"PROCESSO", 20, "T", required("NÚMERO DO PROCESSO ADMINISTRATIVO NÃO PODE FICAR EM BRANCO")},
    {"VLR_BILH", 15, "V2", required("VALOR DO BILHETE NÃO PODE FICAR EM BRANCO")},
    {"NUM_BILH", 15, "T", required("NÚMERO DO BILHETE NÃO PODE FICAR EM BRANCO")},
    {"DT_BILH", 8, "D", required("DATA DO BILHETE NÃO PODE FICAR EM BRANCO")},
    {"DESTINO", 120, "T", required("DESTINO NÃO PODE FICAR EM BRANCO")},
    {"MOTIVO", 250, "T", required("MOTIVO NÃO PODE FICAR EM BRANCO").thenApply(oneLine)},
    {"DT_SAIDA", 8, "D", required("DATA DA SAÍDA NÃO PODE FICAR EM BRANCO")},
    {"DT_RETOR", 8, "D", required("DATA DE RETORNO NÃO PODE FICAR EM BRANCO")},
    {"NACIONALIDADE", 1, "I"},
    {"CPF_BENE", 14, "I", required("CPF DO BENEFICIÁRIO NÃO PODE FICAR EM BRANCO")},
    {"MATRICULA", 10, "I"},
    {"NOMESERV", 50, "T"},
    {"TIPO_PESSOA", 1, "T"},
    {"CPF_CNPJ", 14, "I", required("CPF/CNPJ NÃO PODE FICAR EM BRANCO")},
    {"DT_ATESTO", 8, "D"},
    {"RESP_ATESTO", 50, "T"},
    {"CARG_ATESTO", 50, "T"},
    {"DADO_ATESTO", 1, "T"},
};

// From the reversals of each candidate; the type is the candidate's.
// clang-format off
constexpr FieldSpec kEstLiqPgFields[] = {
    {"ANO_EMPENHO", 4, "T"},  {"EMPENHO", 16, "I"}, {"TIPO", 2, "T", made(reversalType)},
    {"PROCESSO", 20, "T"},    {"DATA_ESTORNO", 8, "D"}, {"MOTIVO", 250, "T"},
    {"VADEM", 15, "V2"},
};
// clang-format on

constexpr FileOptions kDiariaOptions{.prepare = startAllowanceCounts};
constexpr FileOptions kEstLiqPgOptions{.detail = {estLiqPgReversalQuery, "PKEMP"}};

}  // namespace

// Positive liquidations of the month that have supporting documents, one record per
// document type found.
const FileFormat kNotaLiq{"NotaLiq", {kNotaLiqFields}, notaLiqQuery, {}, commitmentResolver};
// Invoices dated in the month, issued by the commitment's supplier.
const FileFormat kNota{"Nota", {kNotaFields}, notaQuery, {}, commitmentResolver};
// Liquidations of the month on personnel appropriations (CATEC 3.1...).
const FileFormat kFolha{"Folha", {kFolhaFields}, folhaQuery, {}, commitmentResolver};
// Daily-allowance commitments liquidated in the month, with their document count.
const FileFormat kDiaria{"Diaria", {kDiariaFields}, diariaQuery, {}, commitmentResolver, kDiariaOptions};
// Ticket commitments liquidated in the month.
const FileFormat kBilhete{"Bilhete", {kBilheteFields}, bilheteQuery, {}, commitmentResolver};
// For every payroll, allowance or ticket commitment dated in the month, the reversals
// of its liquidations; the trailer counts the records written.
const FileFormat kEstLiqPg{"EstLiqPg", {kEstLiqPgFields}, estLiqPgCandidatesQuery, {}, nullptr, kEstLiqPgOptions};

}  // namespace tcese
