#!/bin/sh
# The office server as the installed package leaves it: the unit disabled, its
# settings a conffile, the user tcese in the group firebird; then, configured as the
# manual page says, the unit's own ExecStart line run as the unit runs it (its user,
# folder and groups; no systemd needed), a sign-in with curl, and SIGTERM.
#   sh tools/package-check-serve.sh [ROOT]
# ROOT: a root folder the package is installed in (the bare-root check); none: this
# machine. Run by tools/package-check.sh and tools/package-check-bare.sh, as root.
set -eu
ROOT="${1:-}"
UNIT=/lib/systemd/system/tcese-serve.service
CONF=/etc/tcese/serve
# A prefix, not a function: the server started through it must keep its own process
# id for the SIGTERM (every program on the way execs the next).
IN_ROOT=""
[ -z "$ROOT" ] || IN_ROOT="chroot $ROOT env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8"
# The unit's user and groups, its folder and a login's environment, as systemd gives.
AS_SERVICE="$IN_ROOT setpriv --reuid=tcese --regid=tcese --init-groups --reset-env"
in_root() { $IN_ROOT "$@"; }
as_service() { $AS_SERVICE sh -c 'cd /var/lib/tcese && exec "$@"' sh "$@"; }
step() { printf '\n== %s\n' "$*"; }
fail() { echo "$*" >&2; exit 1; }
PID=""
stop_server() { [ -z "$PID" ] || kill "$PID" 2>/dev/null || true; }
trap stop_server EXIT

step "the service: installed, not enabled; its settings a conffile"
[ -f "$ROOT$UNIT" ] || fail "sem $UNIT"
# Enabled means a link in a .wants folder; nothing may have made one.
wants=$(find "$ROOT/etc/systemd/system" -name tcese-serve.service 2>/dev/null || true)
[ -z "$wants" ] || fail "o serviço foi ligado na instalação: $wants"
echo "$UNIT presente, desligado"
# Its keys and commands, read as systemd reads them (this machine only: the bare root
# has no systemd).
if [ -z "$ROOT" ] && command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$UNIT" && echo "systemd-analyze verify: sem erros"
fi
[ -f "$ROOT$CONF" ] || fail "sem $CONF"
in_root dpkg-query -W -f='${Conffiles}\n' tcese | grep -q "^ $CONF " || fail "$CONF não é conffile"
echo "$CONF presente, conffile"

step "the user tcese, in the group firebird, owning /var/lib/tcese"
in_root id tcese
in_root id -nG tcese | tr ' ' '\n' | grep -qx firebird || fail "tcese fora do grupo firebird"
[ "$(in_root getent passwd tcese | cut -d: -f7)" = /usr/sbin/nologin ] || fail "tcese com shell de entrada"
[ "$(in_root stat -c '%U' /var/lib/tcese)" = tcese ] || fail "/var/lib/tcese não é do usuário tcese"

step "configured as tcese-serve(1) says: the demo's database, any free port"
as_service tcese demo --dir /var/lib/tcese/demo >/dev/null
sed -i -e 's|^Caminho_Base_Dados=.*|Caminho_Base_Dados=/var/lib/tcese/demo/VORA_8/CIDADES/DEMO/|' \
  -e 's|^listen=.*|listen=127.0.0.1:0|' "$ROOT$CONF"
grep -E '^(Ano|Caminho_Base_Dados|listen|data|users)=' "$ROOT$CONF"
# Root and the service's user both add accounts; the file stays the service's.
printf 'senha-da-ana\n' | in_root tcese user add ana --entities 1 --password-stdin --ini "$CONF"
printf 'senha-da-bia\n' | as_service tcese user add bia --entities 2 --password-stdin --ini "$CONF"
[ "$(in_root stat -c '%U %a' /var/lib/tcese/users.json)" = "tcese 600" ] ||
  fail "users.json deveria ser do usuário tcese, modo 600: $(in_root stat -c '%U %a' /var/lib/tcese/users.json)"

EXEC=$(sed -n 's/^ExecStart=//p' "$ROOT$UNIT")
[ -n "$EXEC" ] || fail "sem ExecStart em $UNIT"
step "ExecStart=$EXEC, as tcese"
LOG=$(mktemp /tmp/tcese-serve-XXXXXX)
# shellcheck disable=SC2086
$AS_SERVICE sh -c 'cd /var/lib/tcese && exec "$@"' sh $EXEC >"$LOG" 2>&1 &
PID=$!
url=""
for _ in $(seq 1 300); do
  url=$(sed -n 's|^tcese serve: \(http://[^/]*/\).*|\1|p' "$LOG")
  [ -n "$url" ] && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
cat "$LOG"
[ -n "$url" ] || fail "o servidor não começou"

step "sign-in with the form, GET /api/session, a wrong password"
JAR=$(mktemp /tmp/tcese-jar-XXXXXX)
code=$(curl -s -o /dev/null -w '%{http_code}' -c "$JAR" --data-urlencode user=ana \
  --data-urlencode password=senha-da-ana "${url}login")
[ "$code" = 303 ] || fail "POST /login: esperado 303, veio $code"
session=$(curl -s -b "$JAR" "${url}api/session")
echo "$session"
echo "$session" | grep -q '"user": *"ana"' || fail "GET /api/session não é de ana"
echo "$session" | grep -q '"code": *1[,}]' || fail "GET /api/session sem a entidade 1"
if echo "$session" | grep -q '"code": *2[,}]'; then fail "GET /api/session mostra a entidade 2 a ana"; fi
code=$(curl -s -o /dev/null -w '%{http_code}' --data-urlencode user=bia --data-urlencode password=errada "${url}login")
[ "$code" = 401 ] || fail "senha errada: esperado 401, veio $code"
rm -f "$JAR"

step "SIGTERM"
kill -TERM "$PID"
rc=0
wait "$PID" || rc=$?
PID=""
rm -f "$LOG"
[ "$rc" -eq 0 ] || fail "o servidor terminou com $rc"
echo "encerrado com 0"
