// Contracts, agreements and waivers.

#include <set>
#include <tuple>

#include "db/demo_builder.h"

namespace tcese::demo {

// ---- contracts

void Builder::contracts() {
    say("Contratos");
    // Contract codes are the number padded to two digits plus the year, for example "05/" followed
    // by the year.
    auto code = [&](int n) { return fmt("%02d/%d", n, year_); };
    // Every contract is the prefeitura's.
    auto add = [&](int n, std::string object, std::int64_t cents, Date signedOn, std::string modality,
                   std::string numlic, std::string legal, std::string type, std::string work,
                   int supplier) -> Contract& {
        // The returned reference points into contracts_. The caller uses it before the next add,
        // because a later push_back can move the elements.
        contracts_.push_back(Contract{code(n),
                                      1,
                                      std::move(object),
                                      cents,
                                      signedOn,
                                      std::move(modality),
                                      std::move(numlic),
                                      std::move(legal),
                                      std::move(type),
                                      std::move(work),
                                      supplier,
                                      {},
                                      ""});
        return contracts_.back();
    };
    const Bidding& cleaning = bidding("CONTRATAÇÃO DE EMPRESA PARA COLETA DE LIXO E LIMPEZA DE LOGRADOUROS");
    // Contract 01 is added first because commitments later takes contracts_.front() as the
    // cleaning contract.
    add(1, "COLETA DE LIXO E LIMPEZA DE LOGRADOUROS PÚBLICOS", 41280000, ymd(year_, 1, 26),
        "MAT / SERV - TOMADA DE PREÇOS", cleaning.numlic, "LICITAÇÃO", "02 - SERVIÇOS", "", 7);
    Contract& software = add(2, "LICENÇA DE USO E MANUTENÇÃO DE SISTEMA DE CONTABILIDADE PÚBLICA", 2400000,
                             ymd(year_, 2, 5), "OUTROS", "", "DISPENSA ART. 24", "02 - SERVIÇOS", "", 8);
    // Setting annulled makes the CONTRATOS row carry the annulment date, the reason, a publication
    // date 3 days later and the vehicle.
    software.annulled = ymd(year_, 3, 16);
    software.annulReason = "RESCISÃO AMIGÁVEL A PEDIDO DA CONTRATADA";
    const Bidding& expediente = bidding("AQUISIÇÃO DE MATERIAL DE EXPEDIENTE PARA AS SECRETARIAS MUNICIPAIS");
    add(5, expediente.object, 2730000, ymd(year_, 3, 14), "MAT / SERV - CONVITE", expediente.numlic, "LICITAÇÃO",
        "01 - COMPRAS", "", expediente.winner);
    const Bidding& paving = bidding("PAVIMENTAÇÃO EM PARALELEPÍPEDO DAS RUAS DO BAIRRO SÃO PEDRO");
    add(6, "EXECUÇÃO DA " + paving.object, 58940000, ymd(year_, 3, 29), "OBRA TOMADA DE PREÇOS", paving.numlic,
        "LICITAÇÃO", "03 - OBRAS", "12", 2);
    add(7, "FORNECIMENTO EMERGENCIAL DE GÊNEROS ALIMENTÍCIOS PARA A MERENDA ESCOLAR", 1480000, ymd(year_, 3, 8),
        "OUTROS", "", "DISPENSA ART. 24", "01 - COMPRAS", "", 9);
    const Bidding& health = bidding("CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO");
    add(8, health.object, 24650000, ymd(year_, 3, 26), "OBRA CONCORRENCIA", health.numlic, "LICITAÇÃO", "03 - OBRAS",
        "13", 13);
    // Further contracts are numbered from 09. They come only from "CCO2" biddings opened after
    // March. Each is signed 7 days after opening, for 95% of the bid value, truncated.
    int n = 8;
    for (const auto& b : biddings_) {
        const int m = monthOf(b.opened);
        if (m <= 3 || std::string_view(b.modlic) != "CCO2") continue;
        add(++n, b.object, b.cents * 95 / 100, addDays(b.opened, 7), "MAT / SERV - CONVITE", b.numlic, "LICITAÇÃO",
            "01 - COMPRAS", "", b.winner);
    }

    auto& t = table("CONTRATOS", {"CODIGO", "OBJETO", "VALCON", "DTASSI", "DTPUBL", "VEICPUB", "VIGENI", "VIGENF",
                                  "MODALI", "NPROLI", "FLEGAL", "TIPOCO", "NUMOBRA", "EMPRESA", "CODIF", "DTANULA",
                                  "MOTIANU", "DTPUBANU", "VEICANU"});
    for (const auto& c : contracts_) {
        // Contracts tied to a work start 3 days after signing. Work 12 runs for 180 days, work 13
        // for 240 days, and every other contract ends on 31 December.
        const Date start = c.work.empty() ? c.signedOn : addDays(c.signedOn, 3);
        const Date end = c.work == "12"   ? addDays(start, 180)
                         : c.work == "13" ? addDays(start, 240)
                                          : ymd(year_, 12, 31);
        // Publication is always the day after signing.
        t({T(c.code), T(c.object), M(c.cents), D(c.signedOn), D(addDays(c.signedOn, 1)),
           T("QUADRO DE AVISOS DA PREFEITURA"), D(start), D(end), T(c.modality), TN(c.numlic), T(c.legal), T(c.type),
           TN(c.work), I(c.entity), I(c.supplier), DN(c.annulled), TN(c.annulReason),
           c.annulled ? D(addDays(*c.annulled, 3)) : NUL(), c.annulled ? T("QUADRO DE AVISOS DA PREFEITURA") : NUL()});
    }
    auto& a = table("CONTRATOSADITAMENTO", {"CONTRATO", "TERMO", "DESCRICAO", "VALOR", "DTLAN", "DATAENCERRAMENTO"});
    // 4128000 is exactly 10% of contract 01's value of 41280000. The second amendment adds no
    // value and extends the contract into the next year.
    a({T(code(1)), I(1), T("PRIMEIRO TERMO ADITIVO - ACRÉSCIMO DE 10% NO VALOR DO CONTRATO"), M(4128000),
       D(ymd(year_, 3, 10)), D(ymd(year_, 12, 31))});
    a({T(code(1)), I(2), T("SEGUNDO TERMO ADITIVO - PRORROGAÇÃO DO PRAZO DE VIGÊNCIA"), M(0), D(ymd(year_, 11, 28)),
       D(ymd(year_ + 1, 6, 30))});
    a({T(code(6)), I(1), T("PRIMEIRO TERMO ADITIVO - ACRÉSCIMO DE SERVIÇOS DE DRENAGEM"), M(6200000),
       D(ymd(year_, 8, 14)), D(ymd(year_, 11, 30))});
}

// ---- agreements

void Builder::agreements() {
    say("Convênios");
    auto& t = table("CADCONV", {"CONVENIO", "NUMCONV", "NOME", "ESPECIF", "VALOR", "DATA", "DTPUB", "DTVENC", "CONTA",
                                "TIPO", "NUMOBRA", "CODIF", "EMPRESA"});
    struct Agreement {
        int key;
        const char* number;
        const char* name;
        const char* object;
        // This value is in reais, unlike the other amounts, and is multiplied by 100 when it is
        // written.
        std::int64_t reaisValue;
        Date date;
        const char* work;
        int party;
        int entity;
        const char* type;
    };
    const Agreement list[] = {
        {1, "12", "CONVÊNIO SEINFRA - PAVIMENTAÇÃO", "PAVIMENTAÇÃO DE VIAS URBANAS DO BAIRRO SÃO PEDRO", 500000,
         ymd(year_, 3, 12), "12", 23, 1, "01"},
        {2, "13", "CONVÊNIO FNS - POSTO DE SAÚDE", "CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO", 200000,
         ymd(year_, 3, 18), "13", 24, 1, "02"},
        {3, "02", "CONVÊNIO SEED - TRANSPORTE ESCOLAR", "APOIO AO TRANSPORTE ESCOLAR DOS ALUNOS DA ZONA RURAL", 120000,
         ymd(year_, 1, 20), "", 23, 1, "01"},
        {4, "03", "CONVÊNIO SES - ATENÇÃO BÁSICA", "APOIO ÀS AÇÕES DE ATENÇÃO BÁSICA À SAÚDE", 90000, ymd(year_, 2, 10),
         "", 23, 3, "01"},
        {5, "15", "CONVÊNIO SEED - MERENDA ESCOLAR", "COMPLEMENTAÇÃO DA MERENDA ESCOLAR", 60000, ymd(year_, 6, 12), "",
         23, 1, "01"},
        {6, "18", "CONVÊNIO SEINFRA - ESTRADAS VICINAIS", "RECUPERAÇÃO DE ESTRADAS VICINAIS", 150000, ymd(year_, 9, 4),
         "29", 23, 1, "01"},
    };
    for (const auto& a : list) {
        // Entity 3's agreements use "300002-2". All the others use "34567-8".
        const std::string conta = a.entity == 3 ? "300002-2" : "34567-8";
        // Agreements are published 3 days after their date and all end on 31 December of the next
        // year.
        t({I(a.key), T(fmt("%s/%d", a.number, year_)), T(a.name), T(a.object), M(a.reaisValue * 100), D(a.date),
           D(addDays(a.date, 3)), D(ymd(year_ + 1, 12, 31)), T(conta), T(a.type), TN(a.work), I(a.party), I(a.entity)});
    }
    auto& ad = table("CADCONVADITAMENTO", {"CONVENIO", "TERMO", "DESCRICAO", "VALOR", "DTLAN", "DATAENCERRAMENTO"});
    // Amendment values here are already in cents and are written as they stand.
    ad({I(3), I(1), T("PRIMEIRO TERMO ADITIVO - PRORROGAÇÃO DE PRAZO E ACRÉSCIMO DE VALOR"), M(2500000),
        D(ymd(year_, 3, 23)), D(ymd(year_ + 1, 12, 31))});
    ad({I(1), I(1), T("PRIMEIRO TERMO ADITIVO - ACRÉSCIMO DE METAS"), M(5000000), D(ymd(year_, 10, 2)),
        D(ymd(year_ + 1, 12, 31))});
}

// ---- waivers

void Builder::waivers() {
    say("Dispensas e inexigibilidades");
    auto& t = table("DISPINEX", {"CODIGO",    "NUMDISP",  "MODALIDADE",   "TIPO_FUNDAM", "NUM_FUNDAM", "NUM_COMISSAO",
                                 "DT_INICIO", "OBJETO",   "BALSE_LEGAL",  "VALOR",       "DT_RETIF",   "DT_PUBL",
                                 "VEIC_PUBL", "NUMCONV",  "CPF_RESP",     "NOME_RESP",   "CARGO_RESP", "DESCR_RESP",
                                 "CANCELADO", "MOT_CANC", "DT_PUBL_CANC", "EMPRESA"});
    auto& part = table("PARTDISP", {"CODIGO", "CODIF", "ITEM", "CADPRO", "QUANT", "VALOR_TOTAL"});
    auto& cert = table("CERTDISP", {"CODIGO", "CODIF", "NCERT", "TIPO", "DT_CERT", "DT_VALI", "ESPECIF"});
    struct Waiver {
        int number;
        const char* modality;
        const char* act;
        Date start;
        std::string object;
        const char* basis;
        int agreement;
        int entity;
        std::optional<Date> cancelled;
        // Each pair indexes a supplier and an entry of kProducts.
        std::vector<std::pair<int, int>> items;  // supplier, product
    };
    std::vector<Waiver> list = {
        {12,
         "08",
         "02 - PORTARIA",
         ymd(year_, 3, 6),
         "AQUISIÇÃO EMERGENCIAL DE GÊNEROS ALIMENTÍCIOS PARA A MERENDA ESCOLAR",
         "04 - DISPENSAVEL, ART. 24, INCISO IV, LEI 8.666/93",
         1,
         1,
         {},
         {{9, 10}, {9, 11}, {29, 14}}},
        {13,
         "09",
         "01 - DECRETO",
         ymd(year_, 3, 19),
         "CONTRATAÇÃO DE SHOW ARTÍSTICO PARA AS FESTAS JUNINAS",
         "31 - INEXIGIVEL, ART. 25, INCISO III, LEI 8.666/93",
         4,
         1,
         {},
         {{28, 14}}},
        {8,
         "08",
         "02 - PORTARIA",
         ymd(year_, 2, 12),
         "AQUISIÇÃO DE MEDICAMENTOS PARA A FARMÁCIA BÁSICA",
         "02 - DISPENSAVEL, ART. 24, INCISO II, LEI 8.666/93",
         0,
         1,
         ymd(year_, 3, 7),
         {{5, 8}, {5, 9}}},
    };
    for (int m = 1; m <= 12; ++m) {
        // February and March are skipped because the fixed waivers above already cover them.
        if (m == 2 || m == 3) continue;
        // January is number 2. From April on the number is 15 + (m - 4) * 2, so April is 15, May
        // is 17 and December is 31.
        list.push_back({m == 1 ? 2 : 15 + (m - 4) * 2,
                        "08",
                        "02 - PORTARIA",
                        ymd(year_, m, 12),
                        fmt("AQUISIÇÃO DE MATERIAL DE PEQUENO VALOR - %s", kMonthNames[m - 1]),
                        "02 - DISPENSAVEL, ART. 24, INCISO II, LEI 8.666/93",
                        0,
                        1,
                        {},
                        {{3, 0}, {29, 14}}});
    }
    // Codes are 1-based positions in the list. The three fixed waivers take 1 to 3, and the
    // monthly ones follow.
    int code = 0;
    for (const auto& w : list) {
        ++code;
        std::int64_t total = 0;
        std::vector<std::tuple<int, int, std::int64_t, std::int64_t>> rows;  // supplier, product, quantity, cents
        for (const auto& [s, p] : w.items) {
            // The quantity is 10 to 200. The row value is the quantity times a unit amount of 300
            // to 4000, and the waiver's total is the sum of its rows.
            const std::int64_t q = rng_.between(10, 200);
            const std::int64_t v = q * rng_.between64(300, 4000);
            rows.emplace_back(s, p, q, v);
            total += v;
        }
        // Responsibles cycle with the code: code 1 gives 2, code 2 gives 3 and code 3 gives 1.
        const int resp = 1 + code % 3;
        t({I(code),
           T(fmt("%04d/%s", w.number, yy_.c_str())),
           T(w.modality),
           T(w.act),
           T(fmt("%03d%d", 40 + code, year_)),
           T(fmt("015%d", year_)),
           D(w.start),
           T(w.object),
           T(cut(w.basis, 35)),
           Value{Decimal::fromScaled(total * 100)},
           D(addDays(w.start, 2)),
           D(addDays(w.start, 3)),
           T("QUADRO DE AVISOS DA PREFEITURA"),
           IN(w.agreement),
           T(cpfMask(completeCpf(resp == 1   ? "203118476"
                                 : resp == 2 ? "618204731"
                                             : "527390164"))),
           T(resp == 1   ? "JOÃO BATISTA DE OLIVEIRA"
             : resp == 2 ? "HELENA MARIA FONTES"
                         : "ROBERTO CARLOS VIEIRA"),
           T(resp == 1   ? "PREFEITO MUNICIPAL"
             : resp == 2 ? "SECRETÁRIA MUNICIPAL DE EDUCAÇÃO"
                         : "SECRETÁRIO DE ADMINISTRAÇÃO"),
           T(resp == 1   ? "ADMINISTRADOR DE EMPRESAS"
             : resp == 2 ? "LICENCIADA EM PEDAGOGIA"
                         : "CONTADOR"),
           T(w.cancelled ? "S" : "N"),
           w.cancelled ? T("DESISTÊNCIA DO FORNECEDOR ANTES DA ENTREGA") : NUL(),
           DN(w.cancelled),
           I(w.entity)});
        int item = 0;
        std::set<int> certified;
        for (const auto& [s, p, q, v] : rows) {
            part({I(code), I(s), I(++item), T(kProducts[p].code), Value{Decimal::fromInt(q)}, M(v)});
            // The set makes certificates come out once per supplier per waiver. For waiver 12
            // (code 1), supplier 9 appears twice but gets a single INSS and FGTS pair, and
            // supplier 29 gets its own pair.
            if (!certified.insert(s).second) continue;
            // The certificate number is code * 1000 + supplier, so code 1 with supplier 9 gives
            // 001009. INSS certificates run from 20 days before the start to 160 days after. FGTS
            // certificates run from 15 days before to 15 days after.
            cert({I(code), I(s), T(fmt("CND-%d-%06d", year_, code * 1000 + s)), T("01 - INSS"),
                  D(addDays(w.start, -20)), D(addDays(w.start, 160)), NUL()});
            cert({I(code), I(s), T(fmt("CRF-%d-%06d", year_, code * 1000 + s)), T("02 - FGTS"),
                  D(addDays(w.start, -15)), D(addDays(w.start, 15)), NUL()});
            // Only the first waiver in the list adds the third certificate, for each of its
            // suppliers.
            if (code == 1)
                cert({I(code), I(s), T(fmt("CNDT-%d-%06d", year_, s)), T("99 - OUTRAS CERTIDÕES"),
                      D(addDays(w.start, -10)), D(addDays(w.start, 170)),
                      T("CERTIDÃO NEGATIVA DE DÉBITOS MUNICIPAIS")});
        }
    }
}

}  // namespace tcese::demo
