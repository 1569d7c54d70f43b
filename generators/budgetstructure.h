#pragma once
// The budget-structure records (UnidOrc, Projativ, Programa, Orgao) that the annual
// and the monthly runs write from their own queries: one layout each, shared.
#include <string>

#include "engine/fileformat.h"

namespace tcese {

// The run's year, written as it is.
inline std::string runYear(Row& r) { return r.ctx().fiscalYear; }

// After the record type "2".
inline constexpr FieldSpec kUnidOrcFields[] = {
    {"ANO", 4, "", made(runYear)},
    {"CODLO", 6, "T"},
    {"NOME", 50, "T"},
};

// clang-format off
inline constexpr FieldSpec kProjativFields[] = {
    {"ANO", 4, "", made(runYear)},
    {"PROJATIV", 4, "T"},
    {"NOME", 120, "T"},
    {"OBJETIVO", 250, "T"},
    {"COD_ORGAO", 5, "T"},
    {"UNID_ORC", 6, "T"},
    {"FUNCAO", 2, "T"},
    {"SUBFUNCAO", 3, "T"},
    {"PROGRAMA", 4, "T"},
};
// clang-format on

inline constexpr FieldSpec kProgramaFields[] = {
    {"ANO", 4, "", made(runYear)},
    {"PROGRAMA", 4, "T"},
    {"NOME", 120, "T"},
};

inline constexpr FieldSpec kOrgaoFields[] = {
    {"ANO", 4, "", made(runYear)},
    {"ORGAO", 5, "T"},
    {"NOME", 120, "T"},
};

}  // namespace tcese
