/*
 * Builds each HTML page as one string. page wraps a body in the shared head and header. signedPage
 * adds the navigation, the logout form, a main element whose data attributes (CSRF token, run id)
 * the asset script reads, and the script tag. Text from users, the record and the entity list is
 * passed through htmlEscape before insertion, and asset addresses come from assetUrl so they carry
 * the content hash. Only the deliveries page draws on recorded runs, summarising each month by its
 * newest completed export.
 */
#include "server/pages.h"

#include <ctime>
#include <map>

#include "engine/observer.h"
#include "server/assets.h"
#include "texts/months.h"

namespace tcese::server {

// Escapes both quote kinds along with &, < and >, so the result fits element text and single- or
// double-quoted attribute values. Other bytes, UTF-8 included, are copied as they are.
std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string localTime(const std::string& utc) {
    std::tm tm{};
    // The whole text must match. If strptime returns null or stops early, for example at a
    // trailing offset, the text comes back unchanged, so the empty end of an unfinished run stays
    // empty.
    const char* end = ::strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    if (!end || *end) return utc;
    // timegm reads the fields as UTC and localtime_r shifts them to the server's zone, so a time
    // just after midnight UTC can land on the previous local day.
    const std::time_t t = ::timegm(&tm);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

namespace {

// Pads to two digits for month labels: 3 gives "03", 14 gives "14".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Every page shares this head and header. The style sheet, icon and header image use hashed
// addresses, so a changed asset gets a new URL.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           htmlEscape(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + assetUrl("tcese.css") +
           "\">\n<link rel=\"icon\" href=\"" + assetUrl("programa.png") + "\">\n</head>\n<body>\n"
           "<header><img src=\"" +
           assetUrl("tribunal.png") +
           "\" alt=\"\"><span class=\"court\">Tribunal de Contas do Estado do Sergipe</span>"
           "<span class=\"product\">VORA - Sistema de Contabilidade Pública - VERSÃO EXPORTAÇÃO (SISAP)</span>"
           "</header>\n" +
           body + "</body>\n</html>\n";
}

// The signed-in pages: the navigation, a main element carrying the CSRF token (and the
// run, for the script), the script.
std::string signedPage(const std::string& title, const PageUser& user, const std::string& here,
                       const std::string& mainAttrs, const std::string& content) {
    // The token is escaped once and placed twice: in the logout form's hidden field, posted with
    // it, and as data-csrf on main for the script.
    const std::string token = htmlEscape(user.csrf);
    std::string nav = "<nav class=\"top\"><span>";
    const std::pair<const char*, const char*> links[] = {
        {"/", "Gerar Arquivos"}, {"/deliveries", "Entregas"}, {"/documents", "Documentos"}};
    // A link is marked current only when `here` equals its href exactly. The log, check and
    // message pages pass an empty string, so none is marked there.
    for (const auto& [href, text] : links)
        nav += std::string("<a href=\"") + href + "\"" + (here == href ? " class=\"here\"" : "") + ">" + text + "</a>";
    nav += "</span><form method=\"post\" action=\"/logout\"><input type=\"hidden\" name=\"csrf\" value=\"" + token +
           "\"><span class=\"user\">" + htmlEscape(user.name) +
           "</span> <button type=\"submit\">Sair</button></form></nav>\n";
    return page(title, nav + "<main " + mainAttrs + " data-csrf=\"" + token + "\">\n" + content +
                           "</main>\n<script src=\"" + assetUrl("tcese.js") + "\"></script>\n");
}

// The option value is the numeric entity code, not the label, so a selection yields the code.
std::string entityOptions(const std::vector<PageEntity>& entities) {
    std::string out;
    for (const auto& e : entities)
        out += "<option value=\"" + std::to_string(e.code) + "\">" + htmlEscape(e.label) + "</option>\n";
    return out;
}

std::string icon(const char* name, const char* alt = "") {
    return "<img src=\"" + assetUrl(name) + "\" alt=\"" + htmlEscape(alt) + "\">";
}

std::string runAttr(std::int64_t run) { return " data-run=\"" + std::to_string(run) + "\""; }

// Maps a recorded result to its displayed word. An unknown result shows an empty cell rather than
// the raw value.
const char* resultText(const std::string& result) {
    static const std::map<std::string, const char*> texts = {
        {"queued", "Aguardando"}, {"running", "Gerando"},   {"done", "Concluída"},
        {"cancelled", "Operação Cancelada!"}, {"failed", "Erro"}, {"interrupted", "Interrompida"}};
    const auto it = texts.find(result);
    return it == texts.end() ? "" : it->second;
}

}  // namespace

std::string signInPage(const std::string& message) {
    std::string body = "<main class=\"signin\">\n<h1>Entrar</h1>\n";
    if (!message.empty()) body += "<p class=\"error\" role=\"alert\">" + htmlEscape(message) + "</p>\n";
    body +=
        "<form method=\"post\" action=\"/login\">\n"
        "<label>Usuário <input name=\"user\" autocomplete=\"username\" required autofocus></label>\n"
        "<label>Senha <input name=\"password\" type=\"password\" autocomplete=\"current-password\" required></label>\n"
        "<button type=\"submit\">Entrar</button>\n</form>\n</main>\n";
    return page("TCE-SE Exportação - Entrar", body);
}

std::string generationPage(const std::string& user, const std::vector<PageEntity>& entities, const std::string& csrf,
                           std::int64_t run) {
    // The blank first option is selected, so no month is chosen until the user picks one.
    std::string body = "<div class=\"choices\">\n<fieldset><legend>Mês de Referência</legend>"
                       "<select id=\"cbmes\" name=\"month\">\n<option value=\"\" selected></option>\n";
    for (const char* entry : kMonthEntries) {
        const std::string e = entry;
        // The option value is the entry's first two characters, while the whole entry is the
        // visible text.
        body += "<option value=\"" + e.substr(0, 2) + "\">" + htmlEscape(e) + "</option>\n";
    }
    body += "</select></fieldset>\n<fieldset><legend>Selecione a Entidade</legend><select id=\"CbEnt\" name=\"entity\">\n" +
            entityOptions(entities) + "</select></fieldset>\n<button id=\"gerar-btn\" type=\"button\">" +
            icon("gerar.png") + "Gerar</button>\n<button id=\"validar-btn\" type=\"button\">Validar</button>\n</div>\n" +
            "<p id=\"message\" role=\"alert\"></p>\n"
            "<section id=\"run\" hidden>\n<h2 id=\"run-title\"></h2>\n<p id=\"queue\" hidden></p>\n"
            "<div id=\"bars\" class=\"bars\"><span>Arquivo: <span id=\"current\"></span></span>"
            "<progress id=\"p1\" value=\"0\" max=\"1\"></progress>"
            "<span>Geração</span><progress id=\"p2\" value=\"0\" max=\"1\"></progress></div>\n"
            "<button id=\"cancelar\" type=\"button\">" +
            icon("cancelar.png") +
            "Cancelar</button>\n"
            "<div class=\"scroll\"><table id=\"lstArqs\"><thead><tr><th>Arquivo Gerado</th><th>Linhas</th><th>Data</th>"
            "<th>Tamanho</th></tr></thead><tbody></tbody></table></div>\n"
            "<div id=\"messages\" role=\"status\"></div>\n<p id=\"lblResumo\"></p>\n"
            "<p id=\"results\" class=\"results\" hidden></p>\n<div id=\"problems\"></div>\n</section>\n"
            "<ul id=\"legenda\" class=\"legend\">\n";
    const char* icons[] = {"estado0.png", "estado1.png", "estado2.png", "estado3.png"};
    // One legend item per file state, 0 to 3. The legend text serves as both the icon's alt text
    // and the visible label.
    for (int s = 0; s < 4; ++s) body += "<li>" + icon(icons[s], fileStateLegend(s)) + fileStateLegend(s) + "</li>\n";
    body += "</ul>\n<h2>Últimas entregas da entidade</h2>\n<div class=\"scroll\"><table id=\"deliveries\"><thead><tr>"
            "<th>Mês</th><th>Usuário</th><th>Início</th><th>Fim</th><th>Situação</th><th>Problemas</th></tr></thead>"
            "<tbody></tbody></table></div>\n";
    // A run of 0 leaves out data-run, giving the plain "/" page. Any other id is written on main
    // for the script to follow that run.
    return signedPage("TCE-SE Exportação", {user, csrf}, "/", "id=\"gerar\"" + (run ? runAttr(run) : ""), body);
}

std::string logPage(const PageUser& user, std::int64_t run, const std::string& title) {
    // Links back to the run's page and to its PDF log under the API route. The #log element starts
    // with a loading text for the script to fill.
    const std::string body = "<h1>ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS</h1>\n<p>" + htmlEscape(title) +
                             " &middot; <a href=\"/runs/" + std::to_string(run) + "\">Voltar à geração</a> &middot; "
                             "<a href=\"/api/runs/" + std::to_string(run) +
                             "/log.pdf\">Relatório do Log (PDF)</a></p>\n<div id=\"log\">Carregando…</div>\n";
    return signedPage("TCE-SE Exportação - Log", user, "", "id=\"log-page\"" + runAttr(run), body);
}

std::string checkPage(const PageUser& user, std::int64_t run, const std::string& title) {
    const std::string body = "<h1>Verificar</h1>\n<p>" + htmlEscape(title) + " &middot; <a href=\"/runs/" +
                             std::to_string(run) +
                             "\">Voltar à geração</a></p>\n<p>Os arquivos gerados, lidos como o Tribunal os importa: "
                             "nomes, cabeçalho, tamanho dos registros, contagem final, CR LF, Windows-1252.</p>\n"
                             "<div id=\"check\">Verificando…</div>\n";
    return signedPage("TCE-SE Exportação - Verificar", user, "", "id=\"check-page\"" + runAttr(run), body);
}

std::string documentsPage(const PageUser& user, const std::vector<PageEntity>& entities) {
    // The accept attribute only filters the browser's file picker; it restricts nothing by itself.
    const std::string body =
        "<h1>Documentos</h1>\n<p>Os documentos (.DOC) que os arquivos indicam, enviados para a pasta da entidade, "
        "onde cada geração os procura.</p>\n"
        "<div class=\"choices\"><fieldset><legend>Selecione a Entidade</legend><select id=\"CbEnt\" name=\"entity\">\n" +
        entityOptions(entities) +
        "</select></fieldset></div>\n<form id=\"upload\" class=\"upload\"><input id=\"file\" type=\"file\" name=\"file\" "
        "multiple accept=\".doc,.DOC\"><button type=\"submit\">Enviar</button></form>\n"
        "<p id=\"message\" role=\"alert\"></p>\n"
        "<div class=\"scroll\"><table id=\"docs\"><thead><tr><th>Documento</th><th>Tamanho</th><th>Data</th><th></th>"
        "</tr></thead><tbody></tbody></table></div>\n<p id=\"docs-empty\" hidden>Nenhum documento enviado.</p>\n";
    return signedPage("TCE-SE Exportação - Documentos", user, "/documents", "id=\"documents\"", body);
}

std::string messagePage(const PageUser& user, const std::string& message) {
    return signedPage("TCE-SE Exportação", user, "", "id=\"message-page\"",
                      "<p class=\"error\" role=\"alert\">" + htmlEscape(message) + "</p>\n");
}

std::string deliveriesPage(const PageUser& user, const std::vector<EntityDeliveries>& all) {
    std::string body = "<h1>Entregas</h1>\n<p>Cada mês pela última geração concluída: "
                       "<span class=\"legend-done\">sem problemas</span>, com problemas no log, ou faltando "
                       "(nenhuma geração concluída).</p>\n";
    for (const auto& e : all) {
        body += "<section class=\"entity\">\n<h2>" + htmlEscape(e.entity.label) + " (" + htmlEscape(e.database) +
                ")</h2>\n<div class=\"months\">";
        // Months 1 to 12 plus month 14. Only month 14 stays "none" instead of "missing" when it
        // has no completed export.
        for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
            const Delivery* done = nullptr;
            const Delivery* latest = nullptr;
            // The list is newest first, so latest is the month's first entry and done is its
            // newest completed export, even if later runs failed.
            for (const auto& d : e.deliveries) {  // newest first
                if (d.month != m) continue;
                if (!latest) latest = &d;
                if (!done && d.result == "done" && d.kind == "export") done = &d;  // Validar delivers nothing
            }
            // Example: for month 3, the newest run failed and an older export finished with 2
            // problems. The cell gets class errors, a title ending "2 problema(s) no log", and a
            // link to that older run.
            std::string cls = "none";
            std::string what = "nenhuma geração";
            if (done) {
                cls = done->problems > 0 ? "errors" : "done";
                what = done->problems > 0 ? std::to_string(done->problems) + " problema(s) no log" : "sem problemas";
            } else if (m != 14) {
                cls = "missing";
                what = "faltando";
            }
            const std::string label = twoDigits(m);
            const std::string title = htmlEscape(monthLabel(m) + ": " + what);
            // The cell links to the completed export when there is one, otherwise to the newest
            // run of any result or kind. With no run at all it is a plain span.
            if (const Delivery* shown = done ? done : latest)
                body += "<a class=\"" + cls + "\" href=\"/runs/" + std::to_string(shown->id) + "\" title=\"" + title +
                        "\">" + label + "</a>";
            else
                body += "<span class=\"" + cls + "\" title=\"" + title + "\">" + label + "</span>";
        }
        body += "</div>\n";
        // An entity with no deliveries still gets its row of month cells, but its table is
        // replaced by a short notice.
        if (e.deliveries.empty()) {
            body += "<p>Nenhuma entrega registrada.</p>\n</section>\n";
            continue;
        }
        body += "<div class=\"scroll\"><table><thead><tr><th>Mês</th><th>Usuário</th><th>Início</th><th>Fim</th>"
                "<th>Situação</th><th>Problemas</th></tr></thead><tbody>\n";
        for (const auto& d : e.deliveries) {
            // The result doubles as the row's class, escaped because it comes from the record.
            // Runs of any kind other than export are labelled (Validar).
            body += "<tr class=\"" + htmlEscape(d.result) + "\"><td><a href=\"/runs/" + std::to_string(d.id) + "\">" +
                    htmlEscape(monthLabel(d.month)) + (d.kind == "export" ? "" : " (Validar)") + "</a></td><td>" +
                    htmlEscape(d.account) + "</td><td>" +
                    htmlEscape(localTime(d.start)) + "</td><td>" + htmlEscape(localTime(d.end)) + "</td><td>" +
                    resultText(d.result) + "</td><td class=\"n\">" + std::to_string(d.problems) + "</td></tr>\n";
        }
        body += "</tbody></table></div>\n</section>\n";
    }
    return signedPage("TCE-SE Exportação - Entregas", user, "/deliveries", "id=\"deliveries-page\"", body);
}

}  // namespace tcese::server
