// The court's tables and the budget parameters.
#include "db/demo_court.h"

#include <iterator>
#include <utility>

#include "data/datapacket.h"
#include "db/demo_support.h"
#include "engine/orcparams.h"

namespace fs = std::filesystem;

namespace tcese::demo {

namespace {

// clang-format off

// The court's expense codes: the mapped elements, an aggregate that takes no
// postings and one code deactivated before the demo year.
struct CourtCode {
    // Code written to CODRE, at most 8 characters in the table built below.
    const char* code;
    const char* name;
    // Year of deactivation as text, written to ANO_DESATIVA; an empty string leaves the code
    // active.
    const char* deactivated;
    // Written to SITUACAO_ITEM; "N" marks the aggregates that take no postings.
    const char* situacao;
};
// Rows are written in this order, so the table lists the codes exactly as declared here.
const CourtCode kCourtExpense[] = {
    {"31900000", "APLICAÇÕES DIRETAS - PESSOAL E ENCARGOS", "", "N"},
    {"31901100", "VENCIMENTOS E VANTAGENS FIXAS - PESSOAL CIVIL", "", ""},
    {"31901300", "OBRIGAÇÕES PATRONAIS", "", ""},
    {"33504300", "SUBVENÇÕES SOCIAIS", "", ""},
    {"33900000", "APLICAÇÕES DIRETAS - OUTRAS DESPESAS CORRENTES", "", "N"},
    {"33901400", "DIÁRIAS - CIVIL", "", ""},
    {"33903000", "MATERIAL DE CONSUMO", "", ""},
    {"33903300", "PASSAGENS E DESPESAS COM LOCOMOÇÃO", "", ""},
    {"33903600", "OUTROS SERVIÇOS DE TERCEIROS - PESSOA FÍSICA", "", ""},
    {"33903700", "LOCAÇÃO DE MÃO-DE-OBRA", "2006", ""},
    {"33903900", "OUTROS SERVIÇOS DE TERCEIROS - PESSOA JURÍDICA", "", ""},
    {"33904600", "AUXÍLIO-ALIMENTAÇÃO", "", ""},
    {"44905100", "OBRAS E INSTALAÇÕES", "", ""},
    {"44905200", "EQUIPAMENTOS E MATERIAL PERMANENTE", "", ""},
};

// The court's revenue codes. ITBI (11120800) and the bank interest (13250100) are
// found by zeroing; 17210000 takes no postings.
const CourtCode kCourtRevenue[] = {
    {"11120000", "IMPOSTOS SOBRE O PATRIMÔNIO E A RENDA", "", ""},
    {"11120200", "IMPOSTO PREDIAL E TERRITORIAL URBANO - IPTU", "", ""},
    {"11130500", "IMPOSTO SOBRE SERVIÇOS - ISS", "", ""},
    {"13250000", "REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS", "", ""},
    {"17210000", "TRANSFERÊNCIAS DA UNIÃO", "", "N"},
    {"17210102", "COTA-PARTE DO FUNDO DE PARTICIPAÇÃO DOS MUNICÍPIOS", "", ""},
    {"17213300", "TRANSFERÊNCIAS DE RECURSOS DO SUS", "", ""},
    {"17220000", "TRANSFERÊNCIAS DOS ESTADOS", "2006", ""},
    {"17220101", "COTA-PARTE DO ICMS", "", ""},
    {"17240100", "TRANSFERÊNCIAS DO FUNDEB", "", ""},
};

// One chart row: seq goes to nu_SequencialTC, code and name to the account columns, subtipo to the
// two-character SqSubTipo.
struct CourtAccount {
    int seq;
    const char* code;
    const char* name;
    const char* deactivated;
    const char* subtipo;
};
// Sequence numbers jump between groups (1012 to 1020, 1030 to 1040), so they are not contiguous.
const CourtAccount kCourtChart[] = {
    {1001, "1.0.0.0.0.00.00", "ATIVO", "", "00"},
    {1002, "1.1.0.0.0.00.00", "ATIVO FINANCEIRO", "", "00"},
    {1003, "1.1.1.0.0.00.00", "DISPONÍVEL", "", "00"},
    {1004, "1.1.1.1.0.00.00", "CAIXA", "", "01"},
    {1005, "1.1.1.1.1.00.00", "CAIXA - RECURSOS ORDINÁRIOS", "", "01"},
    {1006, "1.1.1.2.0.00.00", "BANCOS CONTA MOVIMENTO", "", "02"},
    {1007, "1.1.1.2.1.01.00", "BANCOS - RECURSOS ORDINÁRIOS", "", "02"},
    {1008, "1.1.1.2.1.02.00", "BANCOS - RECURSOS VINCULADOS", "", "02"},
    {1009, "1.1.1.2.1.03.00", "BANCOS - FUNDEB", "", "02"},
    {1010, "1.1.1.2.1.04.00", "BANCOS - SAÚDE", "", "02"},
    {1011, "1.1.1.2.1.05.00", "BANCOS - CONVÊNIOS", "", "02"},
    {1012, "1.1.1.2.9.00.00", "BANCOS - OUTRAS CONTAS", "2006", "02"},
    {1020, "2.0.0.0.0.00.00", "PASSIVO", "", "00"},
    {1021, "2.1.0.0.0.00.00", "PASSIVO FINANCEIRO", "", "00"},
    {1022, "2.1.1.0.0.00.00", "OBRIGAÇÕES A PAGAR", "", "00"},
    {1023, "2.1.1.1.0.00.00", "CREDORES", "", "03"},
    {1024, "2.1.1.1.1.01.00", "FORNECEDORES DO EXERCÍCIO", "", "03"},
    {1025, "2.1.1.1.1.02.00", "RESTOS A PAGAR PROCESSADOS", "", "03"},
    {1026, "2.1.2.0.0.00.00", "DEPÓSITOS", "", "04"},
    {1027, "2.1.2.1.0.00.00", "CONSIGNAÇÕES", "", "04"},
    {1028, "2.1.2.1.1.01.00", "PREVIDÊNCIA SOCIAL - INSS", "", "04"},
    {1029, "2.1.2.1.1.02.00", "IMPOSTO DE RENDA RETIDO NA FONTE", "", "04"},
    {1030, "2.1.2.1.1.03.00", "ISS RETIDO NA FONTE", "", "04"},
    {1040, "4.0.0.0.0.00.00", "RECEITA", "", "05"},
    {1041, "4.1.0.0.0.00.00", "RECEITAS CORRENTES", "", "05"},
    {1042, "4.1.1.0.0.00.00", "RECEITA TRIBUTÁRIA", "", "05"},
    {1043, "4.1.3.0.0.00.00", "RECEITA PATRIMONIAL", "", "05"},
    {1044, "4.1.7.0.0.00.00", "TRANSFERÊNCIAS CORRENTES", "", "05"},
    {1050, "3.0.0.0.0.00.00", "DESPESA", "", "06"},
    {1051, "3.3.1.0.0.00.00", "PESSOAL E ENCARGOS SOCIAIS", "", "06"},
    {1052, "3.3.3.0.0.00.00", "OUTRAS DESPESAS CORRENTES", "", "06"},
    {1053, "3.4.4.0.0.00.00", "INVESTIMENTOS", "", "06"},
    {1060, "6.0.0.0.0.00.00", "INTERFERÊNCIAS FINANCEIRAS", "", "07"},
    {1061, "6.1.1.0.0.00.00", "TRANSFERÊNCIAS FINANCEIRAS CONCEDIDAS", "", "07"},
    {1062, "6.2.1.0.0.00.00", "TRANSFERÊNCIAS FINANCEIRAS RECEBIDAS", "", "07"},
};

// clang-format on

// A datapacket of the given fields and rows, each row's values in field order.
RecordSet courtTable(std::vector<FieldDef> fields, const std::vector<std::vector<Value>>& rows) {
    // All fields must be added before createDataSet; then each row is appended, filled and posted
    // in turn.
    RecordSet rs;
    for (auto& f : fields) rs.addField(std::move(f));
    rs.createDataSet();
    for (const auto& row : rows) {
        rs.append();
        // Values are set by position, so each row's vector must follow the order of `fields`; a
        // shorter row leaves the remaining fields unset.
        for (std::size_t i = 0; i < row.size(); ++i) rs.field(static_cast<int>(i)).setValue(row[i]);
        rs.post();
    }
    return rs;
}

// Reads n entries from `codes`; every row gets ANO_ATIVA "2002" and an empty REDUTOR, and only the
// code, name, deactivation and situation vary.
RecordSet courtCodeTable(const CourtCode* codes, std::size_t n) {
    std::vector<std::vector<Value>> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back(
            {T(codes[i].code), T(codes[i].name), T("2002"), T(codes[i].deactivated), T(codes[i].situacao), T("")});
    // Widths: CODRE 8, NOMRE 50, the years 4, SITUACAO_ITEM and REDUTOR 1 character.
    return courtTable({{"CODRE", FieldType::String, 8},
                       {"NOMRE", FieldType::String, 50},
                       {"ANO_ATIVA", FieldType::String, 4},
                       {"ANO_DESATIVA", FieldType::String, 4},
                       {"SITUACAO_ITEM", FieldType::String, 1},
                       {"REDUTOR", FieldType::String, 1}},
                      rows);
}

// Every account gets activation year "2005"; the other columns come from kCourtChart in order.
RecordSet courtChartTable() {
    std::vector<std::vector<Value>> rows;
    for (const auto& a : kCourtChart)
        rows.push_back({I(a.seq), T(a.code), T(a.name), T("2005"), T(a.deactivated), T(a.subtipo)});
    return courtTable({{"nu_SequencialTC", FieldType::Int32},
                       {"cd_ContaTC", FieldType::String, 20},
                       {"de_ContaTC", FieldType::String, 100},
                       {"dt_AnoAtivacao", FieldType::String, 4},
                       {"dt_AnoDesativacao", FieldType::String, 4},
                       {"SqSubTipo", FieldType::String, 2}},
                      rows);
}

}  // namespace

// The fiscal risks annex (NOME_ARQ_RISCO) is left blank: a deliberate problem.
void writeBudgetParameters(const fs::path& file, int year) {
    // A single-row datapacket whose fields come from orcParamFieldDefs; the values below are set
    // by field name, so their order does not matter.
    RecordSet rs;
    for (auto& d : orcParamFieldDefs()) rs.addField(std::move(d));
    rs.createDataSet();
    rs.append();
    // Every value is passed as text through setAsString, numbers included.
    auto set = [&](const char* name, const std::string& text) { rs.field(name).setAsString(text); };
    // Two-digit year: for year 2007, yy(year - 2) gives "05", so LEI_PPA becomes "1180/05".
    auto yy = [](int y) { return fmt("%02d", y % 100); };
    set("LEI_PPA", "1180/" + yy(year - 2));
    set("DTPUBLICACAO_PPA", fmt("20/12/%d", year - 2));
    set("LEI_LDO", "1245/" + yy(year - 1));
    set("DTPUBLICACAO_LDO", fmt("14/07/%d", year - 1));
    set("LEI_ORC", "1262/" + yy(year - 1));
    set("DTPUBLICACAO_ORC", fmt("22/12/%d", year - 1));
    set("PERC_SUPLEMENTACAO", "20");
    set("PERC_LIM_OP_CRED", "16");
    set("ATO_DET_DESPESA", "3");
    set("DT_ATO_DET_DESPESA", fmt("02/01/%d", year));
    set("NOME_ARQ_PPA", fmt("LEIPPA%d.DOC", year - 2));
    set("NOME_ARQ_LDO", fmt("LEILDO%d.DOC", year));
    set("NOME_ARQ_ORC", fmt("LEIORC%d.DOC", year));
    set("NOME_ARQ_METAS", fmt("ANEXOMETAS%d.DOC", year));
    set("DATA_ENV_LEG_PPA", fmt("31/08/%d", year - 2));
    set("DATA_APROV_LEG_PPA", fmt("15/12/%d", year - 2));
    set("DATA_ENV_LEG_LDO", fmt("15/04/%d", year - 1));
    set("DATA_APROV_LEG_LDO", fmt("30/06/%d", year - 1));
    set("DATA_ENV_LEG_ORC", fmt("29/09/%d", year - 1));
    set("DATA_APROV_LEG_ORC", fmt("15/12/%d", year - 1));
    set("PERC_MIN_EDU", "25");
    set("PERC_MAX_PESSOAL", "54");
    set("PPA_NOVO_ALTERADO", "0");
    // The row is posted before saving so that the filled values are part of the dataset written to
    // `file`.
    rs.post();
    saveOrcParams(rs, file);
}

std::vector<fs::path> writeCourtTables(const fs::path& tableDir) {
    // All three recordsets are built before anything is written.
    const std::pair<const char*, RecordSet> tables[] = {
        {"PLANO_CONTAS_SE.XML", courtChartTable()},
        {"DESPESA_TCESE.XML", courtCodeTable(kCourtExpense, std::size(kCourtExpense))},
        {"RECEITA_TCESE.XML", courtCodeTable(kCourtRevenue, std::size(kCourtRevenue))},
    };
    std::vector<fs::path> files;
    // Each table is saved to tableDir/name; the returned paths follow the array order: chart,
    // expense, revenue.
    for (const auto& [name, rs] : tables) {
        saveDatapacket(rs, tableDir / name);
        files.push_back(tableDir / name);
    }
    return files;
}

}  // namespace tcese::demo
