/*
 * Shared helpers for the demo builder. A deterministic splitmix64 generator supplies every random
 * choice, and printf-style fmt and std::chrono date helpers build texts and dates. Value factories
 * turn fields into statement parameters, with NULL variants for empty text, zero or absent dates.
 * CPF and CNPJ numbers are completed by trying check digits against the court's validators, then
 * masked. Inserter prepares one INSERT from a table and column list; each call binds a row in
 * column order and counts it.
 */
#pragma once
// What every part of the demo builder uses: its random numbers, dates, the values
// of a row, valid tax numbers and one prepared INSERT per table.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/encoding.h"
#include "data/connection.h"
#include "data/datetime.h"
#include "data/numbers.h"
#include "data/recordset.h"
#include "db/demo.h"
#include "engine/taxid.h"

namespace tcese::demo {

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    // The same seed always yields the same sequence, which makes the demo reproducible.
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Inclusive on both ends: between(1, 4) is next() % 4 + 1.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    std::int64_t between64(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // percent(0) is never true and percent(100) is always true.
    bool percent(int p) { return between(1, 100) <= p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        // Uniform index over the whole vector.
        return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
    }

private:
    std::uint64_t state_;
};

template <class... Args>
inline std::string fmt(const char* pattern, Args... args) {
    // Arguments must match the printf pattern; strings are passed as c_str().
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

inline Date ymd(int y, int m, int d) { return makeDate(y, m, d); }
inline int monthOf(const Date& d) { return static_cast<int>(static_cast<unsigned>(d.month())); }
inline int dayOf(const Date& d) { return static_cast<int>(static_cast<unsigned>(d.day())); }
// Uses year_month_day_last, so February gives 29 in leap years.
inline int lastDay(int y, int m) {
    using namespace std::chrono;
    return static_cast<int>(
        static_cast<unsigned>(year_month_day_last{year{y}, month_day_last{month{static_cast<unsigned>(m)}}}.day()));
}
// Arithmetic on sys_days, so the result crosses month and year ends.
inline Date addDays(const Date& d, int n) { return Date{std::chrono::sys_days{d} + std::chrono::days{n}}; }
// Moves stay inside the fiscal year.
inline Date within(const Date& d, int y) { return d.year() > std::chrono::year{y} ? ymd(y, 12, 31) : d; }

// Values for statements. A const char* would become a bool in the variant: always wrap.
inline Value T(std::string_view s) { return Value{std::string(s)}; }
inline Value TN(std::string_view s) { return s.empty() ? Value{} : Value{std::string(s)}; }  // text or NULL
inline Value I(std::int64_t v) { return Value{v}; }
inline Value IN(std::int64_t v) { return v == 0 ? Value{} : Value{v}; }  // integer or NULL
inline Value M(std::int64_t cents) { return Value{Decimal::fromScaled(cents * 100)}; }
inline Value D(const Date& d) { return Value{d}; }
inline Value DN(const std::optional<Date>& d) { return d ? Value{*d} : Value{}; }
inline Value NUL() { return Value{}; }

// The first n characters (the register screens store some list items cut).
inline std::string cut(std::string_view s, std::size_t n) { return std::string(utf8Prefix(s, n)); }

inline std::string digitsOnly(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// A valid number from its leading digits, by the court's own checks.
inline std::string completeCpf(const std::string& nine) {
    // Tries check digits 00 to 99 in order and returns the first the validator accepts; throws
    // DemoError if none passes.
    for (int dd = 0; dd < 100; ++dd) {
        const std::string n = nine + fmt("%02d", dd);
        if (cpfValido(n)) return n;
    }
    throw DemoError("sem dígito verificador para o CPF " + nine);
}
inline std::string completeCnpj(const std::string& twelve) {
    for (int dd = 0; dd < 100; ++dd) {
        const std::string n = twelve + fmt("%02d", dd);
        if (cnpjValido(n)) return n;
    }
    throw DemoError("sem dígito verificador para o CNPJ " + twelve);
}
// Expects 11 digits: "12345678901" becomes "123.456.789-01".
inline std::string cpfMask(const std::string& d) {
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}
// Expects 14 digits, formatted as 2.3.3/4-2.
inline std::string cnpjMask(const std::string& d) {
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
}

inline const char* const kMonthNames[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                          "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

// ------------------------------------------------------------- statements

// One prepared INSERT per table, counting its rows.
class Inserter {
public:
    // table_ is declared before stmt_, so it is already set when sql() uses it here.
    Inserter(Connection& db, std::string table, std::initializer_list<const char*> columns, bool movement)
        : table_(std::move(table)), movement_(movement), stmt_(db.prepare(sql(table_, columns))) {}

    // Values must follow the column order given to the constructor.
    void operator()(const std::vector<Value>& row) {
        stmt_.execute(row);
        ++rows_;
    }
    const std::string& table() const { return table_; }
    long rows() const { return rows_; }
    bool movement() const { return movement_; }

private:
    // Table X with columns {A, B} gives "INSERT INTO X (A, B) VALUES (?, ?)".
    static std::string sql(const std::string& table, std::initializer_list<const char*> columns) {
        std::string cols, marks;
        for (const char* c : columns) {
            cols += (cols.empty() ? "" : ", ") + std::string(c);
            marks += marks.empty() ? "?" : ", ?";
        }
        return "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
    }

    std::string table_;
    bool movement_;
    Statement stmt_;
    long rows_ = 0;
};

}  // namespace tcese::demo
