// Suppliers, products, commissions and biddings.

#include <map>

#include "db/demo_builder.h"

namespace tcese::demo {

// ---- suppliers and products

std::string Builder::supplierDocument(const Supplier& s) {
    // Each supplier's document is built once and cached by CODIF, so every later call returns the
    // same text. The branches are tried in order: CODIF 1 gets bare digits, the blank-CNPJ and
    // bad-CPF suppliers get their flaws, payroll suppliers share the CNPJ of kEntities[0], CODTIP
    // 02 gets a CPF, and all others get a CNPJ.
    if (auto it = supplierDocs_.find(s.codif); it != supplierDocs_.end()) return it->second;
    std::string doc;
    const std::string code = s.codtip;
    if (s.codif == 1) {
        doc = "12345678909";  // typed without punctuation
    } else if (s.codif == kBlankCnpjSupplier) {
        doc = "";
    } else if (s.codif == kBadCpfSupplier) {
        // The tenth character of the completed number is raised by one, with 9 wrapping to 0, and
        // the rest is kept. The masked result therefore differs from what completeCpf produced.
        const std::string ok = completeCpf("529982247");
        doc = cpfMask(ok.substr(0, 9) + (ok[9] == '9' ? "0" : std::string(1, static_cast<char>(ok[9] + 1))) +
                      ok.substr(10));
    } else if (s.role == Role::Payroll) {
        doc = cnpjMask(completeCnpj(kEntities[0].cnpjRoot));
    } else if (code == "02") {
        // Nine digits come from CODIF. For CODIF 2 the groups are 114, 326 and 258, giving
        // 114326258 before completeCpf.
        doc = cpfMask(
            completeCpf(fmt("%03d%03d%03d", 100 + s.codif * 7, 300 + s.codif * 13 % 600, 200 + s.codif * 29 % 700)));
    } else {
        // Twelve digits end in 0001. For CODIF 3 the groups are 13, 211 and 533, giving
        // 132115330001 before completeCnpj.
        doc = cnpjMask(
            completeCnpj(fmt("%02d%03d%03d0001", 10 + s.codif, 100 + s.codif * 37 % 900, 500 + s.codif * 11 % 400)));
    }
    supplierDocs_[s.codif] = doc;
    return doc;
}

void Builder::suppliers() {
    say("Fornecedores");
    auto& t = table("DESFOR", {"CODIF", "CODTIP", "INSMF", "NOME", "ENDER", "COMPL", "CEP", "CEPCI", "UF", "TELEF",
                               "FAX", "EMAIL", "INEST", "CODATIV", "PISPASEP"});
    for (const auto& s : kSuppliers) {
        // CODTIP 01 marks a company and 02 a person. A company gets e-mail, state registration and
        // activity; a person gets PIS/PASEP. Columns of the other kind, and all of them for any
        // other CODTIP, go NULL.
        const bool company = std::string_view(s.codtip) == "01";
        const bool person = std::string_view(s.codtip) == "02";
        const std::string city = s.city;
        // UF and CEP are picked by city name, and any unlisted city falls to SE and 49500-000. An
        // Aracaju CEP is derived from CODIF: CODIF 12 gives 49012-084.
        const std::string uf = city == "BRASÍLIA" ? "DF" : city == "CAMPINA GRANDE" ? "PB" : "SE";
        const std::string cep = city == std::string(kCity) ? kCep
                                : city == "ARACAJU"        ? fmt("490%02d-%03d", s.codif % 90, s.codif * 7 % 1000)
                                : city == "BRASÍLIA"       ? "70058-900"
                                : city == "CAMPINA GRANDE" ? "58400-000"
                                                           : "49500-000";
        std::string email;
        if (company) {
            std::string word;
            for (char c : std::string_view(s.name)) {
                if (c == ' ') break;
                if (c >= 'A' && c <= 'Z') word += static_cast<char>(c - 'A' + 'a');
            }
            email = "contato@" + word + fmt("%02d", s.codif) + ".com.br";
        }
        // The phone also comes from CODIF: CODIF 5 gives (79) 3205-1185.
        t({I(s.codif), T(s.codtip), T(supplierDocument(s)), T(s.name), T(s.street), T(s.district), T(cep), T(city),
           T(uf), T(fmt("(79) 32%02d-%04d", s.codif, 1000 + s.codif * 37)), NUL(), TN(email),
           company ? T(fmt("27.%03d.%03d-%d", 100 + s.codif * 17 % 800, s.codif * 31 % 1000, s.codif % 10)) : NUL(),
           company ? T(s.codativ) : NUL(),
           person ? T(fmt("1%02d.%05d.%02d-%d", s.codif, s.codif * 977 % 100000, s.codif % 100, s.codif % 9)) : NUL()});
    }
    auto& p = table("CADEST", {"CADPRO", "DISC1", "UNID1"});
    for (const auto& pr : kProducts) p({T(pr.code), T(pr.name), T(pr.unit)});
}

// ---- commissions

void Builder::commissions() {
    say("Comissões");
    auto& c = table("COMISSAO",
                    {"CODCOMISS", "PORTARIA", "DATA", "TIPO", "DT_INI_VIGE", "DT_FIM_VIGE", "DT_INI_PI", "DT_FIM_PI"});
    // 1: the permanent commission named in March; 2: the auctioneer, whose term of
    // the bidding register was never filled (deliberate); 3: last year's commission.
    c({I(1), T(fmt("015%d", year_)), D(ymd(year_, 3, 1)), T("1"), D(ymd(year_, 3, 1)), D(ymd(year_, 12, 31)),
       D(ymd(year_, 3, 1)), D(ymd(year_, 12, 31))});
    c({I(2), T(fmt("002%d", year_)), D(ymd(year_, 1, 5)), T("5"), D(ymd(year_, 1, 5)), D(ymd(year_, 12, 31)), NUL(),
       NUL()});
    // Commission 3 stays valid until February 28. That covers the January and February biddings
    // that biddings() assigns to it.
    c({I(3), T(fmt("041%d", year_ - 1)), D(ymd(year_ - 1, 12, 20)), T("1"), D(ymd(year_ - 1, 12, 20)),
       D(ymd(year_, 2, 28)), D(ymd(year_ - 1, 12, 20)), D(ymd(year_, 2, 28))});
    auto& m = table("MEMBROS", {"CODCOMISS", "CODIGO", "NOME", "CPF", "CARGO", "RG", "FORMACAO_PROF"});
    struct Member {
        int commission;
        const char* name;
        const char* cpf;
        const char* office;
        const char* background;
    };
    const Member members[] = {
        {1, "ANTÔNIO JOSÉ DE SOUZA", "161712093", "PRESIDENTE DA COMISSÃO - ASSISTENTE ADMINISTRATIVO",
         "BACHAREL EM DIREITO"},
        {1, "JOSEFA ALVES DOS SANTOS", "274826311", "MEMBRO - AGENTE ADMINISTRATIVO", "TÉCNICA EM CONTABILIDADE"},
        {1, "CARLOS EDUARDO MENEZES", "388105472", "MEMBRO - ENGENHEIRO CIVIL", "ENGENHARIA CIVIL"},
        {2, "MARIA DAS GRAÇAS OLIVEIRA", "453219876", "PREGOEIRA", "ADMINISTRAÇÃO DE EMPRESAS"},
        {3, "ANTÔNIO JOSÉ DE SOUZA", "161712093", "PRESIDENTE DA COMISSÃO - ASSISTENTE ADMINISTRATIVO",
         "BACHAREL EM DIREITO"},
        {3, "LUIZ CARLOS PRADO", "590344127", "MEMBRO - AGENTE ADMINISTRATIVO", "ENSINO MÉDIO"},
    };
    // seq numbers the members from 1 within each commission. Member 2 of commission 1 gets CODIGO
    // 2 and RG 1000000 + 2*12345 + 1 = 1024691.
    std::map<int, int> seq;
    for (const auto& x : members)
        m({I(x.commission), I(++seq[x.commission]), T(x.name), T(cpfMask(completeCpf(x.cpf))), T(x.office),
           T(fmt("%07d SSP/SE", 1000000 + seq[x.commission] * 12345 + x.commission)), T(x.background)});
}

// ---- biddings

int Builder::pickBidding(const char* modlic, const Date& until) {
    // Collects the indexes of biddings of the given modality opened on or before `until`, then
    // draws one through rng_. The result -1 means nothing fits, so callers must check it before
    // indexing biddings_.
    std::vector<int> fit;
    for (std::size_t i = 0; i < biddings_.size(); ++i)
        if (std::string_view(biddings_[i].modlic) == modlic && biddings_[i].opened <= until)
            fit.push_back(static_cast<int>(i));
    return fit.empty() ? -1 : rng_.pick(fit);
}

// Returns the first exact match in biddings_ order. Several biddings share an object text (fuel,
// specialized services); for fuel this is the March pregão 007.
const Bidding* Builder::findBidding(const std::string& object) const {
    for (const auto& b : biddings_)
        if (b.object == object) return &b;
    return nullptr;
}

// Same lookup, but a missing object throws DemoError naming it instead of returning null.
const Bidding& Builder::bidding(const std::string& object) const {
    if (const Bidding* b = findBidding(object)) return *b;
    throw DemoError("licitação " + object);
}

void Builder::biddings() {
    say("Licitações");
    const auto office = suppliersFor({Role::Office, Role::Printing, Role::Water});
    const auto fuel = suppliersFor({Role::Fuel, Role::Water});
    const auto food = suppliersFor({Role::Food, Role::Water});
    const auto services = suppliersFor({Role::Software, Role::Printing, Role::Lab, Role::School});
    const auto building = suppliersFor({Role::Construction});
    auto add = [&](int month, int day, const char* modlic, std::string object, std::int64_t reaisValue, int commission,
                   std::vector<int> suppliers, std::vector<int> products, std::string medium, bool published = true) {
        Bidding b;
        // NUMLIC is the running count plus one, so numbers follow the order of the add calls, not
        // the dates. March adds 005 on the 9th, 006 on the 21st, then 007 on the 15th.
        b.numlic = fmt("%03d/%d", static_cast<int>(biddings_.size()) + 1, year_);
        b.modlic = modlic;
        b.object = std::move(object);
        b.criterion = std::string_view(modlic) == "PP01" ? "Menor Preco Unitario" : "Menor Preco Global";
        b.cents = reaisValue * 100;
        b.opened = ymd(year_, month, day);
        // A published bidding is dated eight days before its opening. An unpublished one keeps an
        // empty date and gets NULL publication columns below.
        if (published) b.published = addDays(b.opened, -8);
        b.medium = std::move(medium);
        b.commission = commission;
        b.suppliers = std::move(suppliers);
        b.products = std::move(products);
        // The first supplier listed wins, so each call needs at least one supplier. The price loop
        // below also makes that supplier bid lowest.
        b.winner = b.suppliers.front();
        const std::string_view m(modlic);
        b.licit = m == "CCO2"   ? "MAT / SERV - CONVITE"
                  : m == "TOM3" ? "MAT / SERV - TOMADA"
                  : m == "TOM6" ? "OBRA TOMADA"
                  : m == "CCO5" ? "OBRA CONVITE"
                  : m == "CON4" ? "OBRA CONCORRENCIA"
                                : "PREGÃO PRESENCIAL";
        biddings_.push_back(std::move(b));
    };
    const std::string notice = "QUADRO DE AVISOS DA PREFEITURA";
    const std::string gazette = "DIÁRIO OFICIAL DO ESTADO DE SERGIPE";
    // Starts with `first`, then adds pool members in pool order, skipping it, until three are
    // held. Pool {3,5,8,9} with first 5 gives {5,3,8}; a smaller pool gives fewer.
    auto two = [&](const std::vector<int>& pool, int first) {
        std::vector<int> s{first};
        for (int c : pool)
            if (c != first && s.size() < 3) s.push_back(c);
        return s;
    };
    for (int m = 1; m <= 12; ++m) {
        // January and February fall in the term of last year's commission 3; from March,
        // commission 1 takes over.
        const int commission = m <= 2 ? 3 : 1;
        if (m == 3) {
            // 005: the March convite; 006: the paving of work 12, published without its
            // medium (deliberate); 007: the fuel pregão of commission 2 (deliberate).
            add(3, 9, "CCO2", "AQUISIÇÃO DE MATERIAL DE EXPEDIENTE PARA AS SECRETARIAS MUNICIPAIS", 28500, 1,
                two(office, 3), {0, 1, 2}, notice);
            add(3, 21, "TOM6", "PAVIMENTAÇÃO EM PARALELEPÍPEDO DAS RUAS DO BAIRRO SÃO PEDRO", 595000, 1, {2, 13},
                {5, 6, 7}, "");
            add(3, 15, "PP01", "AQUISIÇÃO DE COMBUSTÍVEL PARA A FROTA MUNICIPAL", 96000, 2, two(fuel, 4), {3, 4},
                gazette);
            continue;
        }
        if (m == 1) {
            add(1, 12, "TOM3", "CONTRATAÇÃO DE EMPRESA PARA COLETA DE LIXO E LIMPEZA DE LOGRADOUROS", 420000,
                commission, {7, 12}, {}, gazette);
            add(1, 22, "CCO2", "AQUISIÇÃO DE GÊNEROS ALIMENTÍCIOS PARA A MERENDA ESCOLAR", 64000, commission,
                two(food, 9), {10, 11}, notice);
            continue;
        }
        if (m == 2) {
            add(2, 6, "CON4", "CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO", 248000, commission, {13, 2}, {5, 6},
                gazette);
            add(2, 14, "TOM6", "REFORMA DA ESCOLA MUNICIPAL TIRADENTES", 120000, commission, {2, 13}, {5, 6}, gazette);
            continue;
        }
        // From April on, each month gets a convite on the 8th and a works tomada on the 24th. A
        // fuel pregão is added in June, September and December, and a services tomada in even
        // months. April's convite is worth 20000 + 4*1500 = 26000 reais.
        add(m, 8, "CCO2", fmt("AQUISIÇÃO DE MATERIAL DE CONSUMO - %s", kMonthNames[m - 1]), 20000 + m * 1500,
            commission, two(office, office[static_cast<std::size_t>(m) % office.size()]), {0, 1, 14}, notice);
        if (m % 3 == 0)
            add(m, 16, "PP01", "AQUISIÇÃO DE COMBUSTÍVEL PARA A FROTA MUNICIPAL", 90000, 2, two(fuel, 4), {3, 4},
                gazette);
        if (m % 2 == 0)
            add(m, 19, "TOM3", "CONTRATAÇÃO DE SERVIÇOS TÉCNICOS ESPECIALIZADOS", 60000 + m * 1000, commission,
                two(services, services[static_cast<std::size_t>(m) % services.size()]), {}, gazette);
        add(m, 24, "TOM6", fmt("RECUPERAÇÃO DE ESTRADAS VICINAIS - TRECHO %d", m), 90000 + m * 5000, commission,
            two(building, 2), {5, 6}, gazette);
    }

    auto& cadlic = table("CADLIC", {"NUMLIC", "ANO", "NUMERO", "MODLIC", "DISCR", "DISCR7", "VALOR", "DTORD", "DTPUB",
                                    "NROPUBL", "TIPOPUBL", "DATAE", "DTADJ", "DTHOM"});
    auto& cadpro = table("CADPRO", {"NUMLIC", "CADPRO", "ITEM", "CODIF", "QUAN1", "VAUN1", "VATO1", "SUBEM"});
    auto& prolic = table("PROLIC", {"NUMLIC", "CODIF"});
    auto& docs = table("DOCUMENTOS_RTF", {"NUMLIC", "NUMERO", "TIPO"});
    auto& link = table("LICITCOMISS", {"NUMLIC", "CODCOMISS"});
    // NROPUBL counts only published biddings, starting at 0101.
    int publication = 100;
    for (auto& b : biddings_) {
        // DTORD falls 12 days before the opening and DATAE is the opening. DTADJ comes 3 days
        // after it and DTHOM 5 days after.
        cadlic({T(b.numlic), I(year_), T(b.numlic), T(b.modlic), T(b.object), T(b.criterion), M(b.cents),
                D(addDays(b.opened, -12)), DN(b.published), b.published ? T(fmt("%04d", ++publication)) : NUL(),
                b.published ? TN(b.medium) : NUL(), D(b.opened), D(addDays(b.opened, 3)), D(addDays(b.opened, 5))});
        link({T(b.numlic), I(b.commission)});
        int item = 0;
        for (int p : b.products) {
            ++item;
            // Quantity ranges from 50 to 600 in steps of 10, and the unit price from 150 to 9000
            // centavos.
            const std::int64_t quantity = rng_.between(5, 60) * 10;
            const std::int64_t unit = rng_.between64(150, 9000);  // centavos
            for (std::size_t s = 0; s < b.suppliers.size(); ++s) {
                // Each later supplier adds another twentieth of the unit. A unit of 2000 gives
                // bids of 2000, 2100 and 2200, and SUBEM 1 marks the first.
                const std::int64_t price = unit + static_cast<std::int64_t>(s) * unit / 20;  // the first bids lowest
                cadpro({T(b.numlic), T(kProducts[p].code), I(item), I(b.suppliers[s]),
                        Value{Decimal::fromInt(quantity)}, M(price), M(price * quantity), T(s == 0 ? "1" : "0")});
            }
        }
        // Every participant, winner or not, gets a PROLIC row and a DOCUMENTOS_RTF row of type 6.
        for (int s : b.suppliers) {
            prolic({T(b.numlic), I(s)});
            docs({T(b.numlic), I(s), T("6")});
        }
    }
}

}  // namespace tcese::demo
