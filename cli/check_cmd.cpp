/*
 * Registers the "check" subcommand and, when it was given, verifies generated files. run() first
 * validates --month and --year, then turns each path into check sets: a folder contributes the
 * sets setsInFolder finds in it, while single files are grouped by folder and by whether they are
 * annual. checkSets verifies the sets and reports through PrintedCheck. The exit code is 0 when
 * nothing is found, 1 when there are findings, and 2 for bad arguments, missing paths or folders
 * without sets. run() belongs after parsing, when parsed() is true.
 */
#include "cli/check_cmd.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "engine/setcheck.h"

namespace tcese {

namespace fs = std::filesystem;

namespace {

// Each byte passes through unsigned char, since std::tolower on a negative char, such as a UTF-8
// byte, is undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "arquivo:linha: problema" on the standard output; the period of each set on the error output.
class PrintedCheck : public CheckListener {
public:
    void problem(const fs::path& file, long long line, const std::string& text) override { print(file, line, text); }
    void note(const fs::path& file, long long line, const std::string& text) override { print(file, line, text); }
    void period(const CheckSet& set, const std::string& period, const std::string& source) override {
        // Standard output is flushed first, so problems already printed appear before this line
        // when both outputs go to one terminal.
        std::cout.flush();
        std::cerr << "Conjunto " << where(set) << ": período " << period << " (" << source << ").\n";
    }
    void noPeriod(const CheckSet& set) override {
        std::cout.flush();
        // Only sets found in folders report a missing period; sets of files named alone print
        // nothing here.
        if (set.folder) std::cerr << "Conjunto " << where(set) << ": período não identificado (nenhum cabeçalho válido).\n";
    }

private:
    static void print(const fs::path& file, long long line, const std::string& text) {
        std::cout << file.string() << ":" << line << ": " << text << "\n";
    }
    static std::string where(const CheckSet& set) { return set.dir.empty() ? std::string(".") : set.dir.string(); }
};

}  // namespace

CheckCommand::CheckCommand(CLI::App& app) {
    sub_ = app.add_subcommand("check", "verifica arquivos gerados como o importador do TCE/SE os lê");
    sub_->footer(
        "Verifica os conjuntos Anual/ e Mensal/ dentro de PASTA (ou os arquivos indicados): nomes do catálogo,\n"
        "cabeçalho, tamanho de cada registro, fechamento e sua quantidade, fim de linha CR LF e caracteres\n"
        "Windows-1252. Mostra \"arquivo:linha: problema\" (de cada tipo de problema, os 10 primeiros de cada\n"
        "arquivo e depois quantos mais há). Um conjunto é uma entrega de um só período: o cabeçalho de todos os\n"
        "arquivos deve ter o mesmo ano e mês, o período da maioria ou o indicado com --month e --year; o período\n"
        "tomado para cada conjunto é mostrado.\n"
        "Saída: 0 tudo certo; 1 problemas encontrados; 2 nenhum conjunto de arquivos em PASTA ou argumento inválido.");
    sub_->add_option("paths", paths_, "PASTA com Anual/ e Mensal/, ou arquivos .txt")->required();
    sub_->add_option("-m,--month", month_,
                     "mês que os arquivos mensais devem ter no cabeçalho (01 a 12), ou 14 para os anuais");
    sub_->add_option("-y,--year", year_, "ano que os arquivos devem ter no cabeçalho (4 dígitos)");
}

bool CheckCommand::parsed() const { return sub_->parsed(); }

int CheckCommand::run() const {
    std::string month = month_;
    // A single digit is padded, so "3" becomes "03". After that, "003" and "3a" fail the size or
    // digit test, while "00" and "13" fail the range; "14" is let through for the annual set. stoi
    // runs only after the digit and size tests pass.
    if (month.size() == 1) month = "0" + month;
    if (!month.empty() && (!allDigits(month) || month.size() != 2 ||
                           ((std::stoi(month) < 1 || std::stoi(month) > 12) && month != "14"))) {
        std::cerr << "Erro: mês inválido \"" << month_ << "\": use 01 a 12, ou 14 para o orçamento anual.\n";
        return 2;
    }
    if (!year_.empty() && (year_.size() != 4 || !allDigits(year_))) {
        std::cerr << "Erro: ano inválido \"" << year_ << "\": use 4 dígitos, por exemplo 2007.\n";
        return 2;
    }

    std::vector<CheckSet> sets;
    for (const std::string& arg : paths_) {
        const fs::path p(arg);
        std::error_code ec;
        struct stat st {};
        // A path that cannot be examined counts as not a directory. lstat then decides whether it
        // exists without following a symbolic link, so a link that points nowhere reaches the file
        // branch.
        if (fs::is_directory(p, ec)) {
            const std::vector<CheckSet> found = setsInFolder(p);
            if (found.empty()) {
                std::cerr << "Erro: " << arg << " não contém arquivos gerados (nenhuma pasta Anual/ ou Mensal/).\n";
                return 2;
            }
            sets.insert(sets.end(), found.begin(), found.end());
        } else if (::lstat(p.c_str(), &st) != 0) {
            std::cerr << "Erro: " << arg << " não existe.\n";
            return 2;
        } else {
            // A file named alone: its folder tells the set; otherwise its header's month.
            const std::string folder = lower(p.parent_path().filename().string());
            // The folder name is compared in lower case: "x/ANUAL/a.txt" is annual and
            // "x/Mensal/b.txt" is monthly without reading the header. Any other folder leaves the
            // decision to headerSaysAnnual.
            const bool annual = folder == "anual" || (folder != "mensal" && headerSaysAnnual(p));
            // Files from the same folder and of the same kind join one set; sets found in folders
            // are never joined this way.
            auto same = std::find_if(sets.begin(), sets.end(), [&](const CheckSet& s) {
                return !s.folder && s.annual == annual && s.dir == p.parent_path();
            });
            if (same == sets.end()) same = sets.insert(sets.end(), CheckSet{p.parent_path(), annual, false, {}});
            same->files.push_back(p);
        }
    }
    // --month 14 needs an annual set among those gathered, and 01 to 12 needs a monthly one.
    if (!month.empty() && std::none_of(sets.begin(), sets.end(), [&](const CheckSet& s) { return s.annual == (month == "14"); })) {
        std::cerr << "Erro: --month " << month << " é de um conjunto " << (month == "14" ? "anual" : "mensal")
                  << ", e não há arquivos " << (month == "14" ? "anuais (Anual/)" : "mensais (Mensal/)")
                  << " entre os indicados.\n";
        return 2;
    }

    PrintedCheck printed;
    const long long findings = checkSets(sets, month, year_, printed);
    std::cout.flush();
    if (findings == 0) {
        std::cerr << "Nenhum problema encontrado.\n";
        return 0;
    }
    std::cerr << findings << (findings == 1 ? " problema encontrado.\n" : " problemas encontrados.\n");
    return 1;
}

}  // namespace tcese
