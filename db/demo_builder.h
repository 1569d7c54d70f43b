/*
 * Declares the in-memory records the demo generator collects (commitments with their liquidations,
 * payments, invoices and travel, plus biddings, works and contracts) and the Builder that produces
 * them for one year and scale. The Builder keeps one Inserter per table. Each Inserter is created
 * lazily by table(), so counts() lists tables in the order they were first written. clientOnly()
 * and everything() are the public entry points. The private members share the random generator,
 * the sequence counters and the collected vectors, and commitments get their keys from add() in
 * creation order.
 */
#pragma once
// The builder of the demo database: the movement it makes (commitments, biddings,
// works, contracts) and the order in which it writes the tables. Each subject is
// filled in its own source: demo_budget.cpp, demo_biddings.cpp, demo_works.cpp,
// demo_contracts.cpp, demo_commitments.cpp, demo_scale.cpp.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/demo_city.h"
#include "db/demo_support.h"

namespace tcese::demo {

struct Liquidation {
    Date date;
    std::int64_t cents;  // negative: a reversal
};
struct Payment {
    Date date;
    std::int64_t cents;  // negative: a reversal
    const BankAccount* account;
    std::string cheque;
    std::string ordpg;
};
struct Invoice {
    std::string number;
    std::string serie;
    Date date;
    std::int64_t cents;
};
struct Travel {
    std::string ticket;  // empty: daily allowances
    std::int64_t ticketCents = 0;
    std::optional<Date> ticketDate;
    std::string destination;
    std::string reason;
    Date leave;
    Date back;
    std::string registration;
    std::string traveller;
    std::string issuer;
    std::vector<std::int64_t> allowances;  // DESPESADDOC totals
};

struct Commitment {
    // Set by add() to the 1-based position in commitments_, so the first commitment added gets 1;
    // any value given before add() is overwritten.
    int key = 0;
    std::string pkempa;  // empty: its own key
    int entity = 1;
    int ficha = 0;
    Date date;
    int nempg = 0;
    std::int64_t cents = 0;  // negative: an annulment or a cancellation
    std::string tpem = "OR";
    std::string licit;
    std::string numlic;
    std::string numlicmod;
    std::string codobra;
    std::string contrato;
    int convenio = 0;
    int codif = 0;
    std::string produ;
    std::string proc;
    std::int64_t retained = 0;
    int retainedFicha = 0;
    std::vector<Liquidation> liquidations;
    std::vector<Payment> payments;
    std::string document;  // DESSUB
    std::vector<Invoice> invoices;
    std::optional<Travel> travel;
    int annulOf = 0;  // the commitment an annulment reduces
};

struct Bidding {
    std::string numlic;
    const char* modlic;
    std::string object;
    const char* criterion;
    std::int64_t cents;
    Date opened;
    std::optional<Date> published;
    std::string medium;
    int commission;
    std::vector<int> suppliers;
    std::vector<int> products;
    int winner = 0;
    std::string licit;  // the commitment's text for this modality
};

struct Work {
    std::string number;
    int entity;
    std::string description;
    std::string location;
    Date date;
    std::string regime;
    std::string numlic;
    std::string category;
    std::string type;
    std::int64_t cents;
    int term;
    int executor;  // supplier, 0 for direct administration
};

struct Contract {
    std::string code;
    int entity;
    std::string object;
    std::int64_t cents;
    Date signedOn;
    std::string modality;
    std::string numlic;
    std::string legal;
    std::string type;
    std::string work;
    int supplier;
    std::optional<Date> annulled;
    std::string annulReason;
};

// ------------------------------------------------------------ the builder

class Builder {
public:
    // The random seed is a fixed constant plus the year, so two builders for the same year start
    // from the same seed. yy_ keeps the year's last two digits zero-padded: 2024 gives 24 and 2005
    // gives 05. progress is stored by reference, so the caller's function object must outlive the
    // builder.
    Builder(Connection& db, int year, int scale, const std::function<void(const std::string&)>& progress)
        : db_(db),
          year_(year),
          scale_(scale),
          yy_(fmt("%02d", year % 100)),
          rng_(0x7C3E5E0000ull + static_cast<unsigned>(year)),
          progress_(progress) {}

    void clientOnly();
    void everything();

    // One (table, row count) pair per Inserter, in the order table() first created them.
    std::vector<std::pair<std::string, long>> counts() const {
        std::vector<std::pair<std::string, long>> out;
        for (const auto& t : tables_) out.emplace_back(t->table(), t->rows());
        return out;
    }
    // Tables created with movement false add nothing to this total.
    long movementRows() const {
        long n = 0;
        for (const auto& t : tables_)
            if (t->movement()) n += t->rows();
        return n;
    }
    // Supporting documents the March export looks for, and the one left out.
    const std::vector<std::string>& documents() const { return documents_; }
    const std::string& missingDocument() const { return missing_; }

private:
    // Looks tables up by name with a linear scan. columns and movement take effect only on the
    // call that creates the table; later calls with the same name ignore them. The returned
    // reference stays valid while tables_ grows, because each Inserter sits behind its own
    // unique_ptr.
    Inserter& table(const std::string& name, std::initializer_list<const char*> columns, bool movement = false) {
        for (auto& t : tables_)
            if (t->table() == name) return *t;
        tables_.push_back(std::make_unique<Inserter>(db_, name, columns, movement));
        return *tables_.back();
    }
    // Progress reporting is optional: an empty function makes this a no-op.
    void say(const std::string& s) {
        if (progress_) progress_(s);
    }

    // An empty cnpjRoot (entity 2) yields an empty string instead of a completed, masked CNPJ.
    // cnpjRoot must not be null, since its first character is read.
    std::string cnpjOf(const Entity& e) const {
        return *e.cnpjRoot ? cnpjMask(completeCnpj(e.cnpjRoot)) : std::string();
    }
    std::string supplierDocument(const Supplier& s);
    // codif must be between 1 and the number of suppliers, because it indexes kSuppliers directly;
    // this relies on kSuppliers listing codif 1, 2, 3 and so on in order.
    const Supplier& supplier(int codif) const { return kSuppliers[codif - 1]; }
    // Walks the suppliers in register order and returns the codif of each one whose role is
    // listed; for example, {Role::Construction} gives {2, 13}. A role repeated in the list repeats
    // its suppliers.
    std::vector<int> suppliersFor(std::initializer_list<Role> roles) const {
        std::vector<int> out;
        for (const auto& s : kSuppliers)
            for (Role r : roles)
                if (s.role == r) out.push_back(s.codif);
        return out;
    }
    // Pre-increments, so the first number issued is 0001/yy (0001/24 for 2024) and each later call
    // adds one.
    std::string nextProc() { return fmt("%04d/%s", ++procSeq_, yy_.c_str()); }
    void ledger(const std::string& debit, const std::string& credit, const Date& d, std::int64_t cents);

    void client();
    void budget();
    void chartAndBanks();
    void suppliers();
    void commissions();
    void biddings();
    void works();
    void contracts();
    void agreements();
    void waivers();
    void commitments();
    void bulkCommitments(int month);
    void showcase();
    void settle(Commitment& c, bool payNow);
    void writeCommitments();
    void revenue();
    void reconciliation();
    void decrees();
    void chartRows();
    void entities();

    int pickBidding(const char* modlic, const Date& until);
    // The bidding of this object; null when there is none, DemoError from bidding().
    const Bidding* findBidding(const std::string& object) const;
    const Bidding& bidding(const std::string& object) const;
    // Overwrites c.key with the next 1-based position, so keys follow insertion order with no
    // gaps. The returned reference points into commitments_ and is invalidated by a later add() if
    // the vector reallocates.
    Commitment& add(Commitment c) {
        c.key = static_cast<int>(commitments_.size()) + 1;
        commitments_.push_back(std::move(c));
        return commitments_.back();
    }

    Connection& db_;
    int year_;
    int scale_;
    std::string yy_;
    Rng rng_;
    const std::function<void(const std::string&)>& progress_;
    std::vector<std::unique_ptr<Inserter>> tables_;
    Inserter* condia_ = nullptr;

    std::map<int, std::string> supplierDocs_;
    std::vector<Bidding> biddings_;
    std::vector<Work> works_;
    std::vector<Contract> contracts_;
    std::vector<Commitment> commitments_;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> ledgerTotals_;  // debit, credit
    std::map<int, int> lastNempg_;
    std::map<int, int> lastOrdpg_;
    std::map<std::string, int> chequeSeq_;
    int procSeq_ = 0;
    std::vector<std::string> documents_;
    std::string missing_;
};

}  // namespace tcese::demo
