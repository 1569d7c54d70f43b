'use strict';
// Fills the pages the server sends: the generation page following a run through its
// events, the log, Verificar's findings and the entity's documents. Texts are the
// desktop window's.
(function () {
  const main = document.querySelector('main[data-csrf]');
  if (!main) return;
  const csrf = main.dataset.csrf;
  const runId = main.dataset.run || '';
  const results = { queued: 'Aguardando', running: 'Gerando', done: 'Concluída', cancelled: 'Operação Cancelada!',
                    failed: 'Erro', interrupted: 'Interrompida' };
  const seeTheLog = 'Clique em "Visualizar Log" para ver cada problema e onde corrigi-lo.';

  function $(id) { return document.getElementById(id); }
  function el(tag, text, cls) {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = text;
    if (cls) e.className = cls;
    return e;
  }
  function link(href, text) {
    const a = el('a', text);
    a.href = href;
    return a;
  }
  function cell(row, content, cls) {
    const td = el('td', typeof content === 'string' ? content : null, cls);
    if (content && typeof content !== 'string') td.appendChild(content);
    row.appendChild(td);
    return td;
  }
  // "3,375 Kb", as the window's list shows a size.
  function kb(bytes) {
    const thousandths = Math.floor((bytes * 1000 + 512) / 1024);
    return Math.floor(thousandths / 1000) + ',' + String(thousandths % 1000).padStart(3, '0') + ' Kb';
  }
  // The state icons, from the page's legend (their addresses carry the version).
  function icon(state) {
    const legend = document.querySelectorAll('#legenda img');
    const img = document.createElement('img');
    if (legend[state]) {
      img.src = legend[state].getAttribute('src');
      img.alt = legend[state].getAttribute('alt');
      img.title = img.alt;
    }
    return img;
  }
  // The record's UTC times in the browser's own clock: "13/12/2026 16:20:00".
  function when(iso) {
    const d = new Date(iso);
    return !iso || isNaN(d) ? (iso || '') : d.toLocaleString('pt-BR').replace(', ', ' ');
  }
  async function api(path, options) {
    const r = await fetch(path, Object.assign({ credentials: 'same-origin' }, options || {}));
    if (r.status === 401) { window.location = '/login'; throw new Error('Sessão encerrada: entre novamente.'); }
    const body = await r.json().catch(function () { return {}; });
    if (!r.ok) throw new Error(body.error || ('Erro ' + r.status));
    return body;
  }
  function change(path, body) {
    const headers = { 'X-CSRF-Token': csrf };
    if (!(body instanceof FormData)) headers['Content-Type'] = 'application/json';
    return api(path, { method: 'POST', headers: headers,
                       body: body instanceof FormData ? body : JSON.stringify(body || {}) });
  }
  function say(target, text, cls) {
    target.textContent = text;
    target.className = cls || '';
  }

  // The log grouped by file, then by line: "Arquivo:", "Linha:", "Problema", "Resolução".
  function showLog(target, entries) {
    target.replaceChildren();
    if (!entries.length) { target.appendChild(el('p', 'Nenhum problema registrado no log.')); return; }
    const files = new Map();
    for (const e of entries) {
      if (!files.has(e.file)) files.set(e.file, new Map());
      const lines = files.get(e.file);
      if (!lines.has(e.line)) lines.set(e.line, []);
      lines.get(e.line).push(e);
    }
    for (const [file, lines] of files) {
      const section = el('section', null, 'log-file');
      section.appendChild(el('h2', 'Arquivo: ' + file));
      const numbers = Array.from(lines.keys()).sort(function (a, b) { return a - b; });
      for (const n of numbers) {
        const box = el('div', null, 'log-line');
        box.appendChild(el('div', 'Linha: ' + n, 'label'));
        for (const e of lines.get(n)) {
          box.appendChild(el('div', 'Problema', 'label problem'));
          box.appendChild(el('div', e.description, 'problem'));
          if (e.resolution) {
            box.appendChild(el('div', 'Resolução', 'label'));
            box.appendChild(el('div', e.resolution));
          }
        }
        section.appendChild(box);
      }
      target.appendChild(section);
    }
  }

  // ---- The generation page and a run's page -------------------------------------
  function generation() {
    const cbmes = $('cbmes');
    const cbent = $('CbEnt');
    const message = $('message');
    const panel = $('run');
    const tbody = document.querySelector('#lstArqs tbody');
    let source = null;
    let current = null;  // the run followed

    async function deliveries() {
      const tb = document.querySelector('#deliveries tbody');
      if (!tb || !cbent.value) return;
      let body;
      try { body = await api('/api/deliveries?entity=' + encodeURIComponent(cbent.value)); } catch (e) { return; }
      tb.replaceChildren();
      if (!(body.deliveries || []).length) {
        const row = el('tr');
        cell(row, 'Nenhuma entrega registrada.').colSpan = 6;
        tb.appendChild(row);
      }
      for (const d of (body.deliveries || []).slice(0, 10)) {
        const row = el('tr', null, d.result);
        cell(row, link('/runs/' + d.id, d.month));
        cell(row, d.account);
        cell(row, when(d.start));
        cell(row, when(d.end));
        cell(row, results[d.result] || d.result);
        cell(row, String(d.problems), 'n');
        tb.appendChild(row);
      }
    }

    function fileRow(i, f) {
      let row = tbody.children[i];
      if (!row) {
        while (tbody.children.length < i) tbody.appendChild(el('tr'));
        row = el('tr');
        tbody.appendChild(row);
      }
      row.replaceChildren();
      row.dataset.name = f.name;
      const name = el('span', f.name);
      const ended = current && current.state !== 'queued' && current.state !== 'running';
      const first = document.createDocumentFragment();
      first.appendChild(icon(f.icon));
      first.appendChild(ended && current.kind === 'export' && f.state !== 'filling' && !current.replaced_by
        ? link('/api/runs/' + current.id + '/files/' + encodeURIComponent(f.name), f.name) : name);
      cell(row, first, 'file');
      cell(row, String(f.lines), 'n');
      cell(row, f.date || '');
      cell(row, kb(f.bytes), 'n');
      row.className = f.state;
    }

    function progress(p) {
      if (!p) return;
      const p2 = $('p2');
      const p1 = $('p1');
      p2.max = Math.max(1, p.overall[1]);
      p2.value = p.overall[0];
      p1.max = Math.max(1, p.file[1]);
      p1.value = p.file[0];
      $('current').textContent = p.current || '';
    }

    function addMessage(m) {
      $('messages').appendChild(el('p', m.text, m.kind));
    }

    function show(run) {
      current = run;
      panel.hidden = false;
      const ended = run.state !== 'queued' && run.state !== 'running';
      if (cbmes.querySelector('option[value="' + run.month + '"]')) cbmes.value = run.month;
      if (cbent.querySelector('option[value="' + run.entity + '"]')) cbent.value = String(run.entity);
      $('run-title').textContent = (run.kind === 'validate' ? 'Validar' : 'Gerar') + ': ' + run.entity_name +
        ', mês ' + run.month + ' (' + (results[run.state] || run.state) + ')';
      const queue = $('queue');
      queue.hidden = run.state !== 'queued';
      if (run.state === 'queued') {
        queue.textContent = run.queue_position > 1 ? 'Aguardando: ' + (run.queue_position - 1) + ' na frente'
                                                   : 'Aguardando: a próxima a ser gerada';
      }
      $('bars').hidden = ended;
      $('cancelar').hidden = ended;
      $('lstArqs').hidden = run.kind === 'validate';
      tbody.replaceChildren();
      (run.files || []).forEach(function (f, i) { fileRow(i, f); });
      progress(run.progress);
      $('messages').replaceChildren();
      (run.messages || []).forEach(addMessage);
      if (run.error) addMessage({ kind: 'error', text: run.error });
      if (ended) finish(run);
    }

    function finish(run) {
      let summary = run.summary || '';
      if (!summary && run.state === 'interrupted') summary = 'Geração interrompida: o servidor parou antes do fim.';
      if (run.state === 'done' && run.kind === 'export' && run.problems > 0 && summary.indexOf(seeTheLog) < 0) {
        summary += '. ' + seeTheLog;
      }
      // Validar's problems are on this page, under the line: no log to click.
      if (run.kind === 'validate') summary = summary.replace('. ' + seeTheLog, '.');
      // A later run of the month wrote over this one's files: they are that run's to show.
      if (run.replaced_by) {
        summary = 'Os arquivos desta geração foram substituídos pela geração ' + run.replaced_by + ' do mesmo mês.';
        say(message, summary, 'warning');  // at the top too: the list may be long
      }
      $('lblResumo').textContent = summary;
      const links = $('results');
      links.replaceChildren();
      const base = '/api/runs/' + run.id;
      if (run.replaced_by) {
        links.appendChild(link('/runs/' + run.replaced_by, 'Ver a geração ' + run.replaced_by));
      } else if (run.kind === 'export' && (run.files || []).length) {
        links.appendChild(link('/runs/' + run.id + '/log', 'Visualizar Log'));
        links.appendChild(link(base + '/log.pdf', 'Relatório do Log (PDF)'));
        // Only a set written whole is one to deliver.
        if (run.state === 'done') links.appendChild(link(base + '/files.zip', 'Baixar Arquivos (.zip)'));
        links.appendChild(link('/runs/' + run.id + '/check', 'Verificar'));
      }
      links.hidden = !links.children.length;
      if (run.first_error_file) {
        const row = Array.from(tbody.children).find(function (r) { return r.dataset.name === run.first_error_file; });
        if (row) {
          row.classList.add('first-error');
          row.scrollIntoView({ block: 'center' });
        }
      }
      if (run.kind === 'validate') {
        api(base + '/log').then(function (body) { showLog($('problems'), body.entries || []); })
          .catch(function (e) { say($('problems'), e.message, 'error'); });
      }
      deliveries();
    }

    function follow(id) {
      if (source) source.close();
      $('lblResumo').textContent = '';
      $('results').hidden = true;
      $('problems').replaceChildren();
      let ended = false;
      source = new EventSource('/api/runs/' + id + '/events');
      source.addEventListener('run', function (e) { show(JSON.parse(e.data)); });
      source.addEventListener('file', function (e) {
        const f = JSON.parse(e.data);
        fileRow(f.index, f);
        if (f.state !== 'filling') tbody.children[f.index].scrollIntoView({ block: 'nearest' });
      });
      source.addEventListener('progress', function (e) { progress(JSON.parse(e.data)); });
      source.addEventListener('message', function (e) { addMessage(JSON.parse(e.data)); });
      source.addEventListener('end', function (e) {
        ended = true;
        source.close();
        show(JSON.parse(e.data));
      });
      source.addEventListener('error', function () {
        if (ended || source.readyState !== EventSource.CLOSED) return;
        // Refused (another entity, no such run): say why.
        api('/api/runs/' + id).then(show).catch(function (err) { say(message, err.message, 'error'); });
      });
    }

    async function start(kind) {
      say(message, '');
      // As the window: no month chosen, no run.
      if (!cbmes.value) {
        say(message, 'Selecione o Mês de Referência!', 'warning');
        cbmes.focus();
        return;
      }
      let r;
      try {
        r = await fetch('/api/runs', {
          method: 'POST', credentials: 'same-origin',
          headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': csrf },
          body: JSON.stringify({ entity: Number(cbent.value), month: cbmes.value, kind: kind })
        });
      } catch (e) {
        say(message, 'Sem resposta do servidor: ' + e.message, 'error');
        return;
      }
      if (r.status === 401) { window.location = '/login'; return; }
      const body = await r.json().catch(function () { return {}; });
      if (!r.ok) { say(message, body.error || ('Erro ' + r.status), 'error'); return; }
      // 200: one for this entity and month was already going; this page follows it.
      if (r.status === 200) say(message, 'Essa geração já estava em andamento: acompanhando-a.');
      history.pushState(null, '', '/runs/' + body.id);
      follow(body.id);
    }

    $('gerar-btn').addEventListener('click', function () { start('export'); });
    $('validar-btn').addEventListener('click', function () { start('validate'); });
    $('cancelar').addEventListener('click', async function () {
      if (!current) return;
      try { await change('/api/runs/' + current.id + '/cancel'); } catch (e) { say(message, e.message, 'error'); }
    });
    cbent.addEventListener('change', deliveries);
    window.addEventListener('popstate', function () { window.location.reload(); });
    if (runId) follow(runId); else deliveries();
  }

  // ---- The log page, Verificar ---------------------------------------------------
  async function logPage() {
    try {
      const body = await api('/api/runs/' + runId + '/log');
      showLog($('log'), body.entries || []);
    } catch (e) {
      say($('log'), e.message, 'error');
    }
  }

  async function checkPage() {
    const target = $('check');
    try {
      const body = await api('/api/runs/' + runId + '/check');
      target.replaceChildren();
      if (body.ok) { target.appendChild(el('p', 'Nenhum problema encontrado nos arquivos gerados.')); return; }
      const table = el('table');
      const head = el('tr');
      for (const h of ['Arquivo', 'Linha', 'Problema']) head.appendChild(el('th', h));
      table.appendChild(head);
      for (const p of body.problems || []) {
        const row = el('tr');
        cell(row, p.file, 'file');
        cell(row, p.line ? String(p.line) : '', 'n');
        cell(row, p.text);
        table.appendChild(row);
      }
      const wrap = el('div', null, 'scroll');
      wrap.appendChild(table);
      target.appendChild(wrap);
    } catch (e) {
      say(target, e.message, 'error');
    }
  }

  // ---- The entity's documents ----------------------------------------------------
  function documents() {
    const cbent = $('CbEnt');
    const message = $('message');
    const tbody = document.querySelector('#docs tbody');
    const query = function () { return '?entity=' + encodeURIComponent(cbent.value); };

    async function list() {
      let body;
      try { body = await api('/api/documents' + query()); } catch (e) { say(message, e.message, 'error'); return; }
      tbody.replaceChildren();
      for (const d of body.documents || []) {
        const row = el('tr');
        cell(row, d.name, 'file');
        cell(row, kb(d.bytes), 'n');
        cell(row, d.date);
        const remove = el('button', 'Excluir');
        remove.type = 'button';
        remove.addEventListener('click', async function () {
          if (!window.confirm('Excluir ' + d.name + '?')) return;
          try {
            await change('/api/documents/' + encodeURIComponent(d.name) + '/delete' + query());
            say(message, 'Documento ' + d.name + ' excluído.');
          } catch (e) { say(message, e.message, 'error'); }
          list();
        });
        cell(row, remove);
        tbody.appendChild(row);
      }
      $('docs-empty').hidden = tbody.children.length > 0;
    }

    $('upload').addEventListener('submit', async function (ev) {
      ev.preventDefault();
      const input = $('file');
      if (!input.files.length) { say(message, 'Escolha um ou mais documentos (.DOC).', 'error'); return; }
      const form = new FormData();
      for (const f of input.files) form.append('file', f, f.name);
      try {
        const body = await change('/api/documents' + query(), form);
        say(message, 'Enviado(s): ' + (body.documents || []).map(function (d) { return d.name; }).join(', '));
      } catch (e) { say(message, e.message, 'error'); }
      input.value = '';
      list();
    });
    cbent.addEventListener('change', list);
    list();
  }

  if ($('gerar')) generation();
  else if ($('log')) logPage();
  else if ($('check')) checkPage();
  else if ($('documents')) documents();
})();
