#include "server/pages.h"

#include "texts/months.h"

namespace tcese::server {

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

namespace {

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           htmlEscape(title) +
           "</title>\n<link rel=\"stylesheet\" href=\"/assets/tcese.css\">\n</head>\n<body>\n"
           "<header><span class=\"court\">Tribunal de Contas do Estado do Sergipe</span>"
           "<span class=\"product\">VORA - Sistema de Contabilidade Pública - VERSÃO EXPORTAÇÃO (SISAP)</span>"
           "</header>\n" +
           body + "</body>\n</html>\n";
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

std::string generationPage(const std::string& user, const std::vector<PageEntity>& entities, const std::string& csrf) {
    const std::string token = htmlEscape(csrf);
    std::string body = "<nav><span>Gerar Arquivos</span><form method=\"post\" action=\"/logout\">"
                       "<input type=\"hidden\" name=\"csrf\" value=\"" +
                       token + "\"><span class=\"user\">" + htmlEscape(user) +
                       "</span> <button type=\"submit\">Sair</button></form></nav>\n"
                       "<main id=\"gerar\" data-csrf=\"" +
                       token + "\">\n<div class=\"choices\">\n<fieldset><legend>Mês de Referência</legend>"
                               "<select id=\"cbmes\" name=\"month\">\n";
    for (const char* entry : kMonthEntries) {
        const std::string e = entry;
        body += "<option value=\"" + e.substr(0, 2) + "\">" + htmlEscape(e) + "</option>\n";
    }
    body += "</select></fieldset>\n<fieldset><legend>Selecione a Entidade</legend><select id=\"CbEnt\" name=\"entity\">\n";
    for (const auto& e : entities)
        body += "<option value=\"" + std::to_string(e.code) + "\">" + htmlEscape(e.label) + "</option>\n";
    body +=
        "</select></fieldset>\n<button id=\"gerar-btn\" type=\"button\">Gerar</button>\n</div>\n"
        "<p id=\"message\" role=\"status\"></p>\n"
        "<h2>Entregas</h2>\n<table id=\"deliveries\"><thead><tr><th>Mês</th><th>Entidade</th><th>Usuário</th>"
        "<th>Início</th><th>Fim</th><th>Situação</th><th>Problemas</th></tr></thead><tbody></tbody></table>\n"
        "</main>\n<script src=\"/assets/tcese.js\"></script>\n";
    return page("TCE-SE Exportação", body);
}

const char* const kStyleSheet = R"css(body { font-family: Tahoma, Verdana, sans-serif; font-size: 14px; margin: 0; background: #f0f0f0; }
header { background: #003366; color: #fff; padding: 8px 16px; display: flex; justify-content: space-between; }
header .court { font-weight: bold; }
nav { background: #dde4ee; padding: 6px 16px; display: flex; justify-content: space-between; align-items: center; }
nav form { margin: 0; }
main { padding: 16px; }
main.signin { max-width: 320px; margin: 48px auto; background: #fff; border: 1px solid #99a; }
main.signin label { display: block; margin: 8px 0; }
main.signin input { width: 100%; box-sizing: border-box; }
.choices { display: flex; gap: 16px; align-items: flex-end; flex-wrap: wrap; }
fieldset { border: 1px solid #99a; }
.error { color: #a00000; }
table { border-collapse: collapse; margin-top: 8px; background: #fff; }
th, td { border: 1px solid #bbc; padding: 2px 8px; text-align: left; }
td.n { text-align: right; }
tr.failed td, tr.interrupted td { color: #a00000; }
)css";

// Deliveries of the chosen entity, newest first; "Gerar" asks the server for a run.
const char* const kScript = R"js('use strict';
(function () {
  const main = document.getElementById('gerar');
  if (!main) return;
  const csrf = main.dataset.csrf;
  const cbmes = document.getElementById('cbmes');
  const cbent = document.getElementById('CbEnt');
  const message = document.getElementById('message');
  const states = { queued: 'Na fila', running: 'Gerando', done: 'Concluída', cancelled: 'Operação Cancelada!',
                   failed: 'Erro', interrupted: 'Interrompida' };
  function cell(row, text, cls) {
    const td = document.createElement('td');
    td.textContent = text;
    if (cls) td.className = cls;
    row.appendChild(td);
  }
  async function deliveries() {
    const r = await fetch('/api/deliveries?entity=' + encodeURIComponent(cbent.value), { credentials: 'same-origin' });
    if (r.status === 401) { window.location = '/login'; return; }
    const body = await r.json();
    const tbody = document.querySelector('#deliveries tbody');
    tbody.replaceChildren();
    for (const d of body.deliveries || []) {
      const row = document.createElement('tr');
      row.className = d.result;
      cell(row, d.month);
      cell(row, d.database + ' ' + String(d.entity).padStart(2, '0'));
      cell(row, d.account);
      cell(row, d.start);
      cell(row, d.end);
      cell(row, states[d.result] || d.result);
      cell(row, String(d.problems), 'n');
      tbody.appendChild(row);
    }
  }
  document.getElementById('gerar-btn').addEventListener('click', async function () {
    message.textContent = '';
    const r = await fetch('/api/runs', {
      method: 'POST', credentials: 'same-origin',
      headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': csrf },
      body: JSON.stringify({ entity: Number(cbent.value), month: cbmes.value })
    });
    const body = await r.json().catch(function () { return {}; });
    if (!r.ok) { message.textContent = body.error || ('Erro ' + r.status); return; }
    deliveries();
  });
  cbent.addEventListener('change', deliveries);
  deliveries();
})();
)js";

}  // namespace tcese::server
