#include "generators/comissoes.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/values.h"

namespace tcese {

namespace {

// The month filter of the act's date, the statement's last words: without the
// blank that would follow it.
std::string actOfMonth(const Period& ctx, std::string_view dateColumn) {
    std::string filter = monthFilter(ctx, dateColumn);
    filter.pop_back();
    return filter;
}

// The register has no entity column: no entity filter here.
std::string comissaoQuery(const Period& ctx) {
    return "SELECT DISTINCT '02' AS ATO_LEGAL, A.PORTARIA, A.dt_ini_vige, A.DT_FIM_VIGE, "
           "EXTRACT(YEAR FROM A.DATA) AS ANO_ATO, A.TIPO, 'NOMCOMISSAO'||A.codcomiss||'.DOC' AS ARQ "
           "FROM COMISSAO A WHERE " +
           actOfMonth(ctx, "A.DATA");
}

std::string comMembQuery(const Period& ctx) {
    return "SELECT DISTINCT '02' AS ATO_LEGAL, B.PORTARIA, B.dt_ini_vige, A.CPF,A.NOME,A.formacao_prof, "
           "A.cargo as qualif FROM MEMBROS A INNER JOIN COMISSAO B ON B.CODCOMISS = A.CODCOMISS "
           "WHERE " +
           actOfMonth(ctx, "B.DATA");
}

constexpr FieldSpec kComissaoFields[] = {
    {"ATO_LEGAL", 2, "T"}, {"PORTARIA", 10, "I"}, {"DT_INI_VIGE", 8, "D"}, {"DT_FIM_VIGE", 8, "D"},
    {"ANO_ATO", 4, "T"},   {"TIPO", 1, "T"},      {"ARQ", 50, "T"},
};

constexpr FieldSpec kComMembFields[] = {
    {"ATO_LEGAL", 2, "T"}, {"PORTARIA", 10, "I"},       {"DT_INI_VIGE", 8, "D"}, {"CPF", 11, "I"},
    {"NOME", 50, "T"},     {"FORMACAO_PROF", 120, "T"}, {"QUALIF", 120, "T"},
};

}  // namespace

// The commissions appointed by an act of the month.
const FileFormat kComissao{"Comissao", {kComissaoFields}, comissaoQuery};
// The members of those commissions, each once.
const FileFormat kComMemb{"ComMemb", {kComMembFields}, comMembQuery};

}  // namespace tcese
