/*
 * Builds the CadPart file of every supplier in DESFOR, ordered by supplier code, with no regard to
 * the run's period or entity. The query turns each supplier type into a TIPO_PESSOA code. isPerson
 * and isCompany read that code to choose which document check applies and which registrations are
 * required and kept. Each logged row points the user to the supplier's entry by its code.
 */
#include "generators/participantes.h"

#include <string>

#include "engine/fileformat.h"
#include "engine/taxid.h"
#include "engine/values.h"

namespace tcese {

namespace {

// CODTIP '01' becomes '2' and '09' becomes '3'. '02' and any other code become '1', so an unlisted
// type is checked for a CPF. BAIRRO is read from COMPL, and both registrations are read from
// INEST.
std::string cadPartQuery(const Period&) {
    return "SELECT CODIF, CASE WHEN A.CODTIP = '01' THEN '2' WHEN A.CODTIP = '02' THEN '1' WHEN A.CODTIP = '09' "
           "THEN '3' ELSE '1' END AS TIPO_PESSOA, A.INSMF AS CPF_CNPJ, A.NOME, A.ENDER, A.COMPL, A.COMPL AS BAIRRO, "
           "A.CEP, A.CEPCI AS CIDADE, A.UF, A.TELEF AS FONE, A.FAX, A.EMAIL, A.INEST AS INSCR_EST, A.INEST AS "
           "INSCR_MUN, CAST(NULL AS VARCHAR(12)) AS INSCR_ORGAO, A.CODATIV, CAST('99' AS VARCHAR(2)) AS TIPO_SERV, "
           "A.PISPASEP, CAST('0' AS VARCHAR(1)) AS ORG_PUBLICO FROM DESFOR A ORDER BY CODIF ASCENDING ";
}

std::string supplierResolver(const Row& r) {
    return "MÓDULO CONTAS - MENU CADASTROS AUXLIARES > 3 - FORNECEDORES - CÓDIGO FORNECEDOR: " + r.col("CODIF");
}

// Only people ("1") have a CPF; every other type has a CNPJ.
bool isPerson(const Row& r) { return r.col("TIPO_PESSOA") == "1"; }
// Legal entities ("2") carry their registrations and activity.
bool isCompany(const Row& r) { return r.col("TIPO_PESSOA") == "2"; }

// A blank number gets the blank message for its document type and skips validation. Any other
// number is validated as a CPF for type '1' and as a CNPJ for every other type, including '3'.
std::string supplierDocument(Row& r, std::string numero) {
    const bool person = isPerson(r);
    if (isBlank(numero)) {
        r.check(true,
                person ? "CPF DO FORNECEDOR NÃO PODE FICAR EM BRANCO" : "CNPJ DO FORNECEDOR NÃO PODE FICAR EM BRANCO");
    } else if (person) {
        r.check(!cpfValido(numero), "CPF DO FORNECEDOR INVÁLIDO");
    } else {
        r.check(!cnpjValido(numero), "CNPJ DO FORNECEDOR INVÁLIDO");
    }
    // The number is returned unchanged either way, so an invalid one is logged but still written.
    return numero;
}

// A registration of a legal entity; blank for the others.
std::string companyOnly(Row& r, std::string value) { return isCompany(r) ? value : std::string(); }

// After the record type "2".
constexpr FieldSpec kCadPartFields[] = {
    {"TIPO_PESSOA", 1, "T"},
    {"CPF_CNPJ", 14, "I", through(supplierDocument)},
    {"NOME", 80, "T", required("NOME DO FORNECEDOR NÃO PODE FICAR EM BRANCO")},
    {"ENDER", 50, "T", required("ENDEREÇO DO FORNECEDOR NÃO PODE FICAR EM BRANCO")},
    {"COMPL", 50, "T"},
    {"BAIRRO", 40, "T", required("BAIRRO DO FORNECEDOR NÃO PODE FICAR EM BRANCO")},
    {"CEP", 8, "T", required("CEP DO FORNECEDOR NÃO PODE FICAR EM BRANCO")},
    {"CIDADE", 40, "T", required("CIDADE DO FORNECEDOR NÃO PODE FICAR EM BRANCO")},
    {"UF", 2, "T", required("UF DA CIDADE DO FORNECEDOR NÃO PODE FICAR EM BRANCO")},
    {"FONE", 11, "T"},
    {"FAX", 11, "T"},
    {"EMAIL", 45, "T"},
    {"INSCR_EST", 20, "T",
     requiredIf(isCompany, "INSCRIÇÃO ESTADUAL DO FORNECEDOR NÃO PODE FICAR EM BRANCO").thenApply(companyOnly)},
    {"INSCR_MUN", 20, "T",
     requiredIf(isCompany, "INSCRIÇÃO MUNICIPAL DO FORNECEDOR NÃO PODE FICAR EM BRANCO").thenApply(companyOnly)},
    {"INSCR_ORGAO", 12, "T"},
    {"CODATIV", 2, "T",
     requiredIf(isCompany, "CÓDIGO DA ATIVIDADE DO FORNECEDOR NÃO PODE FICAR EM BRANCO").thenApply(companyOnly)},
    {"TIPO_SERV", 2, "T"},
    {"PISPASEP", 20, "T"},
    {"ORG_PUBLICO", 1, "T"},
};

}  // namespace

// Every supplier of the database, whatever the entity and the month.
const FileFormat kCadPart{"CadPart", {kCadPartFields}, cadPartQuery, {}, supplierResolver};

}  // namespace tcese
