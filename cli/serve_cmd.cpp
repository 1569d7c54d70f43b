/*
 * Defines the "serve" and "user" subcommands over CLI11: the constructors bind options to member
 * fields, and run, called after parsing, turns those fields into server::ServeOptions. serve
 * copies the given options, lets server::completeOptions fill the rest knowing which ones were
 * given on the command line, and hands over to server::serve. user loads the accounts file,
 * applies add, passwd or remove, and saves the file again; while running as root it switches the
 * effective user so the file keeps its owner. Errors are written to standard error with exit code
 * 2.
 */
#include "cli/serve_cmd.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "config/settings.h"
#include "server/accounts.h"
#include "server/server.h"

namespace tcese {

namespace {

const char* const kIniHelp =
    "arquivo de configuração (padrão: TCESE_INI, ou Vora.ini ao lado do programa, em $XDG_CONFIG_HOME/tcese/ ou em "
    "/etc/tcese/)";
const char* const kUsersHelp = "arquivo de usuários (padrão: tcese-users.json ao lado do arquivo de configuração)";

// One line of standard input, without echo on a terminal.
bool readPassword(const char* prompt, std::string& out) {
    // Echo is turned off only on a terminal; piped input is read as it is. The prompt goes to
    // standard error so standard output stays free.
    const bool tty = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (tty) {
        std::cerr << prompt << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // The line is read before the terminal settings are restored, so the typed password is never
    // echoed.
    const bool ok = static_cast<bool>(std::getline(std::cin, out));
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return ok;
}

// The new password: from standard input as it is, or asked twice on a terminal.
std::string newPassword(bool fromStdin) {
    std::string first;
    // From standard input the password is read once, without confirmation.
    if (fromStdin) {
        if (!readPassword("", first)) throw server::AccountError("nenhuma senha na entrada padrão.");
        return first;
    }
    if (::isatty(STDIN_FILENO) == 0)
        throw server::AccountError("sem terminal para perguntar a senha: use --password-stdin.");
    std::string second;
    if (!readPassword("Senha: ", first) || !readPassword("Repita a senha: ", second))
        throw server::AccountError("senha não informada.");
    if (first != second) throw server::AccountError("as senhas não conferem.");
    return first;
}

// The given options' names, so that the settings file's [serve] section keeps out.
std::string givenKeys(const CLI::App& sub) {
    // Each option given on the command line adds its key and a comma; for example, --listen and
    // --parallel give "listen,parallel,".
    std::string out;
    const std::pair<const char*, const char*> keys[] = {
        {"--listen", "listen"}, {"--data", "data"}, {"--users", "users"}, {"--tls-cert", "tls_cert"},
        {"--tls-key", "tls_key"}, {"--parallel", "parallel"},
    };
    for (const auto& [option, key] : keys)
        if (sub.count(option) > 0) out += std::string(key) + ",";
    return out;
}

// Run as root, the accounts' file is written as the user who owns it (or its folder,
// for a new file): "sudo tcese user add" must leave the service's file readable by
// the service (user tcese, mode 0600).
class WriteAsOwner {
public:
    explicit WriteAsOwner(const std::filesystem::path& file) {
        if (::geteuid() != 0) return;
        struct stat st {};
        const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
        // The file's owner is used; for a new file the folder's owner is used instead; when
        // neither can be read, nothing changes.
        if (::stat(file.c_str(), &st) != 0 && ::stat(dir.c_str(), &st) != 0) return;
        if (st.st_uid == 0) return;
        // The group must change first: once the effective user is no longer root, setegid would be
        // refused.
        if (::setegid(st.st_gid) != 0 || ::seteuid(st.st_uid) != 0) {
            // Undoes a group change that succeeded before seteuid failed.
            restore();
            throw server::AccountError("não foi possível gravar como o dono de " + file.string() + ".");
        }
        // Only from here on does the destructor restore root.
        active_ = true;
    }
    ~WriteAsOwner() {
        if (active_) restore();
    }
    WriteAsOwner(const WriteAsOwner&) = delete;
    WriteAsOwner& operator=(const WriteAsOwner&) = delete;

private:
    // Goes back to the root user before the root group, the reverse of the constructor's order,
    // because only root may set any group.
    static void restore() {
        // Cannot fail while the real user is root; going on as another user would be
        // worse than stopping.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    bool active_ = false;
};

}  // namespace

ServeCommand::ServeCommand(CLI::App& app) {
    sub_ = app.add_subcommand("serve", "o servidor do escritório: a exportação pelo navegador");
    sub_->add_option("--ini", ini_, kIniHelp);
    sub_->add_option("--data", data_, "pasta de dados do servidor (as gerações e o registro de entregas)");
    sub_->add_option("--listen", listen_, "endereço e porta (padrão: 127.0.0.1:8080)");
    sub_->add_option("--users", users_, kUsersHelp);
    sub_->add_option("--tls-cert", cert_, "certificado TLS (PEM), para servir em https");
    sub_->add_option("--tls-key", key_, "chave do certificado TLS (PEM)");
    // The value goes straight into opts_.parallel; values outside 1 to 64 are rejected while
    // parsing.
    sub_->add_option("--parallel", opts_.parallel, "gerações ao mesmo tempo (padrão: 2)")->check(CLI::Range(1, 64));
    sub_->add_flag("--allow-root", allowRoot_, "permite rodar como root (para testes)");
    sub_->footer("Padrões também na seção [serve] do arquivo de configuração: listen, data, users, tls_cert, "
                 "tls_key,\nparallel, idle_minutes, max_body_kb, max_document_kb. Saída: 0 encerrado; 2 erro.");
}

bool ServeCommand::parsed() const { return sub_->parsed(); }

int ServeCommand::run() {
    try {
        opts_.ini = ini_;
        opts_.data = data_;
        opts_.users = users_;
        opts_.tlsCert = cert_;
        opts_.tlsKey = key_;
        // Host and port are parsed only when --listen was given; otherwise opts_.host and
        // opts_.port are not touched here.
        if (!listen_.empty()) server::parseListen(listen_, opts_.host, opts_.port);
        server::completeOptions(opts_, givenKeys(*sub_));
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 2;
    }
    // Outside the try block: serve's own result becomes the exit code.
    return server::serve(opts_, allowRoot_);
}

UserCommand::UserCommand(CLI::App& app) {
    sub_ = app.add_subcommand("user", "contas do servidor do escritório (tcese serve)");
    // Exactly one of add, passwd, remove or list must follow "user".
    sub_->require_subcommand(1);
    sub_->add_option("--ini", ini_, kIniHelp);
    sub_->add_option("--users", users_, kUsersHelp);
    add_ = sub_->add_subcommand("add", "cria uma conta");
    add_->add_option("name", name_, "nome da conta")->required();
    // Values are split on commas, and each must lie in 1 to 99; for example, --entities 1,2 gives
    // {1, 2}.
    add_->add_option("--entities", entities_, "entidades que a conta pode gerar: 1,2")
        ->delimiter(',')
        ->required()
        ->check(CLI::Range(1, 99));
    add_->add_flag("--password-stdin", passwordStdin_, "lê a senha da entrada padrão (uma linha)");
    passwd_ = sub_->add_subcommand("passwd", "troca a senha de uma conta");
    passwd_->add_option("name", name_, "nome da conta")->required();
    passwd_->add_flag("--password-stdin", passwordStdin_, "lê a senha da entrada padrão (uma linha)");
    remove_ = sub_->add_subcommand("remove", "apaga uma conta");
    remove_->add_option("name", name_, "nome da conta")->required();
    list_ = sub_->add_subcommand("list", "lista as contas e suas entidades");
    // The same two options are added to each action too, bound to the same fields, so they are
    // also accepted after the action's name.
    for (CLI::App* s : {add_, passwd_, remove_, list_}) {
        s->add_option("--ini", ini_, kIniHelp);
        s->add_option("--users", users_, kUsersHelp);
    }
}

bool UserCommand::parsed() const { return sub_->parsed(); }

int UserCommand::run() {
    try {
        server::ServeOptions opts;
        opts.ini = ini_;
        opts.users = users_;
        // The settings file is consulted only when --users was not given; the empty key list marks
        // no option as given.
        if (opts.users.empty()) server::completeOptions(opts, "");
        auto accounts = server::Accounts::load(opts.users);
        // A CLI11 subcommand converts to true when it was parsed. Listing returns before the save,
        // so it never writes the file.
        if (*list_) {
            for (const auto& a : accounts.all()) {
                std::cout << a.name << "\t";
                // An account with entities {1, 2} prints as its name, a tab and "1,2".
                for (std::size_t i = 0; i < a.entities.size(); ++i) std::cout << (i ? "," : "") << a.entities[i];
                std::cout << "\n";
            }
            return 0;
        }
        if (*add_) {
            accounts.add(name_, newPassword(passwordStdin_), entities_);
        } else if (*passwd_) {
            // The account is checked before the password is asked for, so a wrong name costs no
            // typing.
            if (!accounts.find(name_)) throw server::AccountError("o usuário \"" + name_ + "\" não existe.");
            accounts.setPassword(name_, newPassword(passwordStdin_));
        } else if (*remove_) {
            accounts.remove(name_);
        }
        {
            // The scope ends the change of effective user right after the save, before anything is
            // printed.
            WriteAsOwner owner(opts.users);
            accounts.save(opts.users);
        }
        std::cout << "Usuários gravados em " << opts.users.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace tcese
