#pragma once
// The office server: accounts sign in, see their entities, their deliveries and the
// files of their runs. Every route is a function of the request and the signed-in
// account; headers, sessions and the CSRF check are applied in one place.
#include <memory>
#include <string>
#include <vector>

#include "server/serveconfig.h"

namespace tcese::server {

struct EntityInfo {
    std::string database;  // the database it lives in ("VORA2007")
    int code = 0;          // TABEMPRESA.EMPRESA
    std::string name;
};

class OfficeServer {
public:
    // Opens the record under `opts.data` (created when missing) and marks the runs a
    // stopped server left going as interrupted. Throws ServeError.
    OfficeServer(const ServeOptions& opts, std::vector<EntityInfo> entities);
    ~OfficeServer();
    OfficeServer(const OfficeServer&) = delete;
    OfficeServer& operator=(const OfficeServer&) = delete;

    // Binds the address (port 0: a free one) and returns the port; throws ServeError.
    int bind();
    // Serves until stop(), from any thread.
    void listen();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fills what the command line left out: the settings file (located as every command
// does), the [serve] section's values for keys not in `given`, the accounts' file.
// Throws ServeError or SettingsError.
void completeOptions(ServeOptions& opts, const std::string& given);

// "tcese serve": refuses root unless `allowRoot`, reads the entities from the
// database, serves until SIGINT or SIGTERM. Returns the exit status.
int serve(ServeOptions opts, bool allowRoot);

}  // namespace tcese::server
