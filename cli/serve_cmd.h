/*
 * Declares the two subcommands: each constructor registers options on the CLI11 app and keeps the
 * subcommand pointer, parsed() tells whether that subcommand was chosen, and run() acts on the
 * bound fields.
 */
#pragma once
// "tcese serve", the office server, and "tcese user", its accounts.
#include <string>
#include <vector>

#include "server/serveconfig.h"

namespace CLI {
class App;
}

namespace tcese {

class ServeCommand {
public:
    explicit ServeCommand(CLI::App& app);
    bool parsed() const;
    int run();

private:
    CLI::App* sub_;
    // Holds --parallel directly; run fills in the rest.
    server::ServeOptions opts_;
    std::string listen_;
    std::string data_, users_, ini_, cert_, key_;
    bool allowRoot_ = false;
};

class UserCommand {
public:
    explicit UserCommand(CLI::App& app);
    bool parsed() const;
    int run();

private:
    CLI::App* sub_;
    CLI::App* add_;
    CLI::App* passwd_;
    CLI::App* remove_;
    CLI::App* list_;
    std::string name_;
    std::vector<int> entities_;
    bool passwordStdin_ = false;
    std::string users_, ini_;
};

}  // namespace tcese
