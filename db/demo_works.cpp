// Works and their supervisors.

#include "db/demo_builder.h"

namespace tcese::demo {

// Builds works_ month by month, then writes CADOBRA, the supervisors and their links. works_ is
// also read by the bulk commitments, which match works by entity, date and bidding.
void Builder::works() {
    say("Obras");
    // The value is given in reais and stored in cents.
    auto add = [&](std::string number, int entity, std::string description, std::string location, Date d,
                   std::string regime, std::string numlic, std::string category, std::string type,
                   std::int64_t reaisValue, int term, int executor) {
        works_.push_back(Work{std::move(number), entity, std::move(description), std::move(location), d,
                              std::move(regime), std::move(numlic), std::move(category), std::move(type),
                              reaisValue * 100, term, executor});
    };
    // Returns an empty number when no bidding matches, which TN writes as NULL.
    auto biddingOf = [&](const std::string& object) {
        const Bidding* b = findBidding(object);
        return b ? b->numlic : std::string();
    };
    // February adds only work 11, March adds works 12–14, and each other month adds a road work
    // numbered 20 + m. For m = 5 that is "25" at 90,000 + 25,000 = 115,000 reais.
    for (int m = 1; m <= 12; ++m) {
        if (m == 2) {
            add("11", 1, "REFORMA DA ESCOLA MUNICIPAL TIRADENTES", "RUA TIRADENTES, 300 - CENTRO", ymd(year_, 2, 25),
                "02", biddingOf("REFORMA DA ESCOLA MUNICIPAL TIRADENTES"), "3 - REFORMA", "08 - EDIFICAÇÃO ESCOLAR",
                118500, 120, 2);
            continue;
        }
        if (m == 3) {
            add("12", 1, "PAVIMENTAÇÃO EM PARALELEPÍPEDO DAS RUAS DO BAIRRO SÃO PEDRO",
                "BAIRRO SÃO PEDRO - RUAS A, B E C", ymd(year_, 3, 20), "02",
                biddingOf("PAVIMENTAÇÃO EM PARALELEPÍPEDO DAS RUAS DO BAIRRO SÃO PEDRO"), "1 - CONSTRUÇÃO",
                "04 - PAVIMENTAÇÃO", 595000, 180, 2);
            add("13", 3, "CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO", "RUA SÃO PEDRO, S/N - BAIRRO SÃO PEDRO",
                ymd(year_, 3, 22), "02", biddingOf("CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO"),
                "1 - CONSTRUÇÃO", "08 - EDIFICAÇÃO DE SAÚDE", 248000, 240, 13);
            // Executor 0 and no bidding: the work is done directly.
            add("14", 1, "REFORMA DA PRAÇA DA MATRIZ", "PRAÇA DA MATRIZ - CENTRO", ymd(year_, 3, 5), "01", "",
                "3 - REFORMA", "05 - URBANIZAÇÃO DE PRAÇA", 35000, 60, 0);
            continue;
        }
        add(std::to_string(20 + m), 1, fmt("RECUPERAÇÃO DE ESTRADAS VICINAIS - TRECHO %d", m),
            fmt("ZONA RURAL - POVOADO %s", m % 2 ? "LAGOA SECA" : "CAMPO DO BRITO"), ymd(year_, m, 26), "02",
            biddingOf(fmt("RECUPERAÇÃO DE ESTRADAS VICINAIS - TRECHO %d", m)), "2 - RECUPERAÇÃO",
            "01 - ESTRADA VICINAL", 90000 + m * 5000, 90, 2);
    }
    auto& t = table("CADOBRA", {"NUMERO", "ANO", "EMPRESA", "DESCRICAO", "LOCALIZACAO", "DATA", "REG_EXEC", "NUMLIC",
                                "CATEGORIA", "TIPO", "VALOR", "PRAZO", "TIPO_EXEC", "DOC_EXEC"});
    for (const auto& w : works_) {
        // Direct works write NULL for the executor type and document.
        const bool direct = w.executor == 0;
        t({T(w.number), I(year_), I(w.entity), T(w.description), T(w.location), D(w.date), T(w.regime), TN(w.numlic),
           T(w.category), T(w.type), M(w.cents), I(w.term), direct ? NUL() : T("2 - PESSOA JURÍDICA"),
           direct ? NUL() : T(digitsOnly(supplierDocument(supplier(w.executor))))});
    }
    // The supervisors. The architect's CREA has no state (deliberate).
    auto& f = table("CADFISCAL", {"CODIGO", "CREA", "UF_CREA", "QUALIFICA", "CPF"});
    f({I(1), T("2705123456"), T("SE"), T("01 - ENGENHEIRO CIVIL"), T(cpfMask(completeCpf("388105472")))});
    f({I(2), T("1812345678"), NUL(), T("02 - ARQUITETO E URBANISTA"), T(cpfMask(completeCpf("672015348")))});
    f({I(3), T("2709876543"), T("SE"), T("01 - ENGENHEIRO CIVIL"), T(cpfMask(completeCpf("731559204")))});
    // Work 12 gets supervisors 1 and 2, work 13 gets supervisor 3, and every other work gets
    // supervisor 1.
    auto& of = table("CADOBRAFISCAL", {"NUMFISCAL", "NUMOBRA"});
    for (const auto& w : works_) {
        if (w.number == "12") {
            of({I(1), T(w.number)});
            of({I(2), T(w.number)});
        } else {
            of({I(w.number == "13" ? 3 : 1), T(w.number)});
        }
    }
}

}  // namespace tcese::demo
