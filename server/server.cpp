/*
 * Runs an HTTP or HTTPS server through which signed-in accounts start export or validation runs
 * for an entity and month, follow them as server-sent events, and fetch what they left: files, a
 * zip of the set, the log, a PDF report of the log and a check of the set. The accounts also
 * upload and delete documents per entity. Impl owns the options, the entity list, the library
 * server, the accounts file, the sessions, the sign-in throttle, the delivery record and the
 * RunManager. Every route is registered through `on`, which resolves the cookie's session,
 * re-checks the account's password hash and, for changes, the CSRF token before the route runs. A
 * live run's state comes from the RunManager; once it is no longer held there, its state comes
 * from the record and its folder. `serve` blocks the stop signals, reads the entities from the
 * database, builds the server, binds and then listens, while a waiter thread stops the runs and
 * then the library server on SIGINT or SIGTERM.
 */
#include "server/server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sodium.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "config/encoding.h"
#include "config/pegacaminho.h"
#include "config/settings.h"
#include "data/datamodule.h"
#include "data/datapacket.h"
#include "engine/run.h"
#include "engine/runsummary.h"
#include "engine/setcheck.h"
#include "generators/catalogue.h"
#include "server/accounts.h"
#include "server/archive.h"
#include "server/assets.h"
#include "server/documents.h"
#include "server/pages.h"
#include "server/record.h"
#include "server/runs.h"
#include "server/sessions.h"
#include "server/throttle.h"
#include "texts/months.h"

namespace tcese::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The cookie's name: `cookieToken` reads the session token under it and `cookie` writes it.
constexpr const char* kCookie = "tcese_session";

// The accounts' file, read again whenever it changes ("tcese user" while serving).
class AccountsFile {
public:
    // Nothing is read here: the first `get` loads the file, because `current_` starts empty.
    explicit AccountsFile(fs::path file) : file_(std::move(file)) {}
    // Callers get a shared snapshot, so a pointer into it stays valid even when another call
    // replaces `current_` with a newer load. The mutex makes concurrent callers wait for a single
    // reload.
    std::shared_ptr<const Accounts> get() {
        std::lock_guard lock(mutex_);
        std::error_code ec;
        const auto mtime = fs::last_write_time(file_, ec);
        // A file whose time cannot be read is loaded again on every call; otherwise it is reloaded
        // only when its modification time differs from the one seen at the last load.
        if (!current_ || ec || mtime != mtime_) {
            current_ = std::make_shared<const Accounts>(Accounts::load(file_));
            // After a failed stat the stored time is the default, so the next stat that succeeds
            // differs from it and forces a reload.
            mtime_ = ec ? fs::file_time_type() : mtime;
        }
        return current_;
    }

private:
    fs::path file_;
    std::mutex mutex_;
    // The modification time seen when `current_` was loaded.
    fs::file_time_type mtime_;
    // The last loaded accounts, shared with every request that still holds them.
    std::shared_ptr<const Accounts> current_;
};

// Splits the Cookie header at ';', skipping leading spaces, and returns the value of the first
// part that starts with "tcese_session=". For "a=1; tcese_session=xyz; b=2" this returns "xyz". It
// returns an empty string when no part matches or the header is missing.
std::string cookieToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Cookie");
    const std::string key = std::string(kCookie) + "=";
    std::size_t pos = 0;
    while (pos < header.size()) {
        while (pos < header.size() && (header[pos] == ' ' || header[pos] == ';')) ++pos;
        const auto end = header.find(';', pos);
        const std::string part = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // `rfind` from position 0 is a prefix test: it matches only when the part begins with the
        // key.
        if (part.rfind(key, 0) == 0) return part.substr(key.size());
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return {};
}

// The comparison takes the same time wherever the bytes differ, because `sodium_memcmp` is used
// once the sizes are equal. Two empty strings never match, so a request with no token is refused
// even against an empty stored token.
bool sameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Every JSON answer goes out as UTF-8 with the status given; the default is 200.
void sendJson(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Error answers share one shape, {"error": message}, which the pages' scripts read.
void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, {{"error", message}}, status);
}

// Accepts exactly two digits with a value from 01 to 12, or 14. "07" gives 7 and "14" gives 14,
// while "7", "13" and "1a" give nothing. Month 14 selects the "Anual" folder and the annual
// catalogue elsewhere in this file.
std::optional<int> parseMonth(const std::string& text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return std::nullopt;
    const int m = (text[0] - '0') * 10 + (text[1] - '0');
    if ((m >= 1 && m <= 12) || m == 14) return m;
    return std::nullopt;
}

// Accepts from one to nine digits only, so `stoi` can never overflow: 999999999 is below INT_MAX.
// Leading zeros are allowed, so "007" gives 7. A sign or a space refuses the text.
std::optional<int> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// Pads with one zero below ten: 3 gives "03" and 14 gives "14". Entity codes and months are shown
// and named this way throughout the file.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }


// A record entry as the API lists it. The month is sent as two digits, so month 7 reads "07".
json deliveryJson(const Delivery& d) {
    return {{"id", d.id},
            {"account", d.account},
            {"database", d.database},
            {"entity", d.entity},
            {"month", twoDigits(d.month)},
            {"start", d.start},
            {"end", d.end},
            {"result", d.result},
            {"problems", d.problems},
            {"zip_sha256", d.zipSha256},
            {"kind", d.kind}};
}

}  // namespace

// Who may call a route.
enum class Need {
    Nobody,   // open to all (the sign-in)
    Session,  // a signed-in account, reading only
    Page,     // the same, for a page: without one, the sign-in page
    Change,   // a signed-in account and its CSRF token
};

// What a route gets: the request, the answer, the account that signed in.
struct Call {
    // These references are valid only while the library's handler runs; routes must not keep them.
    const httplib::Request& req;
    httplib::Response& res;
    // The raw cookie token. Routes with Need::Nobody leave it empty; logout uses it to close its
    // own session.
    std::string token;
    Session session;
    // This points into the Accounts snapshot held by `all` in `on`'s handler, so it is valid only
    // during `route(call)`. It stays null for Need::Nobody routes.
    const Account* account = nullptr;
};

// Members are initialised in declaration order. `record` depends on `prepareData` having made the
// data folder, and `runs` is made in the constructor's body once `dataRoot` is set and the record
// has been marked. `http` holds either an SSLServer or a plain Server behind the base type.
struct OfficeServer::Impl {
    ServeOptions opts;
    std::vector<EntityInfo> entities;
    std::unique_ptr<httplib::Server> http;
    AccountsFile accounts;
    Sessions sessions;
    Throttle throttle;
    DeliveryRecord record;
    fs::path dataRoot;
    std::unique_ptr<RunManager> runs;

    // Throws ServeError when the data folder is missing or cannot be made, or when the certificate
    // or key cannot be used. Routes are registered only after `configure` has set up the library
    // server.
    Impl(const ServeOptions& o, std::vector<EntityInfo> e)
        : opts(o),
          entities(std::move(e)),
          accounts(o.users),
          sessions(o.idle),
          throttle(o.signInDelay, o.signInDelayCeiling),
          record(prepareData(o.data)) {
        // `canonical` needs the folder to exist, which `prepareData` has already ensured. It
        // resolves relative paths and links, so paths built from `dataRoot` and compared by
        // `fileInside` share one form.
        dataRoot = fs::canonical(o.data);
        // This is called before the RunManager exists, so it acts on the record before any run of
        // this process can start.
        record.markInterrupted();
        runs = std::make_unique<RunManager>(RunManager::Options{o.ini, dataRoot, o.parallel}, record);
        // Either path alone selects TLS here. `completeOptions` refuses having only one, so in
        // practice both are set.
        if (!opts.tlsCert.empty() || !opts.tlsKey.empty()) {
            auto tls = std::make_unique<httplib::SSLServer>(opts.tlsCert.c_str(), opts.tlsKey.c_str());
            // `is_valid` is false when the library could not load the certificate or the key into
            // its TLS context.
            if (!tls->is_valid())
                throw ServeError("não foi possível usar o certificado " + opts.tlsCert.string() + " e a chave " +
                                 opts.tlsKey.string() + ".");
            http = std::move(tls);
        } else {
            http = std::make_unique<httplib::Server>();
        }
        configure();
        routes();
    }

    // Returns the database file inside the data folder, for example DATA/tcese.db, after creating
    // the folder and any missing parents.
    static fs::path prepareData(const fs::path& data) {
        if (data.empty()) throw ServeError("indique a pasta de dados do servidor com --data PASTA.");
        std::error_code ec;
        fs::create_directories(data, ec);
        if (ec) throw ServeError("não foi possível criar a pasta de dados " + data.string() + ": " + ec.message());
        return data / "tcese.db";
    }

    // Only the certificate is tested; `completeOptions` guarantees that the key is set whenever
    // the certificate is.
    bool tls() const { return !opts.tlsCert.empty(); }

    void configure() {
        // These headers go on every answer, errors included. The asset route removes "no-store"
        // for its own answers.
        http->set_default_headers({
            {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"X-Frame-Options", "DENY"},
            {"Cache-Control", "no-store"},
        });
        // Not the library's SO_REUSEPORT: a second server on the same port must fail, not
        // share the connections with this one.
        http->set_socket_options([](socket_t sock) {
            // SO_REUSEADDR lets a restarted server bind the port again while old connections
            // linger in TIME_WAIT.
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // Only the documents' upload takes more than a small body: the limit is chosen
        // from the headers, before the body is read.
        http->set_payload_max_length(std::max(opts.maxBody, opts.maxDocument));
        // Cases: a valid length within the route's limit passes on; no Content-Length at all (a
        // chunked body) passes on and is checked in `on`; a header that is too large or not a
        // number gets 413. With maxBody of 65536, a POST to /api/runs announcing 100000 bytes is
        // refused before any body is read.
        http->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            const auto length = parseLength(req.get_header_value("Content-Length"));
            if (length && *length <= bodyLimit(req)) return httplib::Server::HandlerResponse::Unhandled;
            if (!length && !req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
            tooLarge(req, res);
            return httplib::Server::HandlerResponse::Handled;
        });
        // One timeout serves both reading and writing.
        http->set_read_timeout(opts.readTimeout);
        http->set_write_timeout(opts.readTimeout);
        // An idle kept connection closes after 5 seconds, and any connection is closed after 100
        // requests.
        http->set_keep_alive_timeout(5);
        http->set_keep_alive_max_count(100);
        // Small answers on a kept connection are not held back waiting for an acknowledgement.
        http->set_tcp_nodelay(true);
        // Followers of a run's events hold a thread each while they follow.
        const std::size_t threads = 64 + static_cast<std::size_t>(std::max(1, opts.parallel));
        // The library calls this to make its task queue, and it takes ownership of the pool
        // returned.
        http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        // Any exception that escapes a route ends here. Its text is written to stderr and the
        // browser gets a generic 500.
        http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            // The reason goes to the server's log, never to the browser.
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                std::cerr << "tcese serve: " << e.what() << "\n";
            } catch (...) {
            }
            sendError(res, 500, "Erro interno do servidor.");
        });
        // An answer that already has a body keeps it, so JSON errors set by routes are not
        // replaced. Only bare library statuses get a JSON message.
        http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            switch (res.status) {
            case 404: sendError(res, 404, "Não encontrado."); break;
            case 413: sendError(res, 413, "Pedido grande demais."); break;
            default: sendError(res, res.status, "Pedido inválido."); break;
            }
        });
    }

    // Document uploads are the only requests allowed `maxDocument` bytes.
    static bool isUpload(const httplib::Request& req) { return req.method == "POST" && req.path == "/api/documents"; }

    std::size_t bodyLimit(const httplib::Request& req) const { return isUpload(req) ? opts.maxDocument : opts.maxBody; }

    // The upload message gives the limit in whole KB, rounded down: 10485760 bytes reads "10240
    // KB".
    void tooLarge(const httplib::Request& req, httplib::Response& res) const {
        if (isUpload(req))
            return sendError(res, 413, "Documentos grandes demais: o limite de um envio é de " +
                                           std::to_string(opts.maxDocument / 1024) + " KB.");
        sendError(res, 413, "Pedido grande demais.");
    }

    // At most 18 digits, so `stoull` cannot overflow: 10^18 is below 2^64. Empty or non-numeric
    // text gives nothing, and the pre-routing handler then refuses because the header is present.
    static std::optional<std::size_t> parseLength(const std::string& text) {
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return static_cast<std::size_t>(std::stoull(text));
    }

    // Every route goes through here: the session, then the CSRF token for changes.
    void on(const char* method, const std::string& pattern, Need need, std::function<void(Call&)> route) {
        // The handler copies `need` and `route` by value, so each registration keeps its own.
        auto handler = [this, need, route](const httplib::Request& req, httplib::Response& res) {
            // A body sent in chunks, without a length the limit could be checked against first.
            if (req.body.size() > bodyLimit(req)) return tooLarge(req, res);
            // The token, session and account are filled in below, and only for routes that need a
            // session.
            Call call{req, res, {}, {}, nullptr};
            // Keeps the Accounts snapshot alive until `route` returns, because `call.account`
            // points into it.
            std::shared_ptr<const Accounts> all;
            if (need != Need::Nobody) {
                call.token = cookieToken(req);
                // The sessions are consulted only when a cookie was sent. `touch` gives the
                // session, or nothing when the token is unknown.
                auto session = call.token.empty() ? std::nullopt : sessions.touch(call.token);
                all = accounts.get();
                call.account = session ? all->find(session->user) : nullptr;
                // The session stored the password hash at sign-in. Once the accounts file changes
                // an account's password, `get` reloads it, the hashes differ and the old sessions
                // end at their next request.
                if (call.account && call.account->hash != session->passwordHash) call.account = nullptr;
                if (!call.account) {
                    // A session whose account is gone or has changed is closed, so it is not tried
                    // again.
                    if (session) sessions.close(call.token);
                    // Pages send the browser to the sign-in page; API calls get 401, which a
                    // script can read.
                    if (need == Need::Page) {
                        res.status = 303;
                        res.set_header("Location", "/login");
                        return;
                    }
                    return sendError(res, 401, "Sessão encerrada: entre novamente.");
                }
                // A copy of the session, so routes read its CSRF token without touching the store
                // again.
                call.session = *session;
                if (need == Need::Change) {
                    // Scripts send the token in the header; HTML forms, such as the logout button,
                    // send it as the "csrf" parameter.
                    std::string sent = req.get_header_value("X-CSRF-Token");
                    if (sent.empty()) sent = req.get_param_value("csrf");
                    if (!sameSecret(sent, call.session.csrf))
                        return sendError(res, 403, "Pedido recusado: recarregue a página.");
                }
            }
            route(call);
        };
        // Only GET and POST are used: any method other than "GET" is registered as POST.
        const std::string m = method;
        if (m == "GET") http->Get(pattern, handler);
        else http->Post(pattern, handler);
    }

    // The codes of the listed entities the account may use, in the list's order; this limits the
    // record's listings.
    std::vector<int> usable(const Account& a) const {
        std::vector<int> out;
        for (const auto& e : entities)
            if (a.mayUse(e.code)) out.push_back(e.code);
        return out;
    }

    // Secure when this server speaks TLS, or when a proxy on this machine says the
    // browser came over HTTPS (a remote peer's word is not taken).
    std::string cookie(const httplib::Request& req, const std::string& token, bool end) const {
        // HttpOnly keeps the token away from page scripts, and SameSite=Strict keeps it off
        // requests started from other sites.
        std::string c = std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
        // Sent with an empty token by logout, so the browser drops the cookie at once.
        if (end) c += "; Max-Age=0";
        // Only a loopback peer's X-Forwarded-Proto counts, so a remote client cannot ask for
        // Secure by sending the header.
        const bool local = req.remote_addr == "127.0.0.1" || req.remote_addr == "::1";
        if (tls() || (local && req.get_header_value("X-Forwarded-Proto") == "https")) c += "; Secure";
        return c;
    }

    void routes() {
        on("GET", "/login", Need::Nobody,
           [](Call& c) { c.res.set_content(signInPage(""), "text/html; charset=utf-8"); });
        pageRoutes();
        documentRoutes();
        on("POST", "/login", Need::Nobody, [this](Call& c) { signIn(c); });
        // Need::Change makes logout require the CSRF token, so another site cannot end a session.
        on("POST", "/logout", Need::Change, [this](Call& c) {
            sessions.close(c.token);
            c.res.set_header("Set-Cookie", cookie(c.req, "", true));
            c.res.status = 303;
            c.res.set_header("Location", "/login");
        });
        // Gives a page's script the signed-in name, the entities it may use and the CSRF token
        // that its changes must send.
        on("GET", "/api/session", Need::Session, [this](Call& c) {
            json list = json::array();
            for (const auto& e : entities)
                if (c.account->mayUse(e.code))
                    list.push_back({{"code", e.code}, {"name", e.name}, {"database", e.database}});
            sendJson(c.res, {{"user", c.account->name}, {"entities", list}, {"csrf", c.session.csrf}});
        });
        on("GET", "/api/deliveries", Need::Session, [this](Call& c) { deliveries(c); });
        runRoutes();
        on("GET", R"(/api/runs/(\d+)/files\.zip)", Need::Session, [this](Call& c) { zip(c); });
        on("GET", R"(/api/runs/(\d+)/files/(.+))", Need::Session, [this](Call& c) { file(c); });
    }

    // Pages are always sent as UTF-8 HTML; errors pass their own status.
    static void sendHtml(Call& c, const std::string& html, int status = 200) {
        c.res.status = status;
        c.res.set_content(html, "text/html; charset=utf-8");
    }

    // The entities the account may use, labelled like "03 - NAME" for the pages' lists.
    std::vector<PageEntity> pageEntities(const Account& a) const {
        std::vector<PageEntity> list;
        for (const auto& e : entities)
            if (a.mayUse(e.code)) list.push_back({e.code, twoDigits(e.code) + " - " + e.name});
        return list;
    }

    // A linear search by code that returns the first match, or null when the code is not listed.
    const EntityInfo* entityOf(int code) const {
        for (const auto& e : entities)
            if (e.code == code) return &e;
        return nullptr;
    }

    // A run's page: the run when the account may see it, else an answer saying why.
    std::optional<Delivery> runPage(Call& c) {
        const PageUser user{c.account->name, c.session.csrf};
        // `matches[1]` is the id captured by the route's pattern. An id of more than nine digits
        // fails `parseNumber` and answers 404, like an unknown id.
        const auto id = parseNumber(c.req.matches[1]);
        auto d = id ? record.find(*id) : std::nullopt;
        if (!d) sendHtml(c, messagePage(user, "Geração não encontrada."), 404);
        else if (!c.account->mayUse(d->entity)) sendHtml(c, messagePage(user, "Entidade não permitida."), 403);
        else return d;
        return std::nullopt;
    }

    // Falls back to the database's name when the entity is no longer listed. For entity 3 it reads
    // "03 - NAME, " followed by `monthLabel` of the month.
    std::string runTitle(const Delivery& d) const {
        const EntityInfo* e = entityOf(d.entity);
        return twoDigits(d.entity) + " - " + (e ? e->name : d.database) + ", " + monthLabel(d.month);
    }

    void pageRoutes() {
        // Open without a session because the sign-in page needs them. The pattern allows only
        // letters, digits, '_', '.' and '-' in the name.
        on("GET", R"(/assets/([A-Za-z0-9_.-]+))", Need::Nobody, [](Call& c) {
            const Asset* a = findAsset(std::string(c.req.matches[1]));
            if (!a) return sendError(c.res, 404, "Não encontrado.");
            c.res.set_content(std::string(a->bytes), std::string(a->type));
            // Its address names its version: a browser keeps it as long as it likes.
            c.res.headers.erase("Cache-Control");
            // Long caching applies only when the ?v= parameter equals the asset's hash, so a
            // changed asset gets a new address. Any other request gets "no-cache" and the ETag to
            // revalidate with.
            const bool versioned = c.req.get_param_value("v") == a->hash;
            c.res.set_header("Cache-Control", versioned ? "public, max-age=31536000, immutable" : "no-cache");
            c.res.set_header("ETag", "\"" + std::string(a->hash) + "\"");
        });
        on("GET", "/", Need::Page, [this](Call& c) {
            sendHtml(c, generationPage(c.account->name, pageEntities(*c.account), c.session.csrf));
        });
        // The same generation page as "/", opened on the run whose id is in the path once
        // `runPage` has allowed it.
        on("GET", R"(/runs/(\d+))", Need::Page, [this](Call& c) {
            if (const auto d = runPage(c))
                sendHtml(c, generationPage(c.account->name, pageEntities(*c.account), c.session.csrf, d->id));
        });
        on("GET", R"(/runs/(\d+)/log)", Need::Page, [this](Call& c) {
            if (const auto d = runPage(c)) sendHtml(c, logPage({c.account->name, c.session.csrf}, d->id, runTitle(*d)));
        });
        on("GET", R"(/runs/(\d+)/check)", Need::Page, [this](Call& c) {
            if (const auto d = runPage(c))
                sendHtml(c, checkPage({c.account->name, c.session.csrf}, d->id, runTitle(*d)));
        });
        // Deliveries are grouped per entity the account may use, and each entity keeps only the
        // entries of its own database. `info` cannot be null because `pageEntities` is built from
        // `entities`.
        on("GET", "/deliveries", Need::Page, [this](Call& c) {
            DeliveryFilter f;
            f.entities = usable(*c.account);
            const auto all = record.list(f);
            std::vector<EntityDeliveries> shown;
            for (const auto& e : pageEntities(*c.account)) {
                const EntityInfo* info = entityOf(e.code);
                EntityDeliveries one{e, info->database, {}};
                for (const auto& d : all)
                    if (d.entity == e.code && d.database == info->database) one.deliveries.push_back(d);
                shown.push_back(std::move(one));
            }
            sendHtml(c, deliveriesPage({c.account->name, c.session.csrf}, shown));
        });
        on("GET", "/documents", Need::Page, [this](Call& c) {
            sendHtml(c, documentsPage({c.account->name, c.session.csrf}, pageEntities(*c.account)));
        });
    }

    // The documents' folder of the request's entity when the account may use it; else the answer is sent.
    std::optional<fs::path> documentsOf(Call& c) {
        // The entity comes from the "entity" parameter, even for the upload and the delete.
        const auto code = parseNumber(c.req.get_param_value("entity"));
        const EntityInfo* e = code ? entityOf(*code) : nullptr;
        if (!e) {
            sendError(c.res, 400, "Entidade inválida.");
            return std::nullopt;
        }
        if (!c.account->mayUse(e->code)) {
            sendError(c.res, 403, "Entidade não permitida.");
            return std::nullopt;
        }
        // Each entity has its own folder under its database: entity 3 of database X gives
        // DATA/X/documentos-03.
        return dataRoot / e->database / ("documentos-" + twoDigits(e->code));
    }

    static json documentJson(const StoredDocument& d) {
        // One stored document as the pages list it: its name, its size in bytes and its date.
        return {{"name", d.name}, {"bytes", d.bytes}, {"date", d.date}};
    }

    void documentRoutes() {
        // Lists the entity's stored documents after `documentsOf` has checked the entity and the
        // account.
        on("GET", "/api/documents", Need::Session, [this](Call& c) {
            const auto folder = documentsOf(c);
            if (!folder) return;
            json list = json::array();
            for (const auto& d : listDocuments(*folder)) list.push_back(documentJson(d));
            sendJson(c.res, {{"documents", list}});
        });
        on("POST", "/api/documents", Need::Change, [this](Call& c) { upload(c); });
        // The name in the path must pass `plainFileName` before anything is removed, so a name
        // cannot reach outside the folder. A name that is not there answers 404.
        on("POST", R"(/api/documents/([^/]+)/delete)", Need::Change, [this](Call& c) {
            const auto folder = documentsOf(c);
            if (!folder) return;
            const std::string name = c.req.matches[1];
            if (!plainFileName(name)) return sendError(c.res, 400, "Nome de documento inválido.");
            if (!removeDocument(*folder, name)) return sendError(c.res, 404, "Documento não encontrado.");
            sendJson(c.res, {{"removed", name}});
        });
    }

    // Every name is checked before anything is written: a refused one writes none.
    void upload(Call& c) {
        const auto folder = documentsOf(c);
        if (!folder) return;
        // Only a multipart form can carry files; any other body gets the same message as a form
        // with no files.
        if (!c.req.is_multipart_form_data()) return sendError(c.res, 400, "Envie os documentos no campo \"file\".");
        // Every part named "file" is a document, so one request can send several.
        const auto [first, last] = c.req.files.equal_range("file");
        if (first == last) return sendError(c.res, 400, "Envie os documentos no campo \"file\".");
        for (auto it = first; it != last; ++it) {
            const std::string& name = it->second.filename;
            if (!acceptedDocumentName(name))
                return sendError(c.res, 400,
                                 "Nome de documento recusado: \"" + printable(name) +
                                     "\". Os arquivos indicam documentos com nomes destas formas: " + documentForms() +
                                     ".");
        }
        json stored = json::array();
        // Files are stored one by one. The first write that fails stops the loop with a 500 naming
        // that file, and the cause goes to the log.
        for (auto it = first; it != last; ++it) {
            try {
                storeDocument(*folder, it->second.filename, it->second.content);
            } catch (const DocumentError& e) {
                std::cerr << "tcese serve: " << folder->string() << ": " << e.what() << "\n";
                return sendError(c.res, 500, "Não foi possível gravar o documento " + it->second.filename + ".");
            }
            stored.push_back(it->second.filename);
        }
        // The answer lists only the files of this upload, read back from the folder so their sizes
        // and dates are as stored.
        json list = json::array();
        for (const auto& d : listDocuments(*folder))
            if (std::find(stored.begin(), stored.end(), d.name) != stored.end()) list.push_back(documentJson(d));
        sendJson(c.res, {{"documents", list}}, 201);
    }

    // A refused name as the message may show it: no controls, not too long.
    static std::string printable(const std::string& name) {
        std::string out;
        // At most the first 60 bytes, with each byte below 0x20 shown as '?'.
        for (const char ch : name.substr(0, 60))
            out += static_cast<unsigned char>(ch) < 0x20 ? '?' : ch;
        return out;
    }

    // --- runs: start, follow, cancel, and what a run left (its log, its report, the check)

    void runRoutes() {
        // The run's start goes through `startRun`, which answers with the run's id.
        on("POST", "/api/runs", Need::Change, [this](Call& c) { startRun(c); });
        on("GET", R"(/api/runs/(\d+))", Need::Session, [this](Call& c) {
            if (const auto d = runOf(c)) sendJson(c.res, runJson(*d));
        });
        on("GET", R"(/api/runs/(\d+)/events)", Need::Session, [this](Call& c) { events(c); });
        // A run that has ended, or that the manager no longer holds, answers 200 with the record's
        // result. A live one answers 202 with the state `cancel` returns.
        on("POST", R"(/api/runs/(\d+)/cancel)", Need::Change, [this](Call& c) {
            const auto d = runOf(c);
            if (!d) return;
            const auto run = runs->find(d->id);
            // Ended: the record holds its end.
            if (!run || run->ended()) return sendJson(c.res, {{"state", d->result}});
            sendJson(c.res, {{"state", runs->cancel(*run)}}, 202);
        });
        on("GET", R"(/api/runs/(\d+)/log)", Need::Session, [this](Call& c) { log(c); });
        on("GET", R"(/api/runs/(\d+)/log\.pdf)", Need::Session, [this](Call& c) { logPdf(c); });
        on("GET", R"(/api/runs/(\d+)/check)", Need::Session, [this](Call& c) { check(c); });
    }

    void startRun(Call& c) {
        json body;
        try {
            // An empty or malformed body answers 400 instead of reaching the exception handler.
            body = json::parse(c.req.body);
        } catch (const json::exception&) {
            return sendError(c.res, 400, "Pedido inválido: o corpo não é um JSON.");
        }
        // A body like {"entity": 3, "month": "07"} starts an export of entity 3 for month 7;
        // "kind" is optional.
        if (!body.is_object() || !body.contains("entity") || !body["entity"].is_number_integer())
            return sendError(c.res, 400, "Pedido inválido: indique a entidade (\"entity\": número).");
        const int entity = body["entity"].get<int>();
        // The account's permission is tested before the code is looked up, so a permitted but
        // unlisted code answers 400, not 403.
        if (!c.account->mayUse(entity)) return sendError(c.res, 403, "Entidade não permitida.");
        const auto info = std::find_if(entities.begin(), entities.end(), [&](const EntityInfo& e) { return e.code == entity; });
        if (info == entities.end()) return sendError(c.res, 400, "Entidade inválida.");
        const auto month = body.contains("month") && body["month"].is_string() ? parseMonth(body["month"].get<std::string>())
                                                                              : std::nullopt;
        if (!month) return sendError(c.res, 400, "Mês inválido: use 01 a 12, ou 14.");
        RunKind kind = RunKind::Export;
        if (body.contains("kind")) {
            // A "kind" that is not a string counts as "" and is refused.
            const std::string k = body["kind"].is_string() ? body["kind"].get<std::string>() : "";
            if (k == "validate") kind = RunKind::Validate;
            else if (k != "export") return sendError(c.res, 400, "Tipo inválido: use \"export\" ou \"validate\".");
        }
        RunParams params{info->database, entity, twoDigits(entity) + " - " + info->name, *month, kind, c.account->name};
        // When `created` is false the answer is 200 with the id that `start` gave, instead of 201.
        // A null run answers 503.
        const auto [run, created] = runs->start(params);
        if (!run) return sendError(c.res, 503, "O servidor está sendo encerrado.");
        sendJson(c.res, {{"id", run->id}}, created ? 201 : 200);
    }

    // The run's JSON: the run's own while this server runs it, else what the record and
    // the folder tell; and the later run of its month that rewrote its folder, if any.
    json runJson(const Delivery& d) {
        const auto later = record.rewrittenBy(d);
        const auto run = runs->find(d.id);
        json j = run ? run->toJson() : pastRunJson(d, later.has_value());
        // Always present: the id of the later run that rewrote this run's folder, or null.
        j["replaced_by"] = later ? json(*later) : json(nullptr);
        return j;
    }

    // A run no longer in memory. Its files are those in its folder, unless a later run
    // has rewritten them: then they are not its own to show.
    json pastRunJson(const Delivery& d, bool rewritten) {
        json files = json::array();
        // Month 14 writes to "Anual", any other month to "Mensal".
        const fs::path set = dataRoot / d.folder / (d.month == 14 ? "Anual" : "Mensal");
        // A rewritten folder's log belongs to the later run, so no file is marked as having
        // errors.
        const auto logged = rewritten ? std::nullopt : runLog(d);
        std::vector<std::string> withErrors;
        if (logged)
            for (const Problem& p : *logged) withErrors.push_back(p.file);
        // In the order the run wrote them: the catalogue's.
        std::map<std::string, fs::path> onDisk;  // by upper-case name
        std::error_code ec;
        // Only an export that still owns its folder lists files; a validation or a rewritten
        // export shows none. A folder that cannot be read also leaves the list empty.
        if (d.kind == "export" && !rewritten)
            for (fs::directory_iterator it(set, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file()) onDisk.emplace(asciiUpper(it->path().filename().string()), it->path());
        std::vector<fs::path> names;
        // Files named in the catalogue come first, in its order; files on disk that it does not
        // name follow in the map's order. With the catalogue naming A then B and a disk holding
        // b.txt, x.txt and a.txt, the order is a.txt, b.txt, x.txt.
        for (const CatalogueStep& step : d.month == 14 ? annualCatalogue() : monthlyCatalogue()) {
            const auto it = onDisk.find(asciiUpper(std::string(step.fileName) + ".txt"));
            if (it == onDisk.end()) continue;
            names.push_back(it->second);
            onDisk.erase(it);
        }
        for (const auto& [name, path] : onDisk) names.push_back(path);
        std::string firstError;
        std::vector<int> states;
        for (const fs::path& f : names) {
            std::ifstream in(f, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            long lines = 0;
            // Lines are counted by CRLF pairs. A file with two or fewer, such as one with only a
            // header and a trailer, shows as without records unless the log names it.
            for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
            const std::string name = f.filename().string();
            // The log names files in any case, so the match ignores case.
            const bool errors =
                std::any_of(withErrors.begin(), withErrors.end(), [&](const std::string& w) { return iequals(w, name); });
            const int state = errors ? kStateWithErrors : lines <= 2 ? kStateNoRecords : kStateSuccess;
            if (errors && firstError.empty()) firstError = name;
            states.push_back(state);
            struct stat st {};
            // A file whose stat fails is dated from time zero.
            const std::time_t t = ::stat(f.c_str(), &st) == 0 ? st.st_mtime : 0;
            std::tm tm{};
            ::localtime_r(&t, &tm);
            char date[32];
            std::strftime(date, sizeof date, "%d/%m/%Y", &tm);  // as the list shows it
            files.push_back({{"name", name},
                             {"lines", lines},
                             {"bytes", bytes.size()},
                             {"date", date},
                             {"state", state == kStateWithErrors ? "errors" : state == kStateNoRecords ? "empty" : "success"},
                             {"icon", state}});
        }
        // Only ended results have a status; any other result leaves it null.
        json status = nullptr;
        if (d.result == "done") status = d.problems > 0 ? kStatusProblems : kStatusOk;
        else if (d.result == "cancelled") status = kStatusCancelled;
        else if (d.result == "failed") status = kStatusError;
        // The entity is looked up by code and database both; one no longer listed gets an empty
        // name after its code.
        const auto info = std::find_if(entities.begin(), entities.end(), [&](const EntityInfo& e) {
            return e.code == d.entity && e.database == d.database;
        });
        // A run out of memory is shown as finished: it has no queue position and its progress
        // counts are zero.
        return {{"id", d.id},
                {"kind", d.kind},
                {"state", d.result},
                {"database", d.database},
                {"entity", d.entity},
                {"entity_name", twoDigits(d.entity) + " - " + (info == entities.end() ? std::string() : info->name)},
                {"month", twoDigits(d.month)},
                {"account", d.account},
                {"queue_position", 0},
                {"start", d.start},
                {"end", d.end},
                {"progress", {{"overall", {0, 0}}, {"file", {0, 0}}, {"current", ""}}},
                {"files", files},
                {"problems", d.problems},
                {"status", status},
                {"messages", json::array()},
                // A run that ended whole is told as it was live; of one cancelled or
                // stopped, the file it left incomplete is no longer known.
                {"summary", d.result == "done" && !rewritten
                                ? runSummary(states, RunOutcome::Completed, d.problems > 0, "")
                                : ""},
                {"first_error_file", d.result == "done" ? firstError : std::string()},
                {"error", ""}};
    }

    // What a run left, once a later run of its month rewrote its folder, is that run's:
    // the answer says which. False when it is still its own.
    bool refusedAsRewritten(Call& c, const Delivery& d) {
        // The later run's id, when the record says one rewrote this run's folder.
        const auto later = record.rewrittenBy(d);
        if (!later) return false;
        // 409 rather than 404: the files exist but belong to the later run named in the message.
        sendError(c.res, 409,
                  "Os arquivos desta geração foram substituídos pela geração " + std::to_string(*later) +
                      " do mesmo mês; veja-os nela.");
        return true;
    }

    // The run of the path's id once it has ended (what it left is asked for); else the answer is sent.
    std::optional<Delivery> endedRunOf(Call& c) {
        auto d = runOf(c);
        if (!d) return d;
        // A run the manager no longer holds counts as ended.
        const auto run = runs->find(d->id);
        if (run && !run->ended()) {
            sendError(c.res, 409, "A geração ainda não terminou.");
            return std::nullopt;
        }
        if (refusedAsRewritten(c, *d)) return std::nullopt;
        return d;
    }

    // The log a run saved beside its files ("LOG032007.XML"); none for a check.
    std::optional<fs::path> runLogFile(const Delivery& d) const {
        if (d.kind != "export") return std::nullopt;
        // For month 3 the prefix is "LOG03", and the name must be 13 characters ending in ".XML",
        // like the example above. The first match in the folder's listing is taken, and the case
        // of ".XML" must be exact.
        const std::string prefix = "LOG" + twoDigits(d.month);
        std::error_code ec;
        for (fs::directory_iterator it(dataRoot / d.folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 8 && name.ends_with(".XML") &&
                it->is_regular_file())
                return it->path();
        }
        return std::nullopt;
    }

    // The run's log entries: kept by the run while this server runs it, else read from its file.
    std::optional<std::vector<Problem>> runLog(const Delivery& d) {
        if (const auto run = runs->find(d.id)) {
            // A run still going has no final log, so nothing is given.
            if (!run->ended()) return std::nullopt;
            // An ended run the manager still holds answers from memory, without reading the file.
            return run->problems();
        }
        const auto file = runLogFile(d);
        if (!file) return std::nullopt;
        RecordSet rs;
        // A log file that cannot be read gives nothing, as if there were no log.
        try {
            loadDatapacket(rs, *file);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        std::vector<Problem> out;
        // One entry per record of the log, with the description and resolution passed through
        // `browserText` along with the data root.
        for (rs.first(); !rs.eof(); rs.next())
            out.push_back({rs.field("ARQUIVO").asString(), rs.field("STATUS").asString(),
                           static_cast<long>(rs.field("LINHA").asInteger()),
                           browserText(rs.field("DESCRICAO").asString(), dataRoot),
                           browserText(rs.field("RESOLVER").asString(), dataRoot)});
        return out;
    }

    void log(Call& c) {
        const auto d = endedRunOf(c);
        if (!d) return;
        // Nothing comes back for a run still going, for a check without a log file, or for an
        // export whose file is missing.
        const auto entries = runLog(*d);
        // Validar keeps its problems in memory only, for the life of the server.
        if (!entries && d->kind == "validate")
            return sendError(c.res, 404,
                             "Os problemas desta validação não estão mais guardados (o servidor foi reiniciado "
                             "desde então). Valide o mês novamente.");
        if (!entries) return sendError(c.res, 404, "Esta geração não tem log salvo.");
        json list = json::array();
        for (const Problem& p : *entries)
            list.push_back({{"file", p.file},
                            {"status", p.status},
                            {"line", p.line},
                            {"description", p.description},
                            {"resolution", p.resolution}});
        sendJson(c.res, {{"entries", list}});
    }

    // The log report's helper program, or none.
    std::optional<fs::path> reportHelper() const {
        // An option given names the only candidate. Otherwise the helper is looked for beside the
        // executable, then in ../libexec/tcese/ beside it; when /proc/self/exe cannot be read,
        // both become paths relative to the working folder.
        std::vector<fs::path> candidates;
        if (!opts.reportHelper.empty()) {
            candidates.push_back(opts.reportHelper);
        } else {
            std::error_code ec;
            const fs::path self = fs::read_symlink("/proc/self/exe", ec);
            candidates = {self.parent_path() / "tcese-report", self.parent_path() / "../libexec/tcese/tcese-report"};
        }
        for (const fs::path& p : candidates)
            if (::access(p.c_str(), X_OK) == 0) return p;
        return std::nullopt;
    }

    void logPdf(Call& c) {
        const auto d = endedRunOf(c);
        if (!d) return;
        const auto logFile = runLogFile(*d);
        if (!logFile) return sendError(c.res, 404, "Esta geração não tem log salvo.");
        const auto helper = reportHelper();
        if (!helper)
            return sendError(c.res, 503,
                             "O relatório em PDF não está disponível neste servidor: falta o programa tcese-report "
                             "(instale o pacote completo).");
        // Each request writes to its own randomly named file under DATA/tmp, so concurrent reports
        // do not clash.
        const fs::path tmpDir = dataRoot / "tmp";
        // A failure to make the folder throws, and the exception handler answers 500.
        fs::create_directories(tmpDir);
        const fs::path pdf = tmpDir / (randomToken() + ".pdf");
        std::vector<std::string> args{helper->string(), "--month", twoDigits(d->month), "--log", logFile->string(),
                                      "--pdf",           pdf.string(), "--ini", opts.ini.string()};
        std::vector<char*> argv;
        // posix_spawn takes char pointers; they point into `args`, which outlives the spawn.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper's standard input and outputs all go to /dev/null, so it can neither wait for
        // input nor write to the server's console.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int status = -1;
        // The child inherits this process's environment.
        const int rc = ::posix_spawn(&pid, helper->c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc == 0) {
            // A report that does not end in two minutes is not waited for.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            // Polls every 50 ms. After two minutes the helper is killed and reaped, and status is
            // set to -1 so it counts as a failure.
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > limit) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    status = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        std::error_code ec;
        // A report counts only when the spawn worked, the helper exited normally with code 0 and
        // the PDF exists; otherwise any partial file is removed.
        if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::is_regular_file(pdf, ec)) {
            fs::remove(pdf, ec);
            return sendError(c.res, 500, "Não foi possível fazer o relatório do log em PDF.");
        }
        // For month 3 and entity 12 the download is named "LOG03-12.pdf".
        sendFile(c, pdf, "application/pdf", "LOG" + twoDigits(d->month) + "-" + twoDigits(d->entity) + ".pdf");
        // `sendFile` has already read the PDF into the answer, so the file can go at once.
        fs::remove(pdf, ec);
    }

    // What "tcese check" finds, each file named inside the run's folder.
    class CheckList : public CheckListener {
    public:
        explicit CheckList(fs::path folder) : folder_(std::move(folder)) {}
        void problem(const fs::path& file, long long line, const std::string& text) override { add(file, line, text); }
        void note(const fs::path& file, long long line, const std::string& text) override { add(file, line, text); }
        json problems = json::array();

    private:
        void add(const fs::path& file, long long line, const std::string& text) {
            // For a folder DATA/X/R and a file DATA/X/R/Mensal/A.txt, the name shown is
            // "Mensal/A.txt".
            problems.push_back({{"file", file.lexically_relative(folder_).generic_string()}, {"line", line}, {"text", text}});
        }
        fs::path folder_;
    };

    void check(Call& c) {
        const auto d = endedRunOf(c);
        if (!d) return;
        if (d->kind != "export") return sendError(c.res, 409, "Validar não grava arquivos: não há o que verificar.");
        const fs::path folder = dataRoot / d->folder;
        // The sets found in the run's folder; none answers 404.
        const auto sets = setsInFolder(folder);
        if (sets.empty()) return sendError(c.res, 404, "Esta geração não tem arquivos gerados.");
        CheckList found(folder);
        // The answer is ok only when `checkSets` returns zero, whatever notes the list also holds.
        const long long n = checkSets(sets, twoDigits(d->month), "", found);
        sendJson(c.res, {{"ok", n == 0}, {"problems", found.problems}});
    }

    static void writeEvent(httplib::DataSink& sink, const std::string& name, const std::string& data) {
        // One server-sent event. `dump()` with no indent writes JSON on a single line, so `data`
        // never spans lines.
        const std::string text = "event: " + name + "\ndata: " + data + "\n\n";
        sink.write(text.data(), text.size());
    }

    void events(Call& c) {
        const auto d = runOf(c);
        if (!d) return;
        // Asks a proxy in front of the server to pass each event on as it is written instead of
        // buffering it.
        c.res.set_header("X-Accel-Buffering", "no");
        const auto run = runs->find(d->id);
        // With nothing to follow, both events go out in one plain body and the stream ends.
        if (!run || run->ended()) {
            // Ended: the run and its end at once.
            const std::string data = runJson(*d).dump();
            c.res.set_content("event: run\ndata: " + data + "\n\nevent: end\ndata: " + data + "\n\n",
                              "text/event-stream");
            return;
        }
        // State kept across the provider's calls, which the library repeats while it returns true.
        // It is shared so that the copies of the lambda see the same state.
        struct Follow {
            bool started = false;
            std::size_t next = 0;
            std::chrono::steady_clock::time_point quietSince = std::chrono::steady_clock::now();
        };
        auto follow = std::make_shared<Follow>();
        c.res.set_chunked_content_provider(
            "text/event-stream", [this, run, follow](std::size_t, httplib::DataSink& sink) {
                // The first call sends a snapshot. `next` from the snapshot is where the following
                // events begin, so none is missed between the snapshot and the first wait.
                if (!follow->started) {
                    bool ended = false;
                    auto [now, next] = run->snapshot(ended);
                    writeEvent(sink, "run", now.dump());
                    if (ended) {
                        writeEvent(sink, "end", now.dump());
                        sink.done();
                        return true;
                    }
                    follow->started = true;
                    follow->next = next;
                }
                bool ended = false;
                // Waits up to 250 ms for events after `follow->next`, so one call of the provider
                // never blocks for long.
                const auto events = run->eventsAfter(follow->next, std::chrono::milliseconds(250), ended);
                for (const auto& e : events) {
                    writeEvent(sink, e.name, e.data);
                    // The run's end event closes the stream after it has been sent.
                    if (e.name == "end") {
                        sink.done();
                        return true;
                    }
                }
                if (ended && events.empty()) {
                    // Its end already gone from memory: said again from its state.
                    writeEvent(sink, "end", run->toJson().dump());
                    sink.done();
                    return true;
                }
                const auto now = std::chrono::steady_clock::now();
                // After 15 seconds without events a comment line is written; a write that fails
                // returns false and the library drops the connection.
                if (!events.empty()) {
                    follow->quietSince = now;
                } else if (now - follow->quietSince > std::chrono::seconds(15)) {
                    // A comment line: a follower gone away is found out by the write.
                    static const std::string ping = ": \n\n";
                    if (!sink.write(ping.data(), ping.size())) return false;
                    follow->quietSince = now;
                }
                // While the manager is stopping, the stream ends once no events are left, so
                // `stop` can see the worker threads finish.
                if (runs->stopping() && (ended || events.empty())) {
                    sink.done();
                    return true;
                }
                // Returning true asks the library to call again; a sink no longer writable ends
                // the follow.
                return sink.is_writable();
            });
    }

    // A failed sign-in: the page again for a browser's form, JSON for a script.
    static void refuse(Call& c, int status, const std::string& message) {
        // Requests whose Accept lacks "text/html" are treated as scripts and get JSON.
        if (c.req.get_header_value("Accept").find("text/html") == std::string::npos) return sendError(c.res, status, message);
        c.res.status = status;
        c.res.set_content(signInPage(message), "text/html; charset=utf-8");
    }

    void signIn(Call& c) {
        const std::string name = c.req.get_param_value("user");
        const std::string password = c.req.get_param_value("password");
        // The throttle is consulted before the password is checked, so an attempt made while
        // waiting is refused without testing it.
        const auto wait = throttle.wait(name, c.req.remote_addr);
        if (wait.count() > 0) {
            // The wait is sent in whole seconds, rounded up: a count of 1500 gives "2".
            c.res.set_header("Retry-After", std::to_string((wait.count() + 999) / 1000));
            return refuse(c, 429, "Muitas tentativas: aguarde um pouco e tente de novo.");
        }
        const auto all = accounts.get();
        const Account* a = all->signIn(name, password);
        if (!a) {
            // A failure counts against both the name and the address; a success clears only the
            // name.
            throttle.failed(name, c.req.remote_addr);
            return refuse(c, 401, "Usuário ou senha inválidos.");
        }
        throttle.succeeded(name);
        // The session keeps the account's hash, which `on` compares at each request. With no
        // Max-Age the cookie lasts as long as the browser's session.
        c.res.set_header("Set-Cookie", cookie(c.req, sessions.open(a->name, a->hash), false));
        c.res.status = 303;
        c.res.set_header("Location", "/");
    }

    void deliveries(Call& c) {
        DeliveryFilter f;
        // Listings are always limited to the entities the account may use; the entity and month
        // parameters narrow them further, and empty values are ignored.
        f.entities = usable(*c.account);
        if (c.req.has_param("entity") && !c.req.get_param_value("entity").empty()) {
            f.entity = parseNumber(c.req.get_param_value("entity"));
            if (!f.entity) return sendError(c.res, 400, "Entidade inválida.");
            if (!c.account->mayUse(*f.entity)) return sendError(c.res, 403, "Entidade não permitida.");
        }
        if (c.req.has_param("month") && !c.req.get_param_value("month").empty()) {
            f.month = parseMonth(c.req.get_param_value("month"));
            if (!f.month) return sendError(c.res, 400, "Mês inválido: use 01 a 12, ou 14.");
        }
        json list = json::array();
        for (const auto& d : record.list(f)) list.push_back(deliveryJson(d));
        sendJson(c.res, {{"deliveries", list}});
    }

    // The run of the path's id when the account may see it; else the answer is sent.
    std::optional<Delivery> runOf(Call& c) {
        // As in `runPage`, an id that is not one to nine digits answers 404.
        const auto id = parseNumber(c.req.matches[1]);
        auto d = id ? record.find(*id) : std::nullopt;
        if (!d) {
            sendError(c.res, 404, "Geração não encontrada.");
            return std::nullopt;
        }
        if (!c.account->mayUse(d->entity)) {
            sendError(c.res, 403, "Entidade não permitida.");
            return std::nullopt;
        }
        return d;
    }

    // The run of the path's id when it wrote a set (Validar writes none); else the answer is sent.
    std::optional<Delivery> setOf(Call& c) {
        auto d = runOf(c);
        if (d && d->kind != "export") {
            sendError(c.res, 404, "Validar não grava arquivos.");
            return std::nullopt;
        }
        // An export whose folder a later run rewrote answers 409 through `refusedAsRewritten`.
        if (d && refusedAsRewritten(c, *d)) return std::nullopt;
        return d;
    }

    void zip(Call& c) {
        const auto d = setOf(c);
        if (!d) return;
        // The set to deliver is the one a run wrote whole; the folder is the month's,
        // so a later run may have rewritten it since.
        if (d->result == "queued" || d->result == "running")
            return sendError(c.res, 409, "A geração ainda não terminou.");
        // Cancelled, failed or any other result except "done" left an incomplete set, so there is
        // nothing to deliver.
        if (d->result != "done")
            return sendError(c.res, 409,
                             "Esta geração não terminou: os arquivos estão incompletos. Gere o mês novamente.");
        // Made afresh from the files as they are now, in a name of its own per request.
        const fs::path tmpDir = dataRoot / "tmp";
        fs::create_directories(tmpDir);
        const fs::path zipFile = tmpDir / (randomToken() + ".zip");
        try {
            // `zipSet` returns the SHA-256 of the zip it wrote. When the record holds the run's
            // own, the two must be equal; an empty recorded hash skips the comparison.
            const std::string sha = zipSet(dataRoot / d->folder, zipFile);
            if (!d->zipSha256.empty() && sha != d->zipSha256) {
                std::error_code ec;
                fs::remove(zipFile, ec);
                // A later run of the month was answered above: these were changed by other means.
                return sendError(c.res, 409,
                                 "Os arquivos desta geração foram alterados depois dela. Gere o mês novamente.");
            }
            sendFile(c, zipFile, "application/zip",
                     d->database + "-" + twoDigits(d->entity) + "-" + twoDigits(d->month) + ".zip");
        } catch (...) {
            std::error_code ec;
            fs::remove(zipFile, ec);
            throw;
        }
        std::error_code ec;
        fs::remove(zipFile, ec);
    }

    void file(Call& c) {
        const auto d = setOf(c);
        if (!d) return;
        // The pattern's (.+) could hold slashes, so `plainFileName` must pass before any path is
        // built. `fileInside` then gives the path only when the file lies inside the set's folder.
        const std::string name = c.req.matches[2];
        if (!plainFileName(name)) return sendError(c.res, 400, "Nome de arquivo inválido.");
        const fs::path dir = dataRoot / d->folder / (d->month == 14 ? "Anual" : "Mensal");
        const auto path = fileInside(dataRoot, dir, name);
        if (!path) return sendError(c.res, 404, "Arquivo não encontrado.");
        // The set's text files are served as windows-1252, so the browser reads their accents as
        // written.
        sendFile(c, *path, "text/plain; charset=windows-1252", name);
    }

    // The whole file is read into the answer, so temporary files can be removed as soon as this
    // returns. A file that cannot be opened answers 404.
    static void sendFile(Call& c, const fs::path& path, const char* type, const std::string& downloadName) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return sendError(c.res, 404, "Arquivo não encontrado.");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        c.res.set_content(std::move(bytes), type);
        c.res.set_header("Content-Disposition", "attachment; filename=\"" + downloadName + "\"");
    }
};

// Sodium is initialised before Impl, which builds the sessions and uses `sodium_memcmp`. Any other
// std::exception raised while building Impl becomes a ServeError with the same text, so callers
// handle one error type.
OfficeServer::OfficeServer(const ServeOptions& opts, std::vector<EntityInfo> entities) {
    initSodium();
    try {
        impl_ = std::make_unique<Impl>(opts, std::move(entities));
    } catch (const ServeError&) {
        throw;
    } catch (const std::exception& e) {
        throw ServeError(e.what());
    }
}

// Defined here, where Impl is a complete type, which `unique_ptr` needs in order to delete it.
OfficeServer::~OfficeServer() = default;

namespace {

// Debian's library is compiled with a listen queue of 5: a room of browsers connecting
// at once overflows it, and each dropped connection waits a second to try again. The
// queue of a listening socket can be widened by listening again; the library keeps its
// socket to itself, so it is found among ours by its port.
void widenListenQueue(int port) {
    std::error_code ec;
    // Walks this process's open descriptors, whose names in /proc/self/fd are their numbers.
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        const auto fd = parseNumber(it->path().filename().string());
        if (!fd) continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        // Only sockets in the listening state are considered; other descriptors fail or report
        // zero.
        if (::getsockopt(*fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        sockaddr_storage addr{};
        socklen_t addrSize = sizeof addr;
        if (::getsockname(*fd, reinterpret_cast<sockaddr*>(&addr), &addrSize) != 0) continue;
        int bound = -1;
        if (addr.ss_family == AF_INET) bound = ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
        if (addr.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
        // Calling `listen` again on the port's socket raises its queue to 128; both an IPv4 and an
        // IPv6 socket on the port are widened.
        if (bound == port) ::listen(*fd, 128);
    }
}

}  // namespace

// Returns the port actually bound. Port 0 lets the system pick one, which is the only way a caller
// learns it. Failure throws ServeError. `listen` must follow, because it only serves on this
// binding.
int OfficeServer::bind() {
    auto& http = *impl_->http;
    const auto& o = impl_->opts;
    if (o.port == 0) {
        const int port = http.bind_to_any_port(o.host);
        if (port > 0) {
            widenListenQueue(port);
            return port;
        }
    } else if (http.bind_to_port(o.host, o.port)) {
        widenListenQueue(o.port);
        return o.port;
    }
    throw ServeError("não foi possível escutar em " + o.host + ":" + std::to_string(o.port) +
                     " (endereço em uso ou não permitido).");
}

// Blocks until `stop` is called from another thread.
void OfficeServer::listen() { impl_->http->listen_after_bind(); }

void OfficeServer::stop() {
    // Runs first: their followers are let go, and the server's threads can end.
    impl_->runs->stop();
    // Called after the runs have stopped, so the followers' providers have already ended and the
    // worker threads can be joined.
    impl_->http->stop();
}

void completeOptions(ServeOptions& opts, const std::string& given) {
    const char* env = std::getenv("TCESE_INI");
    // TCESE_INI is used only when no --ini was given; `locateSettings` shows its message when no
    // file is found.
    opts.ini = locateSettings(opts.ini.empty() && env ? fs::path(env) : opts.ini,
                              "Indique o arquivo com --ini ARQUIVO ou com a variável TCESE_INI, "
                              "ou copie-o para um desses lugares.");
    applyServeSection(opts.ini, given, opts);
    // Without --users, the accounts file is the default one that `defaultUsersFile` gives for this
    // settings file.
    if (opts.users.empty()) opts.users = defaultUsersFile(opts.ini);
    // TLS needs both paths: exactly one set is refused here, before the server is built.
    if (opts.tlsCert.empty() != opts.tlsKey.empty())
        throw ServeError("para TLS, informe o certificado (--tls-cert) e a chave (--tls-key).");
}

namespace {

std::vector<EntityInfo> readEntities(const fs::path& ini) {
    DataModule dm;
    // Connects to the database the settings name; a failure throws, and `serve` reports it and
    // returns 2.
    const std::string database = ConexaoBeforeConnect(Settings::load(ini));
    dm.Conexao.setDatabase(database);
    dm.Conexao.connect();
    // The database's label is its file name without extension: "/x/ABC.FDB" gives "ABC". It is
    // used in folder paths and in names.
    std::string label = fs::path(database).stem().string();
    std::vector<EntityInfo> out;
    for (const std::string& entry : entityEntries(dm)) {
        // "01 - PREFEITURA MUNICIPAL"
        const auto dash = entry.find(" - ");
        const auto code = parseNumber(entry.substr(0, dash));
        // Entries without " - " or without a number before it are skipped: "01 - NAME" gives code
        // 1 and name "NAME".
        if (!code || dash == std::string::npos) continue;
        out.push_back({label, *code, entry.substr(dash + 3)});
    }
    return out;
}

}  // namespace

int serve(ServeOptions opts, bool allowRoot) {
    // Refused as root unless --allow-root was given; the exit code 2 is shared with the other
    // start-up failures.
    if (::geteuid() == 0 && !allowRoot) {
        std::cerr << "Erro: o servidor não roda como root; use um usuário do sistema (tcese) ou --allow-root.\n";
        return 2;
    }
    // SIGINT and SIGTERM are waited for by one thread, which stops the server;
    // blocked before any other thread starts (the database engine's too), which inherit it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked here, before the database engine and the library start their threads, so every
    // thread inherits the mask and only `sigwait` below receives the signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::vector<EntityInfo> entities;
    try {
        entities = readEntities(opts.ini);
    } catch (const std::exception& e) {
        std::cerr << "Erro: Erro ao Conectar com a Base de Dados!\n" << e.what() << "\n";
        return 2;
    }
    try {
        OfficeServer server(opts, std::move(entities));
        const int port = server.bind();
        std::cout << "tcese serve: " << (opts.tlsCert.empty() ? "http" : "https") << "://"
                  << (opts.host.find(':') != std::string::npos ? "[" + opts.host + "]" : opts.host) << ":" << port
                  << "/ (dados em " << opts.data.string() << ", usuários em " << opts.users.string() << ")"
                  << std::endl;
        // The waiter blocks until SIGINT or SIGTERM arrives, then stops the server, which makes
        // `listen` return.
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            server.stop();
        });
        server.listen();
        // When `listen` returns, the waiter may still be in `sigwait`. This SIGTERM is blocked, so
        // it stays pending for `sigwait` to take, the waiter calls `stop` and `join` can end.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 2;
    }
    // Zero only after a run that ended through `listen` returning; every failure above returns 2.
    return 0;
}

}  // namespace tcese::server
