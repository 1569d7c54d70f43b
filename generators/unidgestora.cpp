#include "generators/unidgestora.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/taxid.h"
#include "engine/values.h"

namespace tcese {

namespace {

constexpr std::string_view kUnidadeGestora = "VERIFIQUE OS PARAMENTROS DA UNIDADE GESTORA NO TCE/SE";
constexpr std::string_view kEntidades = "MÓDULO CONTAS, NO MENU CADASTROS AUXILIARES > 14 - ENTIDADES CONTÁBEIS";

std::string entityQuery(const Period& ctx) {
    return "select * from tabempresa where empresa = '" + ctx.entityCode + "' ";
}

// Year and month of the reference, then "02".
std::string referencia(Row& r) { return r.ctx().fiscalYear + r.ctx().monthCode + "02"; }

std::string nothing(Row&) { return {}; }

std::string theOne(Row&) { return "1"; }

// A blank number has no digits and passes the check digits: the blank entry is
// logged apart.
std::string unitCnpj(Row& r, std::string cgc) {
    r.check(!cnpjValido(cgc), "CNPJ DA UNIDADE GESTORA NÃO INVÁLIDO");
    return cgc;
}

std::string authoriserCpf(Row& r, std::string cpf) {
    r.check(!cpfValido(cpf), "CPF DO ORDENADOR DE DESPESA INVÁLIDO");
    return cpf;
}

std::string accountantCpf(Row& r, std::string cpf) {
    r.check(!cpfValido(cpf), "CPF DO CONTADOR INVÁLIDO");
    return cpf;
}

// The CEP without its hyphens; checked for blanks once they are gone.
std::string postalCode(Row& r, std::string cep) {
    std::erase(cep, '-');
    r.check(isBlank(cep), "CEP DO ENDEREÇO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO");
    return cep;
}

constexpr FieldSpec kAtUnGestFields[] = {
    {"CGC", 14, "I", required("CNPJ DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO").thenApply(unitCnpj)},
    {"FONE", 11, "I", required("TELEFONE DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO")},
    {"FAX", 11, "I"},
    {"BRANCO1", 45, "T", made(nothing)},
    {"ENDERECO", 50, "T", required("ENDEREÇO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO")},
    {"BRANCO2", 50, "T", made(nothing)},
    {"BAIRRO", 40, "T", required("BAIRRO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO")},
    {"CEP", 8, "T", through(postalCode)},
    {"BRANCO3", 10, "T", made(nothing)},
    {"TIPO", 1, "T", required("SUBTIPO DA UNIDADE GESTORA NÃO PODE FICAR EM BRANCO")},
};

constexpr FieldSpec kOrdenaFields[] = {
    {"CPF_ORDENA", 11, "I", required("CPF DO ORDENADOR DE DESPESA NÃO PODE FICAR EM BRANCO").thenApply(authoriserCpf)},
    {"REFERENCIA", 8, "T", made(referencia)},
    {"BRANCO", 10, "T", made(nothing)},
};

constexpr FieldSpec kRespContFields[] = {
    {"FIXO", 1, "", made(theOne)},  // the literal "1", unformatted
    {"CPF_CONT", 14, "I", required("CPF DO CONTADOR NÃO PODE FICAR EM BRANCO").thenApply(accountantCpf)},
    {"REFERENCIA", 8, "T", made(referencia)},
    {"CRC_CONT", 10, "T", required("CRC DO CONTADOR NÃO PODE FICAR EM BRANCO")},
    {"UF_CRC_CONT", 2, "T", required("UF DO CRC DO CONTADOR NÃO PODE FICAR EM BRANCO")},
};

// One record even when the entity has no row: built from empty values. The
// current-file bar does not step.
constexpr FileOptions kOneRecord{.singleRecord = true, .holdBar = true};

}  // namespace

// The entity's row of TABEMPRESA.
const FileFormat kAtUnGest{"ATUNGEST", {kAtUnGestFields}, entityQuery, kUnidadeGestora};
// The entity's expense authoriser.
const FileFormat kOrdena{"Ordena", {kOrdenaFields}, entityQuery, kEntidades, nullptr, kOneRecord};
// The entity's accountant.
const FileFormat kRespCont{"RespCont", {kRespContFields}, entityQuery, kEntidades, nullptr, kOneRecord};

}  // namespace tcese
