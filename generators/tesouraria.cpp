#include "generators/tesouraria.h"

#include <string>

#include "engine/courttables.h"
#include "engine/fileformat.h"
#include "engine/ret.h"
#include "engine/values.h"

namespace tcese {

namespace {

std::string movContQuery(const Period& ctx) {
    return "SELECT B.SEQ_TCE, A.BALCO AS CODIGO_CONTA, '02' AS TIPO_MOV, SUM(A.DEBIT) AS DEBITO, SUM(A.CREDI) AS "
           "CREDITO FROM CONDIA A  INNER JOIN CONPLA B ON B.BALCO = A.BALCO WHERE A.BALCO IS NOT NULL AND " +
           monthFilter(ctx, "A.DATAE") + "GROUP BY A.BALCO,B.SEQ_TCE";
}

std::string agenciaQuery(const Period&) {
    return "SELECT A.BANCO, A.AGENCIA, A.NOMEAGENCIA FROM AGENCIA A WHERE A.BANCO <> '000'";
}

std::string contaBanQuery(const Period& ctx) {
    return "SELECT A.BANCO, A.AGENCIA, A.CONTA, CAST(NULL AS VARCHAR(2)) AS DIGITO, CAST('01' AS VARCHAR(2)) AS "
           "TIPO_CONTA, A.RECUR AS NOME_CONTA FROM DESCON A WHERE A.EMPRESA = '" +
           ctx.entityCode + "' " + "AND SUBSTRING(A.BALCO FROM 1 FOR 4) <> '3111'";
}

std::string conciliaQuery(const Period& ctx) {
    return "SELECT DISTINCT C.SEQ_TCE, B.BALCO AS CONTA_CONTABIL, A.SALDOBANCO FROM CONCILIA('" +
           reconciliationDate(ctx) + "') A " + "INNER JOIN DESCON B ON B.CONTA = A.CONTA " +
           "INNER JOIN CONPLA C ON C.BALCO = B.BALCO " + "WHERE B.EMPRESA = '" + ctx.entityCode + "' " +
           "AND SUBSTRING(B.BALCO FROM 1 FOR 4) <> '3111'";
}

std::string valConcQuery(const Period& ctx) {
    return "SELECT B.BALCO AS CONTA_CONTABIL, CASE WHEN A.GRUPO = '0' THEN '01' WHEN A.GRUPO = '1' THEN '02' WHEN "
           "A.GRUPO = '2' THEN '05' WHEN A.GRUPO = '3' THEN '04' WHEN A.GRUPO = '4' THEN '03' END AS TIPO, "
           "A.CONTA||'-'||A.NOME AS NOME, A.DTLAN, A.SALDO FROM CONCILIA('" +
           reconciliationDate(ctx) + "') A " + "INNER JOIN DESCON B ON B.CONTA = A.CONTA " +
           "WHERE (A.GRUPO > 0 AND A.GRUPO < 5)" + "AND B.EMPRESA = '" + ctx.entityCode + "' " +
           "AND B.BALCO NOT LIKE '3111%' ";
}

std::string arrecRecQuery(const Period& ctx) {
    return "SELECT EXTRACT(YEAR FROM A.DTREC) AS ANO_RECEITA, SUBSTRING(B.CODRE FROM 1 FOR 4)|| SUBSTRING(B.CODRE "
           "FROM 6 FOR 2)|| SUBSTRING(B.CODRE FROM 9 FOR 2) AS COD_RECEITA, SUM(VAREC) AS VALOR, EXTRACT(MONTH FROM "
           "A.DTREC) AS MES_RECEITA FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.FICHA WHERE " +
           monthFilter(ctx, "A.DTLAN") + entityFilter(ctx, "B") + " " + "GROUP BY " + "A.DTREC, " + "B.CODRE";
}

// The run's year and month, not the data's.
std::string runYear(Row& r) { return r.ctx().fiscalYear; }
std::string runMonth(Row& r) { return r.ctx().monthCode; }
std::string movementType(Row&) { return "02"; }
std::string reconciliationDay(Row& r) { return reconciliationDate(r.ctx()); }

// A month without debits (or credits) on an account sums to NULL: its total is zero,
// not a missing number.
std::string totalOrZero(Row&, std::string total) { return isBlank(total) ? "0" : total; }

std::string checkDigit(Row& r) { return retorna_digito(r.col("CONTA")); }

// The court's revenue code; a code the table cannot give stops the run naming the
// record and the field.
std::string courtRevenueCode(Row& r, std::string code) {
    try {
        return DEVOLVE_CODRE(r.exporter(), code);
    } catch (const std::exception& e) {
        throwFieldError(r.exporter(), r.line(), r.field().name, code, e);
    }
}

std::string agenciaResolver(const Row& r) { return "MÓDULO CONTAS - (AGENCIA Nº " + r.col("AGENCIA") + ") !"; }
std::string contaBanResolver(const Row& r) { return "MÓDULO CONTAS - (CONTA Nº " + r.col("CONTA") + ") !"; }

// After the record type "2".
constexpr FieldSpec kMovContFields[] = {
    {"ANO", 4, "T", made(runYear)},
    {"CODIGO_CONTA", 34, "T"},
    {"TIPO_MOV", 2, "T", made(movementType)},
    {"DEBITO", 15, "V2", through(totalOrZero)},
    {"CREDITO", 15, "V2", through(totalOrZero)},
    {"ANO_REFERENCIA", 4, "T", made(runYear)},
    {"MES_REFERENCIA", 2, "T", made(runMonth)},
};

constexpr FieldSpec kAgenciaFields[] = {
    {"BANCO", 4, "T", required("CÓDIGO DO BANCO NÃO PODE FICAR EM BRANCO")},
    {"AGENCIA", 6, "I", required("CÓDIGO DA AGÊNCIA NÃO PODE FICAR EM BRANCO")},
    {"NOMEAGENCIA", 100, "T", required("DESCRIÇÃO DA AGÊNCIA NÃO PODE FICAR EM BRANCO")},
};

constexpr FieldSpec kContaBanFields[] = {
    {"BANCO", 4, "T", required("CÓDIGO DO BANCO NÃO PODE FICAR EM BRANCO")},
    {"AGENCIA", 6, "I", required("CÓDIGO DA AGENCIA NÃO PODE FICAR EM BRANCO")},
    {"CONTA", 10, "I", required("NÚMERO DA CONTA NÃO PODE FICAR EM BRANCO")},
    {"DIGITO", 2, "T", made(checkDigit)},
    {"TIPO_CONTA", 2, "T"},
    {"NOME_CONTA", 100, "T", required("NOME DA CONTA NÃO PODE FICAR EM BRANCO")},
};

constexpr FieldSpec kConciliaFields[] = {
    {"ANO", 4, "T", made(runYear)},
    {"CONTA_CONTABIL", 34, "T"},
    {"DATA", 8, "D", made(reconciliationDay)},
    {"SALDOBANCO", 15, "V2"},
    {"ANO_REFERENCIA", 4, "T", made(runYear)},
    {"MES_REFERENCIA", 2, "T", made(runMonth)},
};

constexpr FieldSpec kValConcFields[] = {
    {"ANO", 4, "", made(runYear)},  // the year as it is, unformatted
    {"CONTA_CONTABIL", 34, "T"},
    {"TIPO", 2, "T"},
    {"NOME", 120, "T"},
    {"DATA", 8, "D", made(reconciliationDay)},  // the reconciliation's date, not the item's DTLAN
    {"SALDO", 15, "V2"},
    {"ANO_REFERENCIA", 4, "T", made(runYear)},
    {"MES_REFERENCIA", 2, "T", made(runMonth)},
};

constexpr FieldSpec kArrecRecFields[] = {
    {"ANO_RECEITA", 4, "T"},
    {"COD_RECEITA", 8, "T", through(courtRevenueCode)},
    {"VALOR", 15, "T"},  // the amount's plain text, not a money field
    {"MES_RECEITA", 2, "I"},
};

}  // namespace

std::string reconciliationDate(const Period& ctx) { return ctx.monthEnd + "." + ctx.monthCode + "." + ctx.fiscalYear; }

// Debit and credit totals of the month per ledger account of the chart.
const FileFormat kMovCont{"MovCont", {kMovContFields}, movContQuery};
// Every bank branch but those of bank '000'.
const FileFormat kAgencia{"Agencia", {kAgenciaFields}, agenciaQuery, {}, agenciaResolver};
// The entity's bank accounts, without the cash accounts under 3111.
const FileFormat kContaBan{"ContaBan", {kContaBanFields}, contaBanQuery, {}, contaBanResolver};
// The bank balance of each of those accounts at the month's end.
const FileFormat kConcilia{"Concilia", {kConciliaFields}, conciliaQuery};
// The reconciling items of classes 1 to 4 at the month's end.
const FileFormat kValConc{"ValConc", {kValConcFields}, valConcQuery};
// Revenue posted in the month, per court code and day received.
const FileFormat kArrecRec{"ArrecRec", {kArrecRecFields}, arrecRecQuery};

}  // namespace tcese
