// Commitments: the March showcase, the months around it, their liquidations,
// payments and retentions, and the rows they become.

#include <algorithm>

#include "db/demo_builder.h"

namespace tcese::demo {

const BankAccount& payingAccount(const Ficha& f, std::int64_t cents, Rng& rng) {
    // The random draw happens only for amounts under 30000 cents, because the && stops first. So
    // whether the generator advances here depends on the amount, and that shifts every later
    // random value.
    if (f.entity == 2) return account(cents < 30000 && rng.percent(50) ? "0002" : "300001-1");
    if (f.entity == 3) return account("300002-2");
    // The small-amount test runs before the fonte tests. A payment under 30000 cents can therefore
    // leave from "0001" whatever its fonte is.
    if (cents < 30000 && rng.percent(40)) return account("0001");
    if (std::string_view(f.fonte) == "113") return account("00601-2");
    if (std::string_view(f.fonte) == "101") return account("23456-7");
    return account(rng.percent(50) ? "12345-6" : "23456-7");
}

// Liquidates and pays a commitment: one liquidation (two for some, a few partly
// reversed), the retentions, one payment share (two for some, a few cheques back
// and paid again), with the ledger entries of each.
void Builder::settle(Commitment& c, bool payNow) {
    const Ficha& f = ficha(c.ficha);
    // With payNow the liquidation falls on the commitment date. Otherwise it falls 0 to 10 days
    // later. Either date then goes through within with the year.
    const Date liq = within(payNow ? c.date : addDays(c.date, rng_.between(0, 10)), year_);
    // Only commitments over 300000 cents can be split, and then only 10% of the time. The second
    // part takes the remainder, so the parts always add up to c.cents. For example, 300001 becomes
    // 150000 and 150001, with the second part 5 to 20 days after the first.
    if (c.cents > 300000 && rng_.percent(10)) {
        const std::int64_t first = c.cents / 2;
        c.liquidations.push_back({liq, first});
        c.liquidations.push_back({within(addDays(liq, rng_.between(5, 20)), year_), c.cents - first});
    } else {
        c.liquidations.push_back({liq, c.cents});
    }
    // The 3% draw is made only for payroll, allowance and ticket fichas. The reversal is a
    // negative twentieth of the value, dated one day after the last liquidation. For example,
    // 5800000 gets -290000.
    const bool personal = f.kind == Kind::Payroll || f.kind == Kind::Allowance || f.kind == Kind::Ticket;
    if (personal && rng_.percent(3))
        c.liquidations.push_back({within(addDays(c.liquidations.back().date, 1), year_), -(c.cents / 20)});
    // The sum includes any negative reversal, so retentions and the net payment are based on what
    // stays liquidated. Each liquidation, negative ones too, is posted from the ficha's balco to
    // "211101".
    std::int64_t liquidated = 0;
    for (const auto& l : c.liquidations) {
        liquidated += l.cents;
        ledger(f.balco, "211101", l.date, l.cents);
    }

    // Retentions at payment: social security on payroll and on individuals,
    // service tax on some companies.
    if (f.kind == Kind::Payroll || f.kind == Kind::ServicePF) {
        // Integer division truncates. For example, 54000 * 11 / 100 = 5940 cents retained.
        c.retained = liquidated * 11 / 100;
        c.retainedFicha = inssFicha(f.entity);
    } else if (f.kind == Kind::ServicePJ && f.entity == 1 && rng_.percent(50)) {
        c.retained = liquidated * 5 / 100;
        c.retainedFicha = 202;
    }
    // The payment date follows the last liquidation. That is the reversal or the second part when
    // one of them exists.
    const Date last = c.liquidations.back().date;
    const Date pay = within(payNow ? last : addDays(last, rng_.between(0, 12)), year_);
    // The account is chosen from the gross c.cents, not from the net amount paid.
    const BankAccount& acc = payingAccount(f, c.cents, rng_);
    const std::int64_t net = liquidated - c.retained;
    // Each share appends one payment and posts it from "211101" to the account's balco. Cash
    // accounts get an empty cheque. Other accounts get 850000 plus a per-account counter that is
    // incremented first, so the first cheque is 850001. The payment order comes from a per-entity
    // counter padded to six digits.
    auto share = [&](const Date& d, std::int64_t cents, const BankAccount& a) {
        c.payments.push_back({d, cents, &a, isCash(a) ? std::string() : std::to_string(850000 + ++chequeSeq_[a.conta]),
                              fmt("%06d", ++lastOrdpg_[f.entity])});
        ledger("211101", a.balco, d, cents);
    };
    // Only a net above 500000 from a non-cash account can be split 60/40, and then only 10% of the
    // time. Entity 1 alternates between its two accounts. Other entities pay both shares from the
    // same account. For example, a net of 1000001 gives 600000 and 400001.
    if (net > 500000 && !isCash(acc) && rng_.percent(10)) {
        const BankAccount& other =
            f.entity == 1 ? account(std::string_view(acc.conta) == "12345-6" ? "23456-7" : "12345-6") : acc;
        share(pay, net * 6 / 10, acc);
        share(pay, net - net * 6 / 10, other);
    } else {
        share(pay, net, acc);
    }
    if (!isCash(acc) && rng_.percent(2)) {
        // The first payment is copied rather than referenced, because the push_back below can move
        // the vector's elements.
        const Payment first = c.payments.front();
        const Date back = within(addDays(first.date, 1), year_);
        // The reversal keeps the returned cheque's order number and negates its amount. The
        // reissue goes through share two days after the original, so it gets a new cheque number
        // and a new order number.
        c.payments.push_back(
            {back, -first.cents, first.account, "ESTORNO - CHEQUE Nº " + first.cheque + " DEVOLVIDO", first.ordpg});
        ledger("211101", first.account->balco, back, -first.cents);
        share(within(addDays(first.date, 2), year_), first.cents, *first.account);
    }
    // The retention is posted once, on the payment date, to the balco of the revenue ficha it is
    // credited to. Zero retentions post nothing.
    if (c.retained) ledger("211101", revenueFicha(c.retainedFicha).balco, pay, c.retained);
}

void Builder::showcase() {
    // Commitments of March of the prefeitura that every file of the month draws on.
    const int y = year_;
    // Every call to base consumes a process number from nextProc, including the calls whose proc
    // is overwritten later, as in item 9. The entity always comes from the ficha.
    auto base = [&](int fichaNo, int day, std::int64_t cents, int codif, std::string produ, std::string licit) {
        Commitment c;
        c.entity = ficha(fichaNo).entity;
        c.ficha = fichaNo;
        c.date = ymd(y, 3, day);
        c.cents = cents;
        c.codif = codif;
        c.produ = std::move(produ);
        c.licit = std::move(licit);
        c.proc = nextProc();
        return c;
    };

    // The numbers below are those of the commitment keys (PKEMP).
    // 1: the March payroll, with retained social security, a partly
    // reversed liquidation, and its payment.
    {
        Commitment c =
            base(10, 1, 5800000, 21,
                 fmt("FOLHA DE PAGAMENTO DOS SERVIDORES DA SECRETARIA DE ADMINISTRAÇÃO - MARÇO/%d", y), "DISPENSA");
        c.tpem = "ES";
        c.document = "FOLHA DE PAGAMENTO";
        // These liquidations are written by hand instead of through settle, so the dates and the
        // reversal are fixed. 5800000 - 120000 leaves 5680000 liquidated, 11% of that is 624800
        // retained, and 5055200 is paid.
        c.liquidations = {{ymd(y, 3, 28), 5800000}, {ymd(y, 3, 29), -120000}};
        for (const auto& l : c.liquidations) ledger(ficha(10).balco, "211101", l.date, l.cents);
        c.retained = 5680000 * 11 / 100;
        c.retainedFicha = inssFicha(1);
        const BankAccount& a = account("12345-6");
        c.payments.push_back({ymd(y, 3, 30), 5680000 - c.retained, &a, std::to_string(850000 + ++chequeSeq_[a.conta]),
                              fmt("%06d", ++lastOrdpg_[1])});
        ledger("211101", a.balco, ymd(y, 3, 30), 5680000 - c.retained);
        // The retention here goes straight to "323601" and does not go through revenueFicha.
        ledger("211101", "323601", ymd(y, 3, 30), c.retained);
        add(std::move(c));
    }
    // 2: office material of the March convite and its contract; the first cheque
    // came back and the payment was made again.
    {
        const Bidding& b = bidding("AQUISIÇÃO DE MATERIAL DE EXPEDIENTE PARA AS SECRETARIAS MUNICIPAIS");
        Commitment c =
            base(12, 16, 910000, b.winner, "AQUISIÇÃO DE MATERIAL DE EXPEDIENTE CONFORME CONTRATO " + fmt("05/%d", y),
                 "MAT / SERV - CONVITE");
        c.tpem = "GL";
        c.numlic = b.numlic;
        c.contrato = fmt("05/%d", y);
        c.document = "NOTA FISCAL 1234";
        c.invoices.push_back({"1234", "1", ymd(y, 3, 19), 910000});
        c.liquidations = {{ymd(y, 3, 20), 910000}};
        ledger(ficha(12).balco, "211101", ymd(y, 3, 20), 910000);
        const BankAccount& a = account("23456-7");
        // The first cheque and its order are kept so the reversal can name the cheque. The three
        // payments net to 910000, and all three, the negative one included, are posted to the
        // ledger.
        const std::string first = std::to_string(850000 + ++chequeSeq_[a.conta]);
        const std::string order = fmt("%06d", ++lastOrdpg_[1]);
        c.payments.push_back({ymd(y, 3, 22), 910000, &a, first, order});
        c.payments.push_back(
            {ymd(y, 3, 23), -910000, &a, "ESTORNO - CHEQUE Nº " + first + " DEVOLVIDO POR DIVERGÊNCIA", order});
        c.payments.push_back(
            {ymd(y, 3, 26), 910000, &a, std::to_string(850000 + ++chequeSeq_[a.conta]), fmt("%06d", ++lastOrdpg_[1])});
        for (const auto& p : c.payments) ledger("211101", a.balco, p.date, p.cents);
        add(std::move(c));
    }
    // 3: cleaning material on the ficha that was never mapped to the court's element
    // (deliberate: "ELEMENTO DO EMPENHO NÃO PODE FICAR EM BRANCO").
    {
        Commitment c = base(24, 7, 345000, 29, "AQUISIÇÃO DE MATERIAL DE LIMPEZA PARA OS LOGRADOUROS PÚBLICOS",
                            "DISPENSA ART. 24");
        c.numlicmod = fmt("0010/%s", yy_.c_str());
        c.document = "NOTA FISCAL 778";
        c.invoices.push_back({"778", "U", ymd(y, 3, 8), 345000});
        // Passing false means the liquidation and payment dates are drawn at random after the
        // commitment date.
        settle(c, false);
        add(std::move(c));
    }
    // 4: fuel of the March pregão; the invoice has no series (deliberate).
    {
        const Bidding& b = bidding("AQUISIÇÃO DE COMBUSTÍVEL PARA A FROTA MUNICIPAL");
        Commitment c = base(12, 19, 1200000, b.winner, "AQUISIÇÃO DE COMBUSTÍVEL PARA OS VEÍCULOS DA PREFEITURA",
                            "PREGÃO PRESENCIAL");
        c.numlic = b.numlic;
        c.document = "NOTA FISCAL 55120";
        c.invoices.push_back({"55120", "", ymd(y, 3, 21), 1200000});
        settle(c, false);
        add(std::move(c));
    }
    // 5: the paving of work 12, under its contract and agreement 1.
    {
        const Bidding& b = bidding("PAVIMENTAÇÃO EM PARALELEPÍPEDO DAS RUAS DO BAIRRO SÃO PEDRO");
        Commitment c =
            base(22, 30, 15000000, 2, "PRIMEIRA PARCELA DA PAVIMENTAÇÃO DAS RUAS DO BAIRRO SÃO PEDRO", "OBRA TOMADA");
        c.numlic = b.numlic;
        c.codobra = "12";
        c.contrato = fmt("06/%d", y);
        c.convenio = 1;
        c.tpem = "GL";
        c.document = "BOLETIM DE MEDIÇÃO E NOTA FISCAL 310";
        c.invoices.push_back({"310", "1", ymd(y, 3, 30), 15000000});
        c.liquidations = {{ymd(y, 3, 31), 15000000}};
        ledger(ficha(22).balco, "211101", ymd(y, 3, 31), 15000000);
        add(std::move(c));
    }
    // 6: daily allowances of servant 1 (the supplier register keeps his CPF plain).
    {
        Commitment c =
            base(7, 12, 54000, 1, "DIÁRIAS PARA PARTICIPAÇÃO EM CURSO DE CAPACITAÇÃO NO TRIBUNAL DE CONTAS DO ESTADO",
                 "DISPENSA");
        c.document = "RELATÓRIO DE VIAGEM";
        Travel t;
        t.destination = "ARACAJU/SE";
        t.reason = "PARTICIPAR DO CURSO DE CAPACITAÇÃO SOBRE PRESTAÇÃO DE CONTAS NO TRIBUNAL DE CONTAS DO ESTADO";
        t.leave = ymd(y, 3, 12);
        t.back = ymd(y, 3, 14);
        t.registration = "000145";
        t.traveller = supplier(1).name;
        t.allowances = {18000, 18000, 18000};
        c.travel = t;
        // payNow puts the liquidation and the payment on the commitment date itself.
        settle(c, true);
        add(std::move(c));
    }
    // 7: an air ticket for the mayor.
    {
        Commitment c =
            base(8, 20, 84000, 11, "PASSAGEM AÉREA ARACAJU/BRASÍLIA/ARACAJU PARA O PREFEITO MUNICIPAL", "DISPENSA");
        c.document = "BILHETE DE PASSAGEM AÉREA";
        Travel t;
        t.ticket = "957-2100012345";
        t.ticketCents = 84000;
        t.ticketDate = ymd(y, 3, 20);
        t.destination = "BRASÍLIA/DF";
        t.reason = "AUDIÊNCIA NO MINISTÉRIO DAS CIDADES PARA TRATAR DE RECURSOS DE SANEAMENTO";
        t.leave = ymd(y, 3, 26);
        t.back = ymd(y, 3, 28);
        t.registration = "000001";
        t.traveller = supplier(20).name;
        // The issuer's CNPJ is completed and then masked before it is stored.
        t.issuer = cnpjMask(completeCnpj("097534120001"));
        t.allowances = {84000};
        c.travel = t;
        settle(c, false);
        add(std::move(c));
    }
    // 8: a grant; its description was typed on two lines.
    {
        Commitment c =
            base(15, 14, 500000, 25,
                 "SUBVENÇÃO SOCIAL À ASSOCIAÇÃO DE MORADORES DO BAIRRO SÃO PEDRO\r\nCONFORME LEI MUNICIPAL Nº 1.190",
                 "DISPENSA");
        c.document = "RECIBO DE SUBVENÇÃO";
        settle(c, false);
        add(std::move(c));
    }
    // 9: food under waiver 0012 and contract 07.
    {
        Commitment c = base(18, 8, 1480000, 9, "GÊNEROS ALIMENTÍCIOS PARA A MERENDA ESCOLAR - DISPENSA EMERGENCIAL",
                            "DISPENSA ART. 24");
        c.numlicmod = fmt("0012/%s", yy_.c_str());
        // The process number is replaced by the waiver number, after base has already used one
        // from nextProc.
        c.proc = fmt("0012/%s", yy_.c_str());
        c.contrato = fmt("07/%d", y);
        c.document = "NOTA FISCAL 556";
        c.invoices.push_back({"556", "1", ymd(y, 3, 12), 1480000});
        settle(c, false);
        add(std::move(c));
    }
    // 10: the extra-budgetary payment of the social security retained in February.
    {
        Commitment c =
            base(32, 20, 830000, 22, "RECOLHIMENTO DO INSS RETIDO DOS SERVIDORES - COMPETÊNCIA FEVEREIRO", "DISPENSA");
        c.tpem = "EX";
        c.document = "GUIA DA PREVIDÊNCIA SOCIAL";
        settle(c, true);
        add(std::move(c));
    }
    // 11: the construction of the health post of the fund (work 13), a work of another
    // entity, under contract 08 and agreement 2.
    {
        const Bidding& b = bidding("CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO");
        Commitment c = base(22, 28, 6000000, 13, "CONSTRUÇÃO DO POSTO DE SAÚDE DO BAIRRO SÃO PEDRO - PRIMEIRA MEDIÇÃO",
                            "OBRA CONCORRENCIA");
        c.numlic = b.numlic;
        c.codobra = "13";
        c.contrato = fmt("08/%d", y);
        c.convenio = 2;
        c.tpem = "GL";
        c.document = "BOLETIM DE MEDIÇÃO Nº 1";
        // Item 11 is neither liquidated nor paid. Only its DESPES and DESSUB rows come out.
        add(std::move(c));
    }
    // 12: material for the square of work 14, built by the prefeitura itself.
    {
        Commitment c =
            base(22, 6, 420000, 29, "MATERIAL DE CONSTRUÇÃO PARA A REFORMA DA PRAÇA DA MATRIZ", "DISPENSA ART. 24");
        c.codobra = "14";
        c.numlicmod = fmt("0011/%s", yy_.c_str());
        c.document = "NOTA FISCAL 90112";
        c.invoices.push_back({"90112", "1", ymd(y, 3, 9), 420000});
        settle(c, false);
        add(std::move(c));
    }
    // 13: office material partly annulled in the month (the annulment is a row of its own).
    {
        Commitment c =
            base(12, 2, 240000, 10, "CONFECÇÃO DE FORMULÁRIOS E IMPRESSOS PARA AS SECRETARIAS", "DISPENSA ART. 24");
        c.numlicmod = fmt("0009/%s", yy_.c_str());
        c.document = "NOTA FISCAL 4410";
        c.invoices.push_back({"4410", "1", ymd(y, 3, 20), 180000});
        // The value is lowered only while settle runs, so that 180000 is liquidated and paid and
        // the account is chosen from it. It is restored to 240000, and the annulment of -60000
        // brings the net commitment back to 180000.
        c.cents = 180000;  // what is liquidated and paid
        settle(c, false);
        c.cents = 240000;
        Commitment& kept = add(std::move(c));
        Commitment a = base(12, 15, -60000, 10, "ANULAÇÃO PARCIAL - QUANTIDADE ENTREGUE MENOR QUE A EMPENHADA",
                            "DISPENSA ART. 24");
        // The annulment points to the kept commitment's key. It reads that key before its own add.
        a.annulOf = kept.key;
        a.proc = kept.proc;
        add(std::move(a));
    }
    // 15: a monthly parcel of the cleaning contract.
    {
        Commitment c = base(23, 5, 3440000, 7, "COLETA DE LIXO E LIMPEZA DE LOGRADOUROS - PARCELA DE FEVEREIRO",
                            "MAT / SERV - TOMADA");
        // The front of contracts_ is contract 01, the cleaning contract. contracts() must
        // therefore have run before this.
        c.numlic = contracts_.front().numlic;
        c.contrato = contracts_.front().code;
        c.tpem = "GL";
        c.document = "NOTA FISCAL DE SERVIÇO 2207";
        c.invoices.push_back({"2207", "A", ymd(y, 3, 5), 3440000});
        settle(c, false);
        add(std::move(c));
    }
}

void Builder::commitments() {
    // The showcase rows are stored before January's rows. Numbering below sorts by date, so this
    // storage order only breaks ties.
    showcase();
    for (int m = 1; m <= 12; ++m) {
        say(fmt("Despesa: mês %02d/12", m));
        if (m == 2) {
            // The software licence of contract 02, a waiver.
            Commitment c;
            c.entity = 1;
            c.ficha = 14;
            c.date = ymd(year_, 2, 6);
            c.cents = 200000;
            c.codif = 8;
            c.licit = "DISPENSA ART. 24";
            c.numlicmod = fmt("0004/%s", yy_.c_str());
            c.proc = c.numlicmod;
            c.contrato = fmt("02/%d", year_);
            c.produ = "LICENÇA DE USO DO SISTEMA DE CONTABILIDADE PÚBLICA - FEVEREIRO";
            c.document = "NOTA FISCAL DE SERVIÇO 120";
            c.invoices.push_back({"120", "1", ymd(year_, 2, 6), 200000});
            settle(c, false);
            add(std::move(c));
        }
        bulkCommitments(m);
        // Payments of social security retained in the month before (extra-budgetary).
        if (m > 1 && m != 3) {
            Commitment c;
            c.entity = 1;
            c.ficha = 32;
            c.date = ymd(year_, m, 20);
            // The result is a whole number of reais between 600000 and 900000 cents.
            c.cents = rng_.between64(6000, 9000) * 100;
            c.codif = 22;
            c.tpem = "EX";
            c.licit = "DISPENSA";
            c.proc = nextProc();
            // Index m - 2 names the month before m, under the same indexing that waivers uses with
            // m - 1 for month m.
            c.produ = fmt("RECOLHIMENTO DO INSS RETIDO DOS SERVIDORES - COMPETÊNCIA %s", kMonthNames[m - 2]);
            c.document = "GUIA DA PREVIDÊNCIA SOCIAL";
            settle(c, true);
            add(std::move(c));
        }
        // Carried-over commitments cancelled.
        const int cancellations = m == 3 ? 1 + scale_ : scale_ / 2 + (m % 4 == 0 ? 1 : 0);
        for (int k = 0; k < cancellations; ++k) {
            Commitment c;
            c.ficha = k % 2 ? 31 : 30;
            c.entity = ficha(c.ficha).entity;
            // March's first cancellation is fixed on the 27th. All the others fall on a random day
            // of the month.
            c.date = ymd(year_, m, m == 3 && k == 0 ? 27 : rng_.between(1, lastDay(year_, m)));
            c.cents = -rng_.between64(500, 9000) * 100;
            // Cancellations are negative and have no annulOf, so the renumbering below leaves this
            // random number of 1001 to 4000 in place.
            c.nempg = 1000 + rng_.between(1, 3000);
            c.codif = rng_.pick(suppliersFor({Role::Office, Role::Software, Role::Lab}));
            c.tpem = "OR";
            c.licit = "DISPENSA ART. 24";
            c.proc = nextProc();
            c.produ = fmt("CANCELAMENTO DE RESTOS A PAGAR DE %d - SERVIÇO NÃO PRESTADO", year_ - 1);
            add(std::move(c));
        }
    }
    // Commitment numbers follow the date within each entity; annulments and
    // cancellations keep the number of what they reduce.
    std::vector<Commitment*> order;
    // Only positive commitments get new numbers. stable_sort keeps storage order among rows of the
    // same date.
    for (auto& c : commitments_)
        if (c.cents > 0) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const Commitment* a, const Commitment* b) { return a->date < b->date; });
    // Numbering runs on a separate counter for each entity.
    for (Commitment* c : order) c->nempg = ++lastNempg_[c->entity];
    for (auto& c : commitments_)
        if (c.annulOf) {
            // annulOf is a 1-based position in commitments_, so an annulment copies the number of
            // the commitment it reduces.
            c.nempg = commitments_[static_cast<std::size_t>(c.annulOf - 1)].nempg;
            // PKEMPA gets the reduced commitment's key. Rows without one write their own key at
            // DESPES.
            c.pkempa = std::to_string(c.annulOf);
        }
    writeCommitments();
}

void Builder::writeCommitments() {
    say("Gravando a despesa");
    auto& despes =
        table("DESPES",
              {"PKEMP", "PKEMPA", "DATAE", "NEMPG", "VADEM", "TPEM", "LICIT", "MODALIDADE", "NUMLIC", "NUMLICMOD",
               "CODOBRA", "CONTRATO", "CONVENIO", "CODIF", "FICHA", "PRODU", "PROC", "DTPAG", "DESCO"},
              true);
    auto& desliq = table("DESLIQ", {"PKEMP", "NUMSUB", "DATAE", "VADEM"}, true);
    auto& dessub = table("DESSUB", {"PKEMP", "DOC"}, true);
    auto& nota = table("NOTA", {"PKEMP", "NOTA", "SERIE", "DTLAN", "VALOR"}, true);
    auto& desped = table("DESPESAD",
                         {"PKEMP", "NUMBILH", "VALORBILH", "DATABILH", "DESTINO", "MOTIVO", "DATASAI", "DATACHE",
                          "MATRICULA", "NOMESERV", "CNPJEMI"},
                         true);
    auto& despeddoc = table("DESPESADDOC", {"PKEMP", "TOTAL"}, true);
    auto& rateio =
        table("RATEIO_PAGAMENTO", {"PKEMP", "NEMPG", "EMPRESA", "DTLAN", "ORDPG", "VALOR", "CHEQN", "CONTA"}, true);
    auto& descemp = table("DESCEMP", {"PKEMP", "FICHA"}, true);
    auto& receit = table("RECEIT", {"FICHA", "DTREC", "DTLAN", "VAREC", "PKEMP", "CONTA"}, true);
    // Liquidation numbers run per entity across all commitments in storage order. A negative
    // liquidation reuses the current number without incrementing it, so the payroll's reversal
    // repeats the number of the liquidation before it.
    std::map<int, int> liqSeq;
    for (const auto& c : commitments_) {
        const std::string key = std::to_string(c.key);
        std::optional<Date> paid;
        // DTPAG is the date of the last positive payment. Returned cheques are skipped, and it
        // stays null when nothing was paid.
        for (const auto& p : c.payments)
            if (p.cents > 0) paid = p.date;
        // Annulments and cancellations write null for modality, bidding number, work, contract and
        // agreement. LICIT is written for every row.
        const bool movement = c.cents > 0;
        despes({T(key), T(c.pkempa.empty() ? key : c.pkempa), D(c.date), I(c.nempg), M(c.cents), T(c.tpem), TN(c.licit),
                movement ? TN(c.licit) : NUL(), movement ? TN(c.numlic) : NUL(), TN(c.numlicmod),
                movement ? TN(c.codobra) : NUL(), movement ? TN(c.contrato) : NUL(), movement ? IN(c.convenio) : NUL(),
                I(c.codif), I(c.ficha), T(c.produ), TN(c.proc), DN(paid), c.retained ? M(c.retained) : M(0)});
        if (!c.document.empty()) dessub({T(key), T(c.document)});
        for (const auto& l : c.liquidations)
            desliq({T(key), T(fmt("%05d/%s", l.cents > 0 ? ++liqSeq[c.entity] : liqSeq[c.entity], yy_.c_str())),
                    D(l.date), M(l.cents)});
        for (const auto& i : c.invoices) nota({T(key), T(i.number), T(i.serie), D(i.date), M(i.cents)});
        if (c.travel) {
            const Travel& t = *c.travel;
            // The ticket value is null when there is no ticket number, even if ticketCents is set.
            desped({T(key), TN(t.ticket), t.ticket.empty() ? NUL() : M(t.ticketCents), DN(t.ticketDate),
                    T(t.destination), T(t.reason), D(t.leave), D(t.back), T(t.registration), T(t.traveller),
                    TN(t.issuer)});
            for (std::int64_t a : t.allowances) despeddoc({T(key), M(a)});
        }
        // Each share is its own RATEIO row, including negative returned cheques.
        for (const auto& p : c.payments)
            rateio({T(key), I(c.nempg), I(c.entity), D(p.date), T(p.ordpg), M(p.cents), TN(p.cheque),
                    T(p.account->conta)});
        // Retention rows are written only when something was paid. The receipt is dated on the
        // last positive payment, and its account comes from the last payment in the list, which is
        // the reissue after a returned cheque.
        if (c.retained && paid) {
            descemp({T(key), I(c.retainedFicha)});
            receit(
                {I(c.retainedFicha), D(*paid), D(*paid), M(c.retained), T(key), T(c.payments.back().account->conta)});
        }
    }
}

}  // namespace tcese::demo
