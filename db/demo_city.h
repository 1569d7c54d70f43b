/*
 * Holds the fictional municipality's fixed registers as constant arrays, with small lookups that
 * index or search them. Records refer to each other by code strings. A Ficha's poder and orgao,
 * codlo, programa, projativ and catec are keys of kOrgans, kUnits, kPrograms, kActions and
 * kCatecs; only ficha 32 leaves some of them blank. Every ledger code used by kFichas, kRevenue
 * and kAccounts has a row in kChart, and every non-extra revenue account is a conta of kAccounts.
 * ficha() and Builder::supplier() index by position, while revenueFicha() and account() search
 * linearly and throw DemoError on a miss.
 */
#pragma once
// The fictional municipality's fixed registers: its entities, appropriations,
// budget structure, revenue appropriations, bank accounts, chart of accounts,
// suppliers and products.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "db/demo.h"

namespace tcese::demo {

// clang-format off

inline constexpr const char* kCity = "SÃO JOSÉ DA CONCEIÇÃO";
inline constexpr const char* kCep = "49680-000";

// code is the key that the entity fields of Ficha, RevenueFicha and BankAccount refer to.
// Builder::cnpjOf reads cnpjRoot, so it may be empty but never null.
struct Entity {
    int code;
    const char* name;
    const char* poder;
    int tipo;
    int codaudesp;
    const char* cnpjRoot;  // 12 digits; empty: the CNPJ was never typed
};

// Codes run from 1 to 3 in order. Entity 2 has an empty cnpjRoot, so Builder::cnpjOf gives it an
// empty string, while entities 1 and 3 get a completed, masked CNPJ.
inline const Entity kEntities[] = {
    {1, "PREFEITURA MUNICIPAL DE SÃO JOSÉ DA CONCEIÇÃO", "02", 1, 310101, "131042200001"},
    {2, "CÂMARA MUNICIPAL DE SÃO JOSÉ DA CONCEIÇÃO", "01", 2, 310102, ""},
    {3, "FUNDO MUNICIPAL DE SAÚDE DE SÃO JOSÉ DA CONCEIÇÃO", "02", 3, 310103, "096233510001"},
};

// Every value is used by at least one row of kFichas; Restos appears only on fichas 30 and 31, and
// Extra only on ficha 32.
enum class Kind { Payroll, Employer, Allowance, Ticket, Material, ServicePF, ServicePJ, Grant, Food, Works, Equipment, Restos, Extra };

// One expense appropriation, keyed by ficha. Its classification strings are codes looked up in the
// name tables below: poder and orgao in kOrgans, codlo in kUnits, programa in kPrograms, projativ
// in kActions and catec in kCatecs. Ficha 32 leaves everything after codlo blank except balco.
struct Ficha {
    int ficha;
    int entity;
    const char* poder;
    const char* orgao;
    // In every row this is poder followed by orgao; for example, "02" and "003" give "02003".
    const char* codlo;
    const char* projativ;
    const char* funcao;
    const char* subfuncao;
    const char* programa;
    const char* fonte;
    const char* catec;
    const char* elemento;
    const char* balcoTce;  // nullptr: not yet mapped to the court's element
    // A six-digit code that has a row in kChart: 511xxx, 513xxx or 524xxx for budget expense,
    // 211102 for the carried-over fichas 30 and 31, and 323601 for ficha 32.
    const char* balco;     // ledger account of the expense
    // Zero on fichas 30, 31 and 32.
    std::int64_t dotacReais;
    Kind kind;
};

// Ficha 24 was never mapped to the court's element (deliberate problem); 30 and 31
// hold commitments carried over from earlier years (branch 99); 32 is the
// extra-budgetary appropriation that pays the retained social security.
inline const Ficha kFichas[] = {
    {1, 2, "01", "001", "01001", "2001", "01", "031", "0001", "100", "3.1.90.11", "11", "31901100", "511101", 480000, Kind::Payroll},
    {2, 2, "01", "001", "01001", "2001", "01", "031", "0001", "100", "3.1.90.13", "13", "31901300", "511102", 96000, Kind::Employer},
    {3, 2, "01", "001", "01001", "2001", "01", "031", "0001", "100", "3.3.90.14", "14", "33901400", "513104", 12000, Kind::Allowance},
    {4, 2, "01", "001", "01001", "2001", "01", "031", "0001", "100", "3.3.90.30", "30", "33903000", "513101", 30000, Kind::Material},
    {5, 2, "01", "001", "01001", "2001", "01", "031", "0001", "100", "3.3.90.39", "39", "33903900", "513103", 60000, Kind::ServicePJ},
    {6, 1, "02", "001", "02001", "2002", "04", "122", "0002", "100", "3.1.90.11", "11", "31901100", "511101", 360000, Kind::Payroll},
    {7, 1, "02", "001", "02001", "2002", "04", "122", "0002", "100", "3.3.90.14", "14", "33901400", "513104", 18000, Kind::Allowance},
    {8, 1, "02", "001", "02001", "2002", "04", "122", "0002", "100", "3.3.90.33", "33", "33903300", "513105", 15000, Kind::Ticket},
    {9, 1, "02", "001", "02001", "2002", "04", "122", "0002", "100", "3.3.90.39", "39", "33903900", "513103", 80000, Kind::ServicePJ},
    {10, 1, "02", "002", "02002", "2003", "04", "122", "0002", "100", "3.1.90.11", "11", "31901100", "511101", 720000, Kind::Payroll},
    {11, 1, "02", "002", "02002", "2003", "04", "122", "0002", "100", "3.1.90.13", "13", "31901300", "511102", 150000, Kind::Employer},
    {12, 1, "02", "002", "02002", "2003", "04", "122", "0002", "100", "3.3.90.30", "30", "33903000", "513101", 120000, Kind::Material},
    {13, 1, "02", "002", "02002", "2003", "04", "122", "0002", "100", "3.3.90.36", "36", "33903600", "513102", 40000, Kind::ServicePF},
    {14, 1, "02", "002", "02002", "2003", "04", "122", "0002", "100", "3.3.90.39", "39", "33903900", "513103", 200000, Kind::ServicePJ},
    {15, 1, "02", "002", "02002", "2003", "08", "244", "0002", "100", "3.3.50.43", "43", "33504300", "513107", 50000, Kind::Grant},
    {16, 1, "02", "002", "02002", "2003", "04", "122", "0002", "100", "3.3.90.46", "46", "33904600", "513106", 36000, Kind::Food},
    {17, 1, "02", "003", "02003", "2004", "12", "361", "0003", "113", "3.1.90.11", "11", "31901100", "511101", 1800000, Kind::Payroll},
    {18, 1, "02", "003", "02003", "2004", "12", "361", "0003", "101", "3.3.90.30", "30", "33903000", "513101", 240000, Kind::Material},
    {19, 1, "02", "003", "02003", "2004", "12", "361", "0003", "101", "3.3.90.39", "39", "33903900", "513103", 300000, Kind::ServicePJ},
    {20, 1, "02", "003", "02003", "1001", "12", "361", "0003", "101", "4.4.90.51", "51", "44905100", "524101", 400000, Kind::Works},
    {21, 1, "02", "003", "02003", "1001", "12", "361", "0003", "101", "4.4.90.52", "52", "44905200", "524102", 80000, Kind::Equipment},
    {22, 1, "02", "004", "02004", "1002", "15", "451", "0004", "100", "4.4.90.51", "51", "44905100", "524101", 600000, Kind::Works},
    {23, 1, "02", "004", "02004", "2005", "15", "452", "0004", "100", "3.3.90.39", "39", "33903900", "513103", 420000, Kind::ServicePJ},
    {24, 1, "02", "004", "02004", "2005", "15", "452", "0004", "100", "3.3.90.30", "30", nullptr, "513101", 90000, Kind::Material},
    {25, 3, "02", "005", "02005", "2006", "10", "301", "0005", "102", "3.1.90.11", "11", "31901100", "511101", 540000, Kind::Payroll},
    {26, 3, "02", "005", "02005", "2006", "10", "301", "0005", "102", "3.3.90.30", "30", "33903000", "513101", 180000, Kind::Material},
    {27, 3, "02", "005", "02005", "2006", "10", "301", "0005", "102", "3.3.90.36", "36", "33903600", "513102", 60000, Kind::ServicePF},
    {28, 3, "02", "005", "02005", "2006", "10", "301", "0005", "102", "3.3.90.39", "39", "33903900", "513103", 150000, Kind::ServicePJ},
    {29, 3, "02", "005", "02005", "1003", "10", "301", "0005", "102", "4.4.90.51", "51", "44905100", "524101", 250000, Kind::Works},
    {30, 1, "99", "999", "99999", "9999", "04", "122", "0002", "100", "3.3.90.39", "39", "33903900", "211102", 0, Kind::Restos},
    {31, 3, "99", "999", "99999", "9999", "10", "301", "0005", "102", "3.3.90.30", "30", "33903000", "211102", 0, Kind::Restos},
    {32, 1, "02", "002", "02002", "", "", "", "", "", "", "", "", "323601", 0, Kind::Extra},
};

// Indexes by position, so n must be within 1..32 and kFichas must stay sorted by ficha with no
// gaps; ficha(24) returns row index 23, whose ficha is 24.
inline const Ficha& ficha(int n) { return kFichas[n - 1]; }

// An organ is identified by the pair of poder and orgao, since the same orgao number recurs under
// different poder values (001 appears under both 01 and 02).
struct Organ {
    const char* poder;
    const char* orgao;
    const char* name;
};
// Covers every (poder, orgao) pair used in kFichas, including 99/999 for the carried-over fichas.
inline const Organ kOrgans[] = {
    {"01", "001", "CÂMARA MUNICIPAL"},
    {"02", "001", "GABINETE DO PREFEITO"},
    {"02", "002", "SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO E FINANÇAS"},
    {"02", "003", "SECRETARIA MUNICIPAL DE EDUCAÇÃO"},
    {"02", "004", "SECRETARIA MUNICIPAL DE OBRAS E SERVIÇOS URBANOS"},
    {"02", "005", "FUNDO MUNICIPAL DE SAÚDE"},
    {"99", "999", "RESTOS A PAGAR DE EXERCÍCIOS ANTERIORES"},
};

// Keyed by the five-digit codlo of kFichas; every codlo in use has an entry.
inline const std::pair<const char*, const char*> kUnits[] = {
    {"01001", "CÂMARA MUNICIPAL"},
    {"02001", "GABINETE DO PREFEITO"},
    {"02002", "SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO E FINANÇAS"},
    {"02003", "SECRETARIA MUNICIPAL DE EDUCAÇÃO"},
    {"02004", "SECRETARIA MUNICIPAL DE OBRAS E SERVIÇOS URBANOS"},
    {"02005", "FUNDO MUNICIPAL DE SAÚDE"},
    {"99999", "RESTOS A PAGAR"},
};

// Keyed by Ficha::programa; codes 0001 to 0005 are all in use.
inline const std::pair<const char*, const char*> kPrograms[] = {
    {"0001", "AÇÃO LEGISLATIVA"},
    {"0002", "GESTÃO ADMINISTRATIVA E FINANCEIRA"},
    {"0003", "ENSINO FUNDAMENTAL DE QUALIDADE"},
    {"0004", "CIDADE LIMPA E URBANIZADA"},
    {"0005", "SAÚDE PARA TODOS"},
};

// Keyed by Ficha::projativ. The 1xxx codes sit only on the Works and Equipment fichas, and 9999
// sits on the carried-over ones.
inline const std::pair<const char*, const char*> kActions[] = {
    {"1001", "CONSTRUÇÃO, AMPLIAÇÃO E REFORMA DE ESCOLAS MUNICIPAIS"},
    {"1002", "PAVIMENTAÇÃO E DRENAGEM DE VIAS URBANAS"},
    {"1003", "CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO"},
    {"2001", "MANUTENÇÃO DAS ATIVIDADES DA CÂMARA MUNICIPAL"},
    {"2002", "MANUTENÇÃO DO GABINETE DO PREFEITO"},
    {"2003", "MANUTENÇÃO DA SECRETARIA DE ADMINISTRAÇÃO E FINANÇAS"},
    {"2004", "MANUTENÇÃO DO ENSINO FUNDAMENTAL - FUNDEB"},
    {"2005", "LIMPEZA PÚBLICA E CONSERVAÇÃO DE LOGRADOUROS"},
    {"2006", "ATENÇÃO BÁSICA À SAÚDE"},
    {"9999", "RESTOS A PAGAR"},
};

// Keyed by Ficha::catec; every non-empty catec in kFichas has a name here.
inline const std::pair<const char*, const char*> kCatecs[] = {
    {"3.1.90.11", "VENCIMENTOS E VANTAGENS FIXAS - PESSOAL CIVIL"},
    {"3.1.90.13", "OBRIGAÇÕES PATRONAIS"},
    {"3.3.50.43", "SUBVENÇÕES SOCIAIS"},
    {"3.3.90.14", "DIÁRIAS - CIVIL"},
    {"3.3.90.30", "MATERIAL DE CONSUMO"},
    {"3.3.90.33", "PASSAGENS E DESPESAS COM LOCOMOÇÃO"},
    {"3.3.90.36", "OUTROS SERVIÇOS DE TERCEIROS - PESSOA FÍSICA"},
    {"3.3.90.39", "OUTROS SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA"},
    {"3.3.90.46", "AUXÍLIO-ALIMENTAÇÃO"},
    {"4.4.90.51", "OBRAS E INSTALAÇÕES"},
    {"4.4.90.52", "EQUIPAMENTOS E MATERIAL PERMANENTE"},
};

// Revenue appropriations (RECDIS) and where their money goes.
struct RevenueFicha {
    // Numbered 101 to 108 for budget revenue and 201 to 221 for extra-budgetary retentions. The
    // numbers are sparse, so lookups go through revenueFicha() rather than an index.
    int ficha;
    int entity;
    const char* codre;  // local code: nnnn.nn.nn
    // When true, conta is empty and balco names a retention liability (323601 or 323603) instead
    // of a revenue account; the codre 9001.01.00 then repeats once per entity.
    bool extra;
    // A conta value of kAccounts, which account() resolves to its BankAccount. Extra rows leave it
    // empty, and account() throws DemoError for that string.
    const char* conta;  // bank account credited
    const char* balco;  // revenue ledger account (extra: the liability)
    const char* name;
};
// Entity 2's only row is its retention row 211, and entity 3 has SUS (108) and its retention row
// 221; all other rows belong to entity 1.
inline const RevenueFicha kRevenue[] = {
    {101, 1, "1112.02.00", false, "23456-7", "411101", "IPTU"},
    {102, 1, "1112.08.00", false, "23456-7", "411102", "ITBI"},
    {103, 1, "1113.05.00", false, "23456-7", "411103", "ISS"},
    {104, 1, "1721.01.02", false, "12345-6", "417201", "FPM"},
    {105, 1, "1722.01.01", false, "23456-7", "417202", "ICMS"},
    {106, 1, "1724.01.00", false, "00601-2", "417203", "FUNDEB"},
    {107, 1, "1325.01.00", false, "12345-6", "413101", "RENDIMENTOS"},
    {108, 3, "1721.33.00", false, "300002-2", "417204", "SUS"},
    {201, 1, "9001.01.00", true, "", "323601", "INSS RETIDO"},
    {202, 1, "9001.03.00", true, "", "323603", "ISS RETIDO"},
    {211, 2, "9001.01.00", true, "", "323601", "INSS RETIDO"},
    {221, 3, "9001.01.00", true, "", "323601", "INSS RETIDO"},
};

// Linear search by ficha number. An unknown number throws DemoError naming it; for example,
// revenueFicha(150) throws.
inline const RevenueFicha& revenueFicha(int n) {
    for (const auto& r : kRevenue)
        if (r.ficha == n) return r;
    throw DemoError("ficha de receita " + std::to_string(n));
}

// Maps an entity to its INSS retention row in kRevenue: 1 gives 201, 2 gives 211, and any other
// value, 3 included, gives 221. All three rows use ledger account 323601, the same balco that
// ficha 32 carries.
inline int inssFicha(int entity) { return entity == 1 ? 201 : entity == 2 ? 211 : 221; }

// A bank or cash account of an entity. balco is its ledger code in kChart, and conta is the number
// that kRevenue and account() match against.
struct BankAccount {
    int entity;
    const char* balco;
    const char* banco;
    const char* agencia;
    const char* conta;
    const char* recur;
};
// Each conta appears once, so account() has a single answer per number. Entity 1 has four bank
// accounts and a cash account, entity 2 has one of each, and entity 3 has a bank account only.
inline const BankAccount kAccounts[] = {
    {1, "111101", "001", "1234-5", "12345-6", "FPM - FUNDO DE PARTICIPAÇÃO DOS MUNICÍPIOS"},
    {1, "111102", "001", "1234-5", "23456-7", "ICMS E RECURSOS PRÓPRIOS"},
    {1, "111103", "104", "0678-9", "00601-2", "FUNDEB - MANUTENÇÃO DO ENSINO"},
    {1, "111106", "001", "1234-5", "34567-8", "CONVÊNIOS"},
    {1, "311101", "000", "0000-0", "0001", "CAIXA DA PREFEITURA"},
    {2, "111104", "047", "0123-4", "300001-1", "CÂMARA MUNICIPAL - MOVIMENTO"},
    {2, "311102", "000", "0000-0", "0002", "CAIXA DA CÂMARA"},
    {3, "111105", "047", "0123-4", "300002-2", "FUNDO MUNICIPAL DE SAÚDE - SUS"},
};

// Exact string match against conta, and the first hit wins; an unknown or empty number throws
// DemoError. The returned reference points into a static array.
inline const BankAccount& account(std::string_view conta) {
    for (const auto& a : kAccounts)
        if (conta == a.conta) return a;
    throw DemoError("conta " + std::string(conta));
}

// True for the two cash rows (bank code 000, ledgers 311101 and 311102) and false for every bank
// account.
inline bool isCash(const BankAccount& a) { return std::string_view(a.banco) == "000"; }

// The local chart of accounts. 3111 holds the cash accounts, 3236 the retentions
// payable; the court's number and the court's parent account of each.
struct Account {
    const char* balco;
    const char* title;  // empty: never typed (deliberate problem)
    // 'D' or 'C' in every row; 611102 is a C row whose neighbours under 6111 are D.
    char dc;
    // Not unique: several accounts share a value, such as 1007 for 111101, 111102 and 111104.
    int seq;
    // The court's account this one rolls up to, written with dots; it is empty only for the six
    // roots ending in 00000.
    const char* parent;
};
// Sorted by ascending balco. Every ledger code used by kFichas, kRevenue and kAccounts has a row
// here, and 211199 is the only row with an empty title.
inline const Account kChart[] = {
    {"100000", "ATIVO", 'D', 1001, ""},
    {"110000", "ATIVO FINANCEIRO", 'D', 1002, "1.0.0.0.0.00.00"},
    {"111000", "DISPONÍVEL", 'D', 1003, "1.1.0.0.0.00.00"},
    {"111100", "BANCOS CONTA MOVIMENTO", 'D', 1006, "1.1.1.0.0.00.00"},
    {"111101", "BANCO DO BRASIL - FPM", 'D', 1007, "1.1.1.2.0.00.00"},
    {"111102", "BANCO DO BRASIL - ICMS E RECURSOS PRÓPRIOS", 'D', 1007, "1.1.1.2.0.00.00"},
    {"111103", "CAIXA ECONÔMICA FEDERAL - FUNDEB", 'D', 1009, "1.1.1.2.0.00.00"},
    {"111104", "BANESE - CÂMARA MUNICIPAL", 'D', 1007, "1.1.1.2.0.00.00"},
    {"111105", "BANESE - FUNDO MUNICIPAL DE SAÚDE", 'D', 1010, "1.1.1.2.0.00.00"},
    {"111106", "BANCO DO BRASIL - CONVÊNIOS", 'D', 1011, "1.1.1.2.0.00.00"},
    {"200000", "PASSIVO", 'C', 1020, ""},
    {"210000", "PASSIVO FINANCEIRO", 'C', 1021, "2.0.0.0.0.00.00"},
    {"211000", "OBRIGAÇÕES A PAGAR", 'C', 1022, "2.1.0.0.0.00.00"},
    {"211100", "CREDORES", 'C', 1023, "2.1.1.0.0.00.00"},
    {"211101", "FORNECEDORES E CREDORES DO EXERCÍCIO", 'C', 1024, "2.1.1.1.0.00.00"},
    {"211102", "RESTOS A PAGAR PROCESSADOS", 'C', 1025, "2.1.1.1.0.00.00"},
    {"211199", "", 'C', 1024, "2.1.1.1.0.00.00"},
    {"300000", "CONTAS DE TESOURARIA", 'D', 1003, ""},
    {"310000", "DISPONIBILIDADES EM CAIXA", 'D', 1003, "1.1.0.0.0.00.00"},
    {"311000", "CAIXA", 'D', 1004, "1.1.1.0.0.00.00"},
    {"311100", "CAIXA GERAL", 'D', 1004, "1.1.1.0.0.00.00"},
    {"311101", "CAIXA DA PREFEITURA", 'D', 1005, "1.1.1.1.0.00.00"},
    {"311102", "CAIXA DA CÂMARA", 'D', 1005, "1.1.1.1.0.00.00"},
    {"320000", "OBRIGAÇÕES EXTRAORÇAMENTÁRIAS", 'C', 1026, "2.1.0.0.0.00.00"},
    {"323000", "DEPÓSITOS E CONSIGNAÇÕES", 'C', 1026, "2.1.0.0.0.00.00"},
    {"323600", "CONSIGNAÇÕES A RECOLHER", 'C', 1027, "2.1.2.0.0.00.00"},
    {"323601", "INSS A RECOLHER", 'C', 1028, "2.1.2.1.0.00.00"},
    {"323603", "ISS RETIDO A RECOLHER", 'C', 1030, "2.1.2.1.0.00.00"},
    {"400000", "RECEITA ORÇAMENTÁRIA", 'C', 1040, ""},
    {"410000", "RECEITAS CORRENTES", 'C', 1041, "4.0.0.0.0.00.00"},
    {"411000", "RECEITA TRIBUTÁRIA", 'C', 1042, "4.1.0.0.0.00.00"},
    {"411100", "IMPOSTOS", 'C', 1042, "4.1.0.0.0.00.00"},
    {"411101", "IPTU", 'C', 1042, "4.1.0.0.0.00.00"},
    {"411102", "ITBI", 'C', 1042, "4.1.0.0.0.00.00"},
    {"411103", "ISS", 'C', 1042, "4.1.0.0.0.00.00"},
    {"413000", "RECEITA PATRIMONIAL", 'C', 1043, "4.1.0.0.0.00.00"},
    {"413100", "RECEITAS DE VALORES MOBILIÁRIOS", 'C', 1043, "4.1.0.0.0.00.00"},
    {"413101", "REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS", 'C', 1043, "4.1.0.0.0.00.00"},
    {"417000", "TRANSFERÊNCIAS CORRENTES", 'C', 1044, "4.1.0.0.0.00.00"},
    {"417200", "TRANSFERÊNCIAS INTERGOVERNAMENTAIS", 'C', 1044, "4.1.0.0.0.00.00"},
    {"417201", "COTA-PARTE DO FPM", 'C', 1044, "4.1.0.0.0.00.00"},
    {"417202", "COTA-PARTE DO ICMS", 'C', 1044, "4.1.0.0.0.00.00"},
    {"417203", "TRANSFERÊNCIAS DO FUNDEB", 'C', 1044, "4.1.0.0.0.00.00"},
    {"417204", "TRANSFERÊNCIAS DO SUS", 'C', 1044, "4.1.0.0.0.00.00"},
    {"500000", "DESPESA ORÇAMENTÁRIA", 'D', 1050, ""},
    {"510000", "DESPESAS CORRENTES", 'D', 1050, "3.0.0.0.0.00.00"},
    {"511000", "PESSOAL E ENCARGOS SOCIAIS", 'D', 1051, "3.0.0.0.0.00.00"},
    {"511100", "PESSOAL CIVIL", 'D', 1051, "3.0.0.0.0.00.00"},
    {"511101", "VENCIMENTOS E VANTAGENS FIXAS", 'D', 1051, "3.0.0.0.0.00.00"},
    {"511102", "OBRIGAÇÕES PATRONAIS", 'D', 1051, "3.0.0.0.0.00.00"},
    {"513000", "OUTRAS DESPESAS CORRENTES", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513100", "APLICAÇÕES DIRETAS", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513101", "MATERIAL DE CONSUMO", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513102", "SERVIÇOS DE TERCEIROS - PESSOA FÍSICA", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513103", "SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513104", "DIÁRIAS", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513105", "PASSAGENS E DESPESAS COM LOCOMOÇÃO", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513106", "AUXÍLIO-ALIMENTAÇÃO", 'D', 1052, "3.0.0.0.0.00.00"},
    {"513107", "SUBVENÇÕES SOCIAIS", 'D', 1052, "3.0.0.0.0.00.00"},
    {"520000", "DESPESAS DE CAPITAL", 'D', 1053, "3.0.0.0.0.00.00"},
    {"524000", "INVESTIMENTOS", 'D', 1053, "3.0.0.0.0.00.00"},
    {"524100", "APLICAÇÕES DIRETAS", 'D', 1053, "3.0.0.0.0.00.00"},
    {"524101", "OBRAS E INSTALAÇÕES", 'D', 1053, "3.0.0.0.0.00.00"},
    {"524102", "EQUIPAMENTOS E MATERIAL PERMANENTE", 'D', 1053, "3.0.0.0.0.00.00"},
    {"600000", "INTERFERÊNCIAS FINANCEIRAS", 'D', 1060, ""},
    {"611000", "TRANSFERÊNCIAS FINANCEIRAS", 'D', 1060, "6.0.0.0.0.00.00"},
    {"611100", "TRANSFERÊNCIAS A CÂMARA MUNICIPAL", 'D', 1060, "6.0.0.0.0.00.00"},
    {"611101", "TRANSFERÊNCIAS CONCEDIDAS", 'D', 1061, "6.0.0.0.0.00.00"},
    {"611102", "TRANSFERÊNCIAS RECEBIDAS", 'C', 1062, "6.0.0.0.0.00.00"},
};

// Deliberate marks suppliers 26 and 27, the ones kBlankCnpjSupplier and kBadCpfSupplier point at;
// Builder::suppliersFor selects suppliers by these values.
enum class Role { Servant, Construction, Office, Fuel, Medicine, School, Cleaning, Software, Food, Printing, Travel, Energy,
                  Furniture, Lab, Provider, Payroll, Inss, State, Federal, Association, Artist, Water, Deliberate };

// Rows with codtip 01 carry a codativ, and rows with 02 or 09 leave it empty.
struct Supplier {
    int codif;
    const char* codtip;
    const char* name;
    Role role;
    const char* street;
    const char* district;
    const char* city;
    const char* codativ;
};
// codif equals row position plus one for all 30 rows, which Builder::supplier() relies on, so a
// new supplier goes at the end with the next codif. Suppliers located in the municipality use
// kCity as their city.
inline const Supplier kSuppliers[] = {
    {1, "02", "JOSÉ CARLOS DOS SANTOS", Role::Servant, "RUA SÃO PEDRO, 45", "SÃO PEDRO", kCity, ""},
    {2, "01", "CONSTRUTORA ARACAJU LTDA", Role::Construction, "AV. HERMES FONTES, 1200", "SALGADO FILHO", "ARACAJU", "41"},
    {3, "01", "PAPELARIA E LIVRARIA SÃO JOSÉ LTDA", Role::Office, "RUA DA MATRIZ, 12", "CENTRO", kCity, "47"},
    {4, "01", "AUTO POSTO CONCEIÇÃO LTDA", Role::Fuel, "RODOVIA SE-170, KM 3", "ENTRADA DA CIDADE", kCity, "47"},
    {5, "01", "DISTRIBUIDORA DE MEDICAMENTOS SERGIPE LTDA", Role::Medicine, "AV. TANCREDO NEVES, 3500", "INÁCIO BARBOSA", "ARACAJU", "46"},
    {6, "01", "TRANSPORTE ESCOLAR DO AGRESTE LTDA", Role::School, "RUA JOÃO PESSOA, 230", "CENTRO", "ITABAIANA", "49"},
    {7, "01", "LIMPEZA URBANA NORDESTE LTDA", Role::Cleaning, "RUA ITABAIANINHA, 88", "CENTRO", "ARACAJU", "38"},
    {8, "01", "INFORMÁTICA E SISTEMAS SERGIPE LTDA", Role::Software, "AV. BARÃO DE MARUIM, 501", "SÃO JOSÉ", "ARACAJU", "62"},
    {9, "01", "MERCADINHO BOA ESPERANÇA LTDA", Role::Food, "RUA SETE DE SETEMBRO, 17", "CENTRO", kCity, "47"},
    {10, "01", "GRÁFICA E EDITORA CONCEIÇÃO LTDA", Role::Printing, "RUA DO COMÉRCIO, 77", "CENTRO", kCity, "18"},
    {11, "01", "AGÊNCIA DE VIAGENS TIRADENTES LTDA", Role::Travel, "RUA LARANJEIRAS, 410", "CENTRO", "ARACAJU", "79"},
    {12, "01", "ENERGISA SERGIPE - DISTRIBUIDORA DE ENERGIA S.A.", Role::Energy, "RUA MINISTRO APOLÔNIO SALES, 81", "INÁCIO BARBOSA", "ARACAJU", "35"},
    {13, "01", "CONSTRUTORA ITABAIANA LTDA", Role::Construction, "AV. OTONIEL DÓRIA, 900", "CENTRO", "ITABAIANA", "41"},
    {14, "01", "MÓVEIS E ELETRO ARAÚJO LTDA", Role::Furniture, "RUA SÃO PAULO, 66", "CENTRO", "LAGARTO", "47"},
    {15, "01", "LABORATÓRIO SÃO LUCAS LTDA", Role::Lab, "RUA DR. JOSÉ ALVES, 150", "CENTRO", kCity, "86"},
    {16, "02", "MARIA DAS GRAÇAS OLIVEIRA", Role::Servant, "RUA DA IGREJA, 9", "CENTRO", kCity, ""},
    {17, "02", "ANTÔNIO JOSÉ DE SOUZA", Role::Servant, "TRAVESSA BOA VISTA, 31", "BOA VISTA", kCity, ""},
    {18, "02", "FRANCISCA MARIA DA CONCEIÇÃO", Role::Provider, "RUA DO CRUZEIRO, 140", "CRUZEIRO", kCity, ""},
    {19, "02", "SILVANA MARIA ARAÚJO", Role::Provider, "RUA NOVA, 15", "SÃO PEDRO", kCity, ""},
    {20, "02", "JOÃO BATISTA DE OLIVEIRA", Role::Servant, "PRAÇA DA MATRIZ, 2", "CENTRO", kCity, ""},
    {21, "09", "SERVIDORES MUNICIPAIS - FOLHA DE PAGAMENTO", Role::Payroll, "PRAÇA DA MATRIZ, 100", "CENTRO", kCity, ""},
    {22, "09", "INSTITUTO NACIONAL DO SEGURO SOCIAL - INSS", Role::Inss, "PRAÇA GENERAL VALADÃO, 32", "CENTRO", "ARACAJU", ""},
    {23, "09", "GOVERNO DO ESTADO DE SERGIPE", Role::State, "PRAÇA FAUSTO CARDOSO, S/N", "CENTRO", "ARACAJU", ""},
    {24, "09", "FUNDO NACIONAL DE SAÚDE", Role::Federal, "ESPLANADA DOS MINISTÉRIOS, BLOCO G", "ZONA CÍVICO-ADMINISTRATIVA", "BRASÍLIA", ""},
    {25, "09", "ASSOCIAÇÃO DE MORADORES DO BAIRRO SÃO PEDRO", Role::Association, "RUA SÃO PEDRO, 200", "SÃO PEDRO", kCity, ""},
    {26, "01", "COMERCIAL SANTA RITA LTDA", Role::Deliberate, "RUA SANTA RITA, 5", "CENTRO", kCity, "47"},
    {27, "02", "RAIMUNDO NONATO FERREIRA", Role::Deliberate, "RUA DO CAMPO, 71", "ALTO", kCity, ""},
    {28, "01", "FORRÓ DO AGRESTE PRODUÇÕES ARTÍSTICAS LTDA", Role::Artist, "RUA DO FORRÓ, 300", "CENTRO", "CAMPINA GRANDE", "90"},
    {29, "01", "GÁS E ÁGUA MINERAL SÃO JOSÉ LTDA", Role::Water, "RUA DO MERCADO, 44", "CENTRO", kCity, "47"},
    {30, "02", "JOSEFA ALVES DOS SANTOS", Role::Servant, "RUA DAS FLORES, 23", "CENTRO", kCity, ""},
};

// Row 26 of kSuppliers, a codtip 01 supplier with role Deliberate.
inline constexpr int kBlankCnpjSupplier = 26;
// Row 27 of kSuppliers, a codtip 02 supplier with role Deliberate.
inline constexpr int kBadCpfSupplier = 27;

// code is three dot-separated groups of three digits.
struct Product {
    const char* code;
    const char* name;
    const char* unit;
};
// Sorted by code, and no code repeats.
inline const Product kProducts[] = {
    {"001.001.001", "PAPEL A4 BRANCO 75G - RESMA COM 500 FOLHAS", "RES"},
    {"001.001.002", "CANETA ESFEROGRÁFICA AZUL", "UND"},
    {"001.002.003", "CARTUCHO DE TINTA PARA IMPRESSORA JATO DE TINTA", "UND"},
    {"002.001.001", "GASOLINA COMUM", "LT"},
    {"002.001.002", "ÓLEO DIESEL", "LT"},
    {"003.001.001", "CIMENTO PORTLAND CP II - SACO DE 50 KG", "SC"},
    {"003.001.002", "AREIA LAVADA", "M3"},
    {"003.001.003", "PARALELEPÍPEDO GRANÍTICO", "MIL"},
    {"004.001.001", "DIPIRONA SÓDICA 500 MG - CAIXA COM 100 COMPRIMIDOS", "CX"},
    {"004.001.002", "AMOXICILINA 500 MG - CAIXA COM 21 CÁPSULAS", "CX"},
    {"005.001.001", "ARROZ BRANCO TIPO 1 - PACOTE DE 5 KG", "PCT"},
    {"005.001.002", "FEIJÃO CARIOCA - PACOTE DE 1 KG", "PCT"},
    {"006.001.001", "COMPUTADOR DE MESA COM MONITOR", "UND"},
    {"006.001.002", "IMPRESSORA LASER MONOCROMÁTICA", "UND"},
    {"007.001.001", "ÁGUA MINERAL - GARRAFÃO DE 20 LITROS", "UND"},
};

// clang-format on

}  // namespace tcese::demo
