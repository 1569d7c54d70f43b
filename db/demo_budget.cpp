// The client, the entities, the budget and its changes, the banks, the ledger,
// the revenue and the bank reconciliation.

#include <algorithm>
#include <cstdlib>

#include "db/demo_builder.h"

namespace tcese::demo {

// ---- client, entities, logo

std::string logoBitmap() {
    // A 48x48 24-bit BMP: a teal shield with a white cross, drawn here so that the
    // report header has a logo to show.
    const int w = 48, h = 48, row = w * 3;
    // The 54 header bytes are a 14-byte file header and a 40-byte info header, followed by 48 rows
    // of 144 bytes. Since 144 is a multiple of 4, rows need no padding, and the total is 6966
    // bytes.
    std::string b(54 + row * h, '\0');
    // Writes v little-endian at byte `at`, the byte order of BMP header fields.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // The fields are file size, pixel offset 54, info size 40, width, height (positive, so rows
    // run bottom-up), one plane, 24 bits per pixel and image size. Bytes left zero include
    // compression, meaning uncompressed.
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<std::uint32_t>(row * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int top = h - 1 - y;  // rows are stored bottom-up
            // The shield spans columns 6 to 41 from row 4. Below row 30 it narrows: at row 40 the
            // limit is (46-40)*18/16 = 6, leaving x 19 to 29.
            const bool inShield = x >= 6 && x < 42 && top >= 4 && (top < 30 || std::abs(x - 24) < (46 - top) * 18 / 16);
            // The vertical bar covers x 22–26 on rows 10–36, and the horizontal bar covers rows
            // 16–20 on x 14–34. Cross pixels and everything outside the shield stay white.
            const bool cross =
                (std::abs(x - 24) <= 2 && top >= 10 && top <= 36) || (top >= 16 && top <= 20 && x >= 14 && x <= 34);
            unsigned char r = 255, g = 255, bl = 255;
            if (inShield && !cross) r = 0, g = 128, bl = 128;
            // Pixels are stored blue, green, red, the byte order of a 24-bit BMP.
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            b[at] = static_cast<char>(bl);
            b[at + 1] = static_cast<char>(g);
            b[at + 2] = static_cast<char>(r);
        }
    return b;
}

// These are the only rows an empty installation gets; client() begins with them.
void Builder::clientOnly() {
    say("Cliente");
    auto& cadcli = table("CADCLI", {"MEXER", "CLNT1", "ENDERE", "CGC"});
    cadcli({T(std::to_string(year_)), T("MUNICÍPIO DE SÃO JOSÉ DA CONCEIÇÃO"), T("PRAÇA DA MATRIZ, 100 - CENTRO"),
            T(cnpjOf(kEntities[0]))});
}

void Builder::client() {
    clientOnly();
    table("LOGO", {"LOGO"})({T(logoBitmap())});
    auto& p = table("PARAMORC", {"LEI_PPA", "DTPUBLICACAO_PPA", "LEI_LDO", "DTPUBLICACAO_LDO", "LEI", "DTPUBLICACAO",
                                 "PERCE", "PORCENTO"});
    // For year 2025 the laws are 1180/23, 1245/24 and 1262/24. Law 1262 and its December 22 date
    // are what decrees() cites. M takes cents, so 2000 and 5400 are 20.00 and 54.00.
    p({T(fmt("1180/%02d", (year_ - 2) % 100)), D(ymd(year_ - 2, 12, 20)), T(fmt("1245/%02d", (year_ - 1) % 100)),
       D(ymd(year_ - 1, 7, 14)), T(fmt("1262/%02d", (year_ - 1) % 100)), D(ymd(year_ - 1, 12, 22)), M(2000), M(5400)});
}

// everything() calls this last. NEMPG, NEMP and ORDPGSEQ take whatever lastNempg_ and lastOrdpg_
// hold for each entity code at that moment.
void Builder::entities() {
    auto& t =
        table("TABEMPRESA", {"EMPRESA", "NOME",    "CGC",       "ENDERECO",   "BAIRRO",   "CEP",      "FONE",
                             "FAX",     "TIPO",    "CODAUDESP", "CPF_ORDENA", "CPF_CONT", "CRC_CONT", "UF_CRC_CONT",
                             "BANCO",   "AGENCIA", "CONTA",     "CONTATO",    "MNOME",    "CODIF",    "NEMPG",
                             "NEMP",    "PODER",   "NEMPGEX",   "NEMPGRE",    "ORDPGSEQ"});
    // The accountant's CPF of the prefeitura has a wrong check digit (deliberate).
    const std::string contador = completeCpf("412336985");
    // The last character becomes (digit + 1) mod 10, so a final 9 turns into 0. Only extras[0],
    // the prefeitura, uses it.
    const std::string contadorErrado = contador.substr(0, 10) + static_cast<char>('0' + (contador[10] - '0' + 1) % 10);
    struct Extra {
        const char* address;
        const char* phone;
        const char* fax;
        const char* ordenador;
        std::string contador;
        const char* crc;
        const char* banco;
        const char* agencia;
        const char* conta;
        const char* contato;
        const char* mnome;
    };
    const Extra extras[] = {
        {"PRAÇA DA MATRIZ, 100", "(79) 3341-1200", "(79) 3341-1201", "203118476", cpfMask(contadorErrado),
         "SE-004512/O-8", "001", "1234-5", "12345-6", "MARIA DAS GRAÇAS OLIVEIRA", "JOÃO BATISTA DE OLIVEIRA"},
        {"RUA DR. JOSÉ ALVES, 20", "(79) 3341-1300", "", "305471926", cpfMask(completeCpf("412336985")),
         "SE-004512/O-8", "047", "0123-4", "300001-1", "ANTÔNIO JOSÉ DE SOUZA", "JOSÉ FRANCISCO DOS SANTOS"},
        {"RUA SÃO PEDRO, 210", "(79) 3341-1400", "(79) 3341-1401", "118203547", cpfMask(completeCpf("412336985")),
         "SE-004512/O-8", "047", "0123-4", "300002-2", "JOSEFA ALVES DOS SANTOS", "ANA LÚCIA MENEZES"},
    };
    for (const auto& e : kEntities) {
        // Extras are indexed by code minus one, so entity codes must run from 1 to 3.
        const Extra& x = extras[e.code - 1];
        const int nempg = lastNempg_[e.code];
        t({I(e.code),
           T(e.name),
           TN(cnpjOf(e)),
           T(x.address),
           T(e.code == 3 ? "SÃO PEDRO" : "CENTRO"),
           T(kCep),
           T(x.phone),
           TN(x.fax),
           I(e.tipo),
           I(e.codaudesp),
           T(cpfMask(completeCpf(x.ordenador))),
           T(x.contador),
           T(x.crc),
           T("SE"),
           T(x.banco),
           T(x.agencia),
           T(x.conta),
           T(x.contato),
           T(x.mnome),
           I(21),
           I(nempg),
           I(nempg),
           T(e.poder),
           I(0),
           I(0),
           I(lastOrdpg_[e.code])});
    }
}

// ---- budget

void Builder::budget() {
    say("Orçamento");
    auto& org = table("TABORGAO", {"PODER", "ORGAO", "NOME"});
    for (const auto& o : kOrgans) org({T(o.poder), T(o.orgao), T(o.name)});
    auto& uni = table("TABUNIDADE", {"CODLO", "NOME"});
    for (const auto& [c, n] : kUnits) uni({T(c), T(n)});
    auto& prg = table("TABPROGRAMA", {"PROGRAMA", "NOME"});
    for (const auto& [c, n] : kPrograms) prg({T(c), T(n)});
    auto& act = table("TABPROJATIV", {"PROJATIV", "NOME"});
    for (const auto& [c, n] : kActions) act({T(c), T(n)});
    auto& cat = table("TABCATEC", {"CATEC", "NOME"});
    for (const auto& [c, n] : kCatecs) cat({T(c), T(n)});

    auto& orc = table("DESORC", {"FICHA", "EMPRESA", "PODER", "ORGAO", "CODLO", "PROJATIV", "FUNCAO", "SUBFUNCAO",
                                 "PROGRAMA", "FONCODIGO", "DOTAC"});
    auto& dis = table("DESDIS", {"FICHA", "EMPRESA", "PODER", "CODLO", "PROJATIV", "FONCODIGO", "ELEMENTO", "CATEC",
                                 "BALCO_TCE", "DOTAC", "EXTRA", "BALCO"});
    for (const auto& f : kFichas) {
        // DESORC takes only non-extra fichas, while DESDIS takes all of them, flagged S or N.
        // Reais become cents, and a ficha without balcoTce gets NULL.
        const bool extra = f.kind == Kind::Extra;
        if (!extra)
            orc({I(f.ficha), I(f.entity), T(f.poder), T(f.orgao), T(f.codlo), T(f.projativ), T(f.funcao),
                 T(f.subfuncao), T(f.programa), T(f.fonte), M(f.dotacReais * 100)});
        dis({I(f.ficha), I(f.entity), T(f.poder), T(f.codlo), TN(f.projativ), TN(f.fonte), TN(f.elemento), TN(f.catec),
             f.balcoTce ? TN(f.balcoTce) : NUL(), M(f.dotacReais * 100), T(extra ? "S" : "N"), T(f.balco)});
    }

    auto& recdis = table("RECDIS", {"FICHA", "EMPRESA", "CODRE", "EXTRA"});
    for (const auto& r : kRevenue) recdis({I(r.ficha), I(r.entity), T(r.codre), T(r.extra ? "S" : "N")});

    // The forecast, by the dotted code of the budget law.
    auto& recorc = table("RECORC", {"EMPRESA", "CODRE", "TOTOR"});
    // Each pair holds a revenue ficha and its forecast in reais.
    const std::pair<int, std::int64_t> forecast[] = {{101, 420000},  {102, 150000},  {103, 380000}, {104, 6500000},
                                                     {105, 1200000}, {106, 1900000}, {107, 60000},  {108, 1100000}};
    for (const auto& [f, reaisTotal] : forecast) {
        const RevenueFicha& r = revenueFicha(f);
        std::string dotted;
        // The first digits are separated by dots up to seven characters, then dots come only at
        // lengths 7 and 10. The digits 12345678 give 1.2.3.4.56.78.
        for (char c : digitsOnly(r.codre)) {
            if (!dotted.empty() && dotted.size() < 7)
                dotted += '.';
            else if (dotted.size() == 7 || dotted.size() == 10)
                dotted += '.';
            dotted += c;
        }
        recorc({I(r.entity), T(dotted), M(reaisTotal * 100)});
    }
}

void Builder::decrees() {
    say("Alterações orçamentárias");
    auto& dec = table("CADDECRETO", {"DECRETO", "DTLAN", "LEI", "DTLEI"});
    auto& ald = table("DESALD", {"DECRETO", "IE", "DTLAN", "VALOR", "FICHA"});
    const Date lawDate = ymd(year_ - 1, 12, 22);
    int number = 0;
    for (int m = 1; m <= 12; ++m) {
        // Every month a supplementation of the prefeitura by annulment of another
        // appropriation; every other month one by excess revenue for the health fund.
        const Date d = ymd(year_, m, std::min(10 + m, lastDay(year_, m)));
        // Numbers run in call order across the year. January is 1, February 2 and 3, March 4 and
        // the law-less 5, and December ends at 20.
        ++number;
        dec({I(number), D(d), I(1262), D(lawDate)});
        // Each decree balances: v goes to one ficha and -v to another, 5000.00 to 40000.00 reais.
        // Odd months move from 9 to 12, even months from 23 to 14.
        const std::int64_t v = rng_.between64(50, 400) * 10000;
        const int plus = m % 2 ? 12 : 14, minus = m % 2 ? 9 : 23;
        ald({I(number), T("1"), D(d), M(v), I(plus)});
        ald({I(number), T("1"), D(d), M(-v), I(minus)});
        if (m % 2 == 0) {
            ++number;
            dec({I(number), D(addDays(d, 3)), I(1262), D(lawDate)});
            ald({I(number), T("2"), D(addDays(d, 3)), M(rng_.between64(100, 800) * 10000), I(26)});
        }
        if (m == 3) {
            // Decree without the number of its law (deliberate).
            ++number;
            dec({I(number), D(ymd(year_, 3, 27)), NUL(), D(lawDate)});
            ald({I(number), T("3"), D(ymd(year_, 3, 27)), M(8000000), I(22)});
            ald({I(number), T("4"), D(ymd(year_, 3, 27)), M(1500000), I(18)});
        }
        if (m == 9) {
            ++number;
            dec({I(number), D(ymd(year_, 9, 20)), I(1262), D(lawDate)});
            ald({I(number), T("8"), D(ymd(year_, 9, 20)), M(2500000), I(10)});
        }
    }
}

// ---- accounts, banks

void Builder::chartAndBanks() {
    say("Contas bancárias");
    auto& ag = table("AGENCIA", {"BANCO", "AGENCIA", "NOMEAGENCIA"});
    ag({T("001"), T("1234-5"), T("AGÊNCIA SÃO JOSÉ DA CONCEIÇÃO")});
    ag({T("104"), T("0678-9"), T("AGÊNCIA ITABAIANA")});
    ag({T("047"), T("0123-4"), NUL()});  // branch without its name (deliberate)
    ag({T("000"), T("0000-0"), T("CAIXA")});
    auto& con = table("DESCON", {"EMPRESA", "BALCO", "BANCO", "AGENCIA", "CONTA", "RECUR"});
    for (const auto& a : kAccounts) con({I(a.entity), T(a.balco), T(a.banco), T(a.agencia), T(a.conta), T(a.recur)});
}

// Totals come from ledgerTotals_, so every ledger() call must come before this one; everything()
// runs it after the posting steps.
void Builder::chartRows() {
    auto& t = table("CONPLA", {"BALCO", "TIP", "TITCO", "D_C", "CREDIT", "DEBIT", "SALDO", "CODIGO_TCE", "SEQ_TCE"});
    for (const auto& a : kChart) {
        const std::string code = a.balco;
        // An account is synthetic when its characters from index 4 on are "00". Trailing zeros are
        // then stripped, turning 111100 into 1111, and rfind(prefix, 0) == 0 keeps the accounts
        // that start with it.
        const bool synthetic = code.substr(4) == "00";
        // A synthetic account totals the analytic accounts below it.
        std::string prefix = code;
        while (!prefix.empty() && prefix.back() == '0') prefix.pop_back();
        std::int64_t debit = 0, credit = 0;
        for (const auto& [balco, dc] : ledgerTotals_)
            if (synthetic ? balco.rfind(prefix, 0) == 0 : balco == code) {
                debit += dc.first;
                credit += dc.second;
            }
        // The balance follows the account's nature: debit minus credit for a D account, credit
        // minus debit otherwise.
        const std::int64_t saldo = a.dc == 'D' ? debit - credit : credit - debit;
        auto dbl = [](std::int64_t cents) { return Value{Decimal::fromScaled(cents * 100)}; };
        t({T(code), T(synthetic ? "S" : "A"), T(a.title), T(std::string(1, a.dc)), dbl(credit), dbl(debit), dbl(saldo),
           TN(a.parent), T(std::to_string(a.seq))});
    }
}

void Builder::ledger(const std::string& debit, const std::string& credit, const Date& d, std::int64_t cents) {
    // CONDIA is opened on the first posting only and reused afterwards.
    if (!condia_) condia_ = &table("CONDIA", {"BALCO", "DATAE", "DEBIT", "CREDI"}, true);
    // A negative amount swaps the sides. ledger(a, b, d, -500) debits b and credits a with 500.
    if (cents < 0) return ledger(credit, debit, d, -cents);
    (*condia_)({T(debit), D(d), M(cents), M(0)});
    (*condia_)({T(credit), D(d), M(0), M(cents)});
    // first accumulates debits and second credits per account, for chartRows() to sum.
    ledgerTotals_[debit].first += cents;
    ledgerTotals_[credit].second += cents;
}

// ---- revenue

void Builder::revenue() {
    say("Receita");
    auto& receit = table("RECEIT", {"FICHA", "DTREC", "DTLAN", "VAREC", "PKEMP", "CONTA"}, true);
    // Each receipt debits the balco of the bank account named by the ficha and credits the ficha's
    // own balco. The ledger uses the posting date, not the receipt date.
    auto collect = [&](int fichaNo, const Date& received, std::int64_t cents, int lateDays = 0) {
        const RevenueFicha& r = revenueFicha(fichaNo);
        const Date posted = within(addDays(received, lateDays), year_);
        receit({I(r.ficha), D(received), D(posted), M(cents), NUL(), T(r.conta)});
        ledger(account(r.conta).balco, r.balco, posted, cents);
    };
    for (int m = 1; m <= 12; ++m) {
        const int days = lastDay(year_, m);
        // The fixed collections each month are: ficha 104 three times, 105 and 106 four times
        // each, 107 once, and 108 twice.
        for (int d : {10, 20, days}) collect(104, ymd(year_, m, d), rng_.between64(160000, 200000) * 100);
        for (int d : {7, 14, 21, 28}) collect(105, ymd(year_, m, d), rng_.between64(20000, 30000) * 100);
        for (int d : {5, 12, 19, 26}) collect(106, ymd(year_, m, d), rng_.between64(35000, 45000) * 100);
        collect(107, ymd(year_, m, days), rng_.between64(3000, 6000) * 100);
        for (int d : {15, days}) collect(108, ymd(year_, m, d), rng_.between64(40000, 50000) * 100);
        // Taxes paid at the counter, a few posted a day or two later.
        const int counter = 120 * scale_ - 14;
        for (int k = 0; k < counter; ++k) {
            const int r = rng_.between(1, 10);
            const int f = r <= 5 ? 101 : r <= 6 ? 102 : 103;
            collect(f, ymd(year_, m, rng_.between(1, days)), rng_.between64(30, 3000) * 100 + rng_.between(0, 99),
                    rng_.percent(5) ? rng_.between(1, 2) : 0);
        }
        // The monthly transfer to the câmara.
        const Date t = ymd(year_, m, 20);
        // The transfer is 58,000.00 reais on the 20th, posted as two ledger entries.
        const std::int64_t duodecimo = 5800000;
        ledger("611101", "111102", t, duodecimo);
        ledger("111104", "611102", t, duodecimo);
    }
}

// Items that keep the bank statements and the books apart at each month's end.
void Builder::reconciliation() {
    say("Conciliação bancária");
    auto& t = table("CONCILIA_PENDENCIA", {"CONTA", "GRUPO", "DTLAN", "NOME", "VALOR", "DTBAIXA"});
    for (const auto& a : kAccounts) {
        // Cash accounts have no bank statement, so they get no pending items.
        if (isCash(a)) continue;
        for (int m = 1; m <= 12; ++m) {
            const int days = lastDay(year_, m);
            // Items clear on the 3rd of the next month; December's items stay open.
            const std::optional<Date> cleared = m < 12 ? std::optional<Date>(ymd(year_, m + 1, 3)) : std::nullopt;
            // Cheques of the last days not yet cleared by the bank.
            int cheques = 0;
            // Reads commitments_, so commitments() must run first. Payments match this account by
            // address, and at most two cheques per month come from its last three days (29 to 31
            // in a 31-day month).
            for (const auto& c : commitments_)
                for (const auto& p : c.payments)
                    if (p.account == &a && p.cents > 0 && monthOf(p.date) == m && dayOf(p.date) >= days - 2 &&
                        cheques < 2) {
                        ++cheques;
                        t({T(a.conta), I(1), D(p.date), T("CHEQUE Nº " + p.cheque), M(p.cents), DN(cleared)});
                    }
            // Deposits in transit appear in even months, and investment yields with cents in
            // March, June, September and December.
            if (m % 2 == 0)
                t({T(a.conta), I(2), D(ymd(year_, m, days)), T("DEPÓSITO EM TRÂNSITO"),
                   M(rng_.between64(500, 5000) * 100), DN(cleared)});
            if (m % 3 == 0)
                t({T(a.conta), I(3), D(ymd(year_, m, days)), T("RENDIMENTO DE APLICAÇÃO FINANCEIRA"),
                   M(rng_.between64(50, 900) * 100 + rng_.between(0, 99)), DN(cleared)});
            // Every month has a bank fee of 12.50 to 45.00.
            t({T(a.conta), I(4), D(ymd(year_, m, days)), T("TARIFA BANCÁRIA"), M(rng_.between64(1250, 4500)),
               DN(cleared)});
        }
    }
}

}  // namespace tcese::demo
