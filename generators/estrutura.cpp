#include "generators/estrutura.h"

#include <string>

#include "engine/courttables.h"
#include "engine/fileformat.h"
#include "engine/values.h"
#include "generators/budgetstructure.h"

namespace tcese {

namespace {

std::string prevRecQuery(const Period& c) {
    return "SELECT B.MEXER, A.CODRE, SUM(A.TOTOR) AS VALOR FROM RECORC A,CADCLI B WHERE A.EMPRESA = '" + c.entityCode +
           "' " + "GROUP BY B.MEXER,A.CODRE ";
}

std::string unidOrcQuery(const Period& c) {
    return "SELECT DISTINCT A.CODLO,T.NOME FROM DESORC A INNER JOIN TABUNIDADE T "
           "ON T.CODLO = A.CODLO WHERE A.PODER <> '99' AND A.EMPRESA = '" +
           c.entityCode + "' ";
}

std::string projativQuery(const Period& c) {
    return "SELECT DISTINCT A.PROJATIV, B.NOME,B.nome AS OBJETIVO,A.PODER||A.ORGAO AS "
           "COD_ORGAO, A.CODLO AS UNID_ORC,A.FUNCAO,A.SUBFUNCAO,A.PROGRAMA FROM DESORC A "
           "INNER JOIN TABPROJATIV B ON B.PROJATIV = A.PROJATIV WHERE A.PODER <> 99 AND "
           "A.EMPRESA = '" +
           c.entityCode + "' ";
}

std::string programaQuery(const Period& c) {
    return "SELECT DISTINCT A.PROGRAMA, B.NOME FROM DESORC A INNER JOIN "
           "TABPROGRAMA B ON B.PROGRAMA = A.PROGRAMA WHERE A.PODER <> 99 AND "
           "A.EMPRESA = '" +
           c.entityCode + "' ";
}

std::string orgaoQuery(const Period& c) {
    return "SELECT DISTINCT A.PODER||A.ORGAO AS ORGAO,A.NOME FROM TABORGAO A INNER JOIN DESORC B "
           "ON B.PODER = A.PODER AND B.ORGAO = A.ORGAO WHERE A.PODER <> '99' AND B.EMPRESA = '" +
           c.entityCode + "'";
}

std::string dotacaoQuery(const Period& c) {
    return "SELECT A.PROJATIV, B.BALCO_TCE AS ELEMENTO, A.FONCODIGO AS FONTE, CAST('00' AS "
           "VARCHAR(2)) AS MICROREGIAO, SUM(A.DOTAC) AS VALOR FROM DESORC A LEFT JOIN DESDIS "
           "B ON B.FICHA = A.FICHA WHERE A.DOTAC > 0 AND A.PODER <> 99  AND A.EMPRESA = '" +
           c.entityCode + "' " + "GROUP BY A.PROJATIV,B.BALCO_TCE, A.FONCODIGO";
}

// The court's revenue code of a local code such as 1.1.1.2.02.00.
std::string courtRevenueCode(Row& r, std::string code) {
    std::string digits;
    for (char c : code)
        if (c != '.') digits.push_back(c);
    try {
        return DEVOLVE_CODRE(r.exporter(), digits);
    } catch (const std::exception& e) {
        throwFieldError(r.exporter(), r.line(), "CODRE", code, e);
    }
}

// The year comes from the query here, not from the run.
constexpr FieldSpec kPrevRecFields[] = {
    {"MEXER", 4, "T"},
    {"CODRE", 8, "I", through(courtRevenueCode)},
    {"VALOR", 14, "V2"},
};

// clang-format off
constexpr FieldSpec kDotacaoFields[] = {
    {"ANO", 4, "", made(runYear)}, {"PROJATIV", 4, "T"}, {"ELEMENTO", 8, "I"}, {"FONTE", 3, "T"},
    {"MICROREGIAO", 2, "T"},          {"VALOR", 15, "V2"},
};
// clang-format on

}  // namespace

// The entity's revenue forecast per court revenue code.
const FileFormat kPrevRec{"PrevRec", {kPrevRecFields}, prevRecQuery};
// The entity's budget units but the carried-over ones (PODER '99').
const FileFormat kUnidOrc{"UnidOrc", {kUnidOrcFields}, unidOrcQuery};
// The entity's projects and activities, once per body and unit.
const FileFormat kProjativ{"Projativ", {kProjativFields}, projativQuery};
// The entity's programmes.
const FileFormat kPrograma{"Programa", {kProgramaFields}, programaQuery};
// The entity's bodies; this one file runs its query before the file exists.
const FileFormat kOrgao{"Orgao", {kOrgaoFields}, orgaoQuery, {}, nullptr, {.order = FileOptions::Order::QueryFirst}};
// The entity's appropriations summed per project, element and source.
const FileFormat kDotacao{"Dotacao", {kDotacaoFields}, dotacaoQuery};

}  // namespace tcese
