// The movement of an ordinary month, multiplied by the scale.

#include "db/demo_builder.h"

namespace tcese::demo {

// Two passes. First, one commitment per payroll or employer appropriation for each scale unit.
// Then weighted random appropriations from `others` until 50 × scale_ commitments are counted.
void Builder::bulkCommitments(int month) {
    const int y = year_;
    struct Choice {
        int ficha;
        int weight;
    };
    // Weights sum to 85; a weight of 12 makes ficha 12 six times as likely as a weight of 2. Built
    // once because it is static.
    static const std::vector<Choice> others = {{3, 2},  {4, 3},  {5, 3},  {7, 3},  {8, 1},   {9, 4},  {12, 12},
                                               {13, 5}, {14, 8}, {15, 1}, {16, 2}, {18, 10}, {19, 6}, {20, 2},
                                               {21, 2}, {22, 2}, {23, 3}, {26, 8}, {27, 3},  {28, 4}, {29, 1}};
    int totalWeight = 0;
    for (const auto& c : others) totalWeight += c.weight;

    // Supplier pools by role, from which rng_.pick draws the creditor code.
    const auto office = suppliersFor({Role::Office, Role::Printing, Role::Water, Role::Fuel, Role::Food});
    const auto medicine = suppliersFor({Role::Medicine});
    const auto services =
        suppliersFor({Role::School, Role::Software, Role::Printing, Role::Energy, Role::Lab, Role::Cleaning});
    const auto people = suppliersFor({Role::Provider});
    const auto servants = suppliersFor({Role::Servant});
    const auto building = suppliersFor({Role::Construction});
    const auto furniture = suppliersFor({Role::Furniture});

    // Last day of the month, which bounds every random date below.
    const int days = lastDay(y, month);
    int made = 0;
    // Payroll and employer contributions: one per appropriation and scale unit.
    for (const auto& f : kFichas) {
        if (f.kind != Kind::Payroll && f.kind != Kind::Employer) continue;
        for (int k = 0; k < scale_; ++k) {
            Commitment c;
            c.entity = f.entity;
            c.ficha = f.ficha;
            // Day 20 to 25, capped at the month's last day.
            c.date = ymd(y, month, std::min(days, 20 + rng_.between(0, 5)));
            // Integer steps truncate. Example: dotacReais 1,200,000 and scale_ 2 give 120,000,000
            // / 12 / 2 = 5,000,000 cents, then at 95 % give 4,750,000 cents.
            c.cents = f.dotacReais * 100 / 12 / scale_ * rng_.between(90, 100) / 100;
            c.codif = f.kind == Kind::Payroll ? 21 : 22;
            c.tpem = "ES";
            c.licit = "DISPENSA";
            c.proc = nextProc();
            c.produ = fmt("%s - %s/%d",
                          f.kind == Kind::Payroll ? "FOLHA DE PAGAMENTO DOS SERVIDORES" : "OBRIGAÇÕES PATRONAIS - INSS",
                          kMonthNames[month - 1], y);
            c.document = f.kind == Kind::Payroll ? "FOLHA DE PAGAMENTO" : "GUIA DA PREVIDÊNCIA SOCIAL";
            // Payroll is settled before being added, with the same flag the allowances use below.
            settle(c, true);
            add(std::move(c));
            ++made;
        }
    }
    // The target includes the payroll commitments already made, so only the remainder is random.
    const int target = 50 * scale_;
    for (; made < target; ++made) {
        // Weighted draw. With w = 6: 6−2 = 4, 4−3 = 1, 1−3 = −2, so ficha 5 is chosen. Since w
        // never exceeds totalWeight, f is always set.
        int w = rng_.between(1, totalWeight);
        const Ficha* f = nullptr;
        for (const auto& c : others) {
            if ((w -= c.weight) <= 0) {
                f = &ficha(c.ficha);
                break;
            }
        }
        Commitment c;
        c.entity = f->entity;
        c.ficha = f->ficha;
        c.date = ymd(y, month, rng_.between(1, days));
        c.proc = nextProc();
        c.licit = "DISPENSA ART. 24";
        // Numbers the dispensation 0001–0040 over the two-digit year.
        auto dispensa = [&] { c.numlicmod = fmt("%04d/%s", rng_.between(1, 40), yy_.c_str()); };
        // Uses a bidding of the given modality open by the date. If there is none (negative
        // index), it falls back to `fallbackLicit` with a dispensation number. Otherwise the last
        // non-annulled contract of that bidding signed by the date is attached and tpem becomes
        // "GL".
        auto bid = [&](const char* modlic, const char* fallbackLicit) {
            const int b = pickBidding(modlic, c.date);
            if (b < 0) {
                c.licit = fallbackLicit;
                dispensa();
                return;
            }
            c.licit = biddings_[static_cast<std::size_t>(b)].licit;
            c.numlic = biddings_[static_cast<std::size_t>(b)].numlic;
            for (const auto& k : contracts_)
                if (k.numlic == c.numlic && k.signedOn <= c.date && !k.annulled) {
                    c.contrato = k.code;
                    c.tpem = "GL";
                }
        };
        const int invoice = rng_.between(100, 99999);
        switch (f->kind) {
            case Kind::Material:
            case Kind::Equipment: {
                const bool equipment = f->kind == Kind::Equipment;
                // 150 to 20,000 reais for equipment or 15,000 for material, plus 0–99 cents.
                c.cents = rng_.between64(150, equipment ? 20000 : 15000) * 100 + rng_.between(0, 99);
                c.codif = equipment ? rng_.pick(furniture) : f->entity == 3 ? rng_.pick(medicine) : rng_.pick(office);
                // r 1–7 (70 %) is a dispensation, 8–9 (20 %) uses CCO2 and 10 (10 %) uses PP01.
                const int r = rng_.between(1, 10);
                if (r <= 7)
                    dispensa();
                else if (r <= 9)
                    bid("CCO2", "DISPENSA ART. 24");
                else
                    bid("PP01", "DISPENSA ART. 24");
                c.produ = fmt(
                    "%s - %s",
                    equipment ? "AQUISIÇÃO DE EQUIPAMENTOS E MATERIAL PERMANENTE" : "AQUISIÇÃO DE MATERIAL DE CONSUMO",
                    ficha(c.ficha).entity == 3 ? "FUNDO MUNICIPAL DE SAÚDE" : kMonthNames[month - 1]);
                c.document = fmt("NOTA FISCAL %d", invoice);
                break;
            }
            case Kind::ServicePJ:
                c.cents = rng_.between64(500, 40000) * 100 + rng_.between(0, 99);
                c.codif = rng_.pick(services);
                // Overall: 50 % dispensation, 30 % TOM3, 20 % CCO2.
                if (rng_.percent(50))
                    dispensa();
                else
                    bid(rng_.percent(60) ? "TOM3" : "CCO2", "DISPENSA ART. 24");
                c.produ = fmt("PRESTAÇÃO DE SERVIÇOS - %s/%d", kMonthNames[month - 1], y);
                c.document = fmt("NOTA FISCAL DE SERVIÇO %d", invoice);
                break;
            case Kind::ServicePF:
                c.cents = rng_.between64(300, 5000) * 100;
                c.codif = rng_.pick(people);
                dispensa();
                c.produ = fmt("SERVIÇOS PRESTADOS POR PESSOA FÍSICA - %s/%d", kMonthNames[month - 1], y);
                c.document = fmt("RECIBO %d", invoice);
                break;
            case Kind::Allowance: {
                Travel t;
                const int n = rng_.between(1, 4);
                // Daily rate in cents (150, 180 or 220 reais) for n = 1–4 days; three days at
                // 18000 give 54000 cents.
                const std::int64_t rate = rng_.pick(std::vector<std::int64_t>{15000, 18000, 22000});
                t.allowances.assign(static_cast<std::size_t>(n), rate);
                t.destination =
                    rng_.pick(std::vector<std::string>{"ARACAJU/SE", "SALVADOR/BA", "MACEIÓ/AL", "BRASÍLIA/DF"});
                t.reason = "PARTICIPAR DE REUNIÃO DE TRABALHO E ACOMPANHAR PROCESSOS DO MUNICÍPIO";
                t.leave = c.date;
                // The return date is n−1 days after leaving, kept inside the year.
                t.back = within(addDays(c.date, n - 1), y);
                t.registration = fmt("%06d", rng_.between(1, 900));
                c.codif = rng_.pick(servants);
                t.traveller = supplier(c.codif).name;
                c.cents = rate * n;
                c.travel = t;
                c.licit = "DISPENSA";
                c.produ = fmt("DIÁRIAS - VIAGEM A %s", t.destination.c_str());
                c.document = "RELATÓRIO DE VIAGEM";
                break;
            }
            case Kind::Ticket: {
                Travel t;
                c.cents = rng_.between64(250, 1800) * 100;
                t.ticket = fmt("957-%010d", rng_.between(100000, 999999999));
                t.ticketCents = c.cents;
                t.ticketDate = c.date;
                t.destination = "BRASÍLIA/DF";
                t.reason = "AUDIÊNCIA EM ÓRGÃO FEDERAL";
                // Leaves three days and returns five days after the commitment, both clamped to
                // the year.
                t.leave = within(addDays(c.date, 3), y);
                t.back = within(addDays(c.date, 5), y);
                t.registration = "000001";
                t.traveller = supplier(20).name;
                t.issuer = cnpjMask(completeCnpj("097534120001"));
                t.allowances = {c.cents};
                c.travel = t;
                c.codif = 11;
                c.licit = "DISPENSA";
                c.produ = "PASSAGEM AÉREA PARA O PREFEITO MUNICIPAL";
                c.document = "BILHETE DE PASSAGEM AÉREA";
                break;
            }
            case Kind::Grant:
                c.cents = rng_.between64(1000, 8000) * 100;
                c.codif = 25;
                c.licit = "DISPENSA";
                c.produ = "SUBVENÇÃO SOCIAL À ASSOCIAÇÃO DE MORADORES";
                c.document = "RECIBO DE SUBVENÇÃO";
                break;
            case Kind::Food:
                c.cents = rng_.between64(800, 3000) * 100;
                c.codif = 21;
                c.licit = "DISPENSA";
                c.produ = fmt("AUXÍLIO-ALIMENTAÇÃO DOS SERVIDORES - %s", kMonthNames[month - 1]);
                c.document = "FOLHA DO AUXÍLIO-ALIMENTAÇÃO";
                break;
            case Kind::Works: {
                // 10,000 to 120,000 reais.
                c.cents = rng_.between64(10000, 120000) * 100;
                std::vector<const Work*> open;
                // School works are charged to the education appropriation, the others to urban works.
                for (const auto& w : works_) {
                    const bool school = w.description.find("ESCOLA") != std::string::npos;
                    if (w.entity == f->entity && w.date <= c.date && !w.numlic.empty() && school == (f->ficha == 20))
                        open.push_back(&w);
                }
                c.document = fmt("BOLETIM DE MEDIÇÃO E NOTA FISCAL %d", invoice);
                // With no matching work, a building supplier under dispensation is charged for
                // maintenance instead.
                if (open.empty()) {
                    c.codif = rng_.pick(building);
                    dispensa();
                    c.produ = "SERVIÇOS DE MANUTENÇÃO DE PRÉDIOS PÚBLICOS";
                    break;
                }
                // The work's executor becomes the creditor; the last matching bidding and contract
                // win.
                const Work& w = *open[static_cast<std::size_t>(rng_.between(0, static_cast<int>(open.size()) - 1))];
                c.codobra = w.number;
                c.codif = w.executor;
                c.numlic = w.numlic;
                for (const auto& b : biddings_)
                    if (b.numlic == w.numlic) c.licit = b.licit;
                for (const auto& k : contracts_)
                    if (k.work == w.number && k.signedOn <= c.date) c.contrato = k.code;
                c.tpem = "GL";
                c.produ = "MEDIÇÃO DE SERVIÇOS: " + w.description;
                break;
            }
            // `continue` still runs ++made, so an unhandled kind consumes a slot without adding a
            // commitment.
            default:
                continue;
        }
        // Prefix test: only invoice and measurement documents get an invoice, of series "1" 80 %
        // of the time, else "U".
        if (c.document.rfind("NOTA FISCAL", 0) == 0 || c.document.rfind("BOLETIM", 0) == 0)
            c.invoices.push_back({std::to_string(invoice), rng_.percent(80) ? "1" : "U", c.date, c.cents});
        // Some commitments of the last days stay unpaid, a few are partly annulled.
        const bool annul = f->kind != Kind::Allowance && f->kind != Kind::Ticket && rng_.percent(3);
        // December commitments after the 20th and annulled ones stay unsettled. Settled invoices
        // take the first liquidation's date.
        if (!(month == 12 && dayOf(c.date) > 20) && !annul) {
            settle(c, f->kind == Kind::Allowance);
            for (auto& inv : c.invoices) inv.date = c.liquidations.front().date;
        }
        // add returns the stored commitment, whose key the annulment refers to.
        Commitment& added = add(std::move(c));
        if (annul) {
            Commitment a;
            a.entity = added.entity;
            a.ficha = added.ficha;
            a.date = within(addDays(added.date, rng_.between(5, 20)), y);
            // Negative share of 10–100 %: 50,000 cents at 30 % gives −15,000.
            a.cents = -(added.cents * rng_.between(10, 100) / 100);
            a.codif = added.codif;
            a.tpem = added.tpem;
            a.licit = added.licit;
            a.proc = added.proc;
            a.produ = "ANULAÇÃO DE EMPENHO - SERVIÇO OU FORNECIMENTO NÃO REALIZADO";
            a.annulOf = added.key;
            add(std::move(a));
        }
    }
}

}  // namespace tcese::demo
