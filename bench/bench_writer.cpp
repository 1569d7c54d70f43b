// Records per second through Ret, the record buffer, the write and the flush of
// every record, as a generator writes them.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "engine/fileformat.h"

namespace {

// clang-format off
constexpr tcese::FieldSpec kFields[] = {
    {"NUMERO", 10, "I"}, {"DATA", 8, "D"},   {"VALOR", 16, "V2"},     {"NOME", 60, "T"}, {"CNPJ", 14, "I"},
    {"ELEM", 8, "I"},    {"HIST", 255, "T"}, {"QUANT", 15, "V3"},   {"UNID", 10, "T"}, {"FONTE", 4, "I"},
};
// clang-format on
const tcese::Layout kLayout{kFields};

// No handler is overridden, so every notification goes to RunObserver's own.
struct Quiet : tcese::RunObserver {};

void BM_WriteRecords(benchmark::State& state) {
    // One folder per process id, so two runs of the benchmark at once do not write to the same
    // file.
    const auto dir = std::filesystem::temp_directory_path() / ("tcese-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tcese::DataModule dm;
    Quiet obs;
    tcese::Exporter ex(dm, obs, dir / "Vora.ini");
    tcese::Period march;
    march.fiscalYear = "2007";
    march.monthCode = "03";
    ex.setPeriod(march, "Mensal/", dir.string() + "/");
    // Only this one file is opened, so every iteration appends to it.
    ex.CRIAR_ARQ("Bench");
    ex.HEADER();
    // Record numbers start at 2. After N iterations line is N + 1, so TRAILER gets N: with 3
    // iterations the records are 2, 3 and 4, and the trailer says 3.
    long line = 1;
    for (auto _ : state) {
        tcese::Record rec(ex, kLayout, ++line);
        rec.add("NUMERO", "2007000123")
            .add("DATA", "31/03/2007")
            .add("VALOR", "123456.78")
            .add("NOME", "CONSTRUTORA CONCEIÇÃO LTDA")
            .add("CNPJ", "12.345.678/0001-90")
            .add("ELEM", "3.3.90.30")
            .add("HIST", "AQUISIÇÃO DE MATERIAL DE EXPEDIENTE PARA A SECRETARIA DE EDUCAÇÃO")
            .add("QUANT", "10.5")
            .add("UNID", "UN")
            .add("FONTE", "01");
        ex.writeRecord(rec.text());
        ex.processMessages();
    }
    ex.TRAILER(line - 1);
    ex.Fecha_arq();
    // One item per iteration, so the reported rate is records per second.
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteRecords);

}  // namespace
