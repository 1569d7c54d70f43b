#!/bin/sh
# The office server under systemd itself, in the bare root where the package was
# installed together with systemd (tools/package-check.sh [build] --systemd). That
# root's systemd runs as the first process of its own process and mount namespaces, a
# container: none of this machine's services start. The unit is then set up as
# tcese-serve(1) says, with the database in a home folder: started without BindPaths=
# it cannot open it (the homes are hidden), with it it serves; a sign-in with curl,
# the engine's lock folder the root's own /tmp/firebird, a desktop user's export while
# it runs, and systemctl stop.
#   sh tools/package-check-systemd.sh ROOT     (after tools/package-check-serve.sh ROOT)
set -eu
ROOT="$1"
step() { printf '\n== %s\n' "$*"; }
fail() { echo "$*" >&2; exit 1; }

step "systemd as the first process of a container on $ROOT"
# Consoles would compete with this machine's; nothing here needs one.
chroot "$ROOT" systemctl mask -q console-getty.service getty@tty1.service serial-getty@.service
unshare --pid --fork --mount sh -c '
  set -e
  mount --make-rprivate /
  mount --bind "$1" "$1"  # the container'\''s "/" must be a mount point
  mount -t proc proc "$1/proc"
  mount --rbind /sys "$1/sys"
  mount --rbind /dev "$1/dev"
  mount -t tmpfs tmpfs "$1/run"
  exec chroot "$1" env -i container=tcese-check PATH=/usr/sbin:/usr/bin:/sbin:/bin /lib/systemd/systemd --system
' sh "$ROOT" >/dev/null 2>&1 &
UNSHARE=$!
SD=""
stop_systemd() {
  if [ -n "$SD" ]; then
    nsenter -t "$SD" -m -p chroot "$ROOT" systemctl exit 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$UNSHARE" 2>/dev/null || break; sleep 0.2; done
  fi
  # Its first process gone, the kernel ends every process of the namespace.
  kill -KILL "$UNSHARE" 2>/dev/null || true
  wait "$UNSHARE" 2>/dev/null || true
}
trap stop_systemd EXIT
for _ in $(seq 1 100); do
  SD=$(pgrep -P "$UNSHARE" || true)
  [ -n "$SD" ] && break
  sleep 0.1
done
[ -n "$SD" ] || fail "o systemd não começou"
ns() { nsenter -t "$SD" -m -p chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
for _ in $(seq 1 300); do
  state=$(ns systemctl is-system-running 2>/dev/null || true)
  case "$state" in running | degraded) break ;; esac
  sleep 0.2
done
echo "systemd: $state"
[ "$(ns systemctl is-enabled tcese-serve || true)" = disabled ] || fail "tcese-serve não está desligado"
echo "tcese-serve: disabled"

step "the year's folder in contabil's home, to the group firebird (tcese-serve(1))"
YEAR=/home/contabil/demo/VORA_8/CIDADES/DEMO/ARQ2007
ns chgrp -R firebird "$YEAR"
ns chmod -R g+rwX "$YEAR"
ns chmod g+s "$YEAR"
sed -i 's|^Caminho_Base_Dados=.*|Caminho_Base_Dados=/home/contabil/demo/VORA_8/CIDADES/DEMO/|' "$ROOT/etc/tcese/serve"
# Waits for a line of the unit's journal; prints it.
journal_line() {
  for _ in $(seq 1 150); do
    line=$(ns journalctl -u tcese-serve -o cat --no-pager | grep -m1 "$1" || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.2
  done
  ns journalctl -u tcese-serve -o cat --no-pager | tail -n 20 >&2
  return 1
}

step "systemctl start tcese-serve, without BindPaths: the homes are hidden"
ns systemctl start tcese-serve
journal_line "Não foi possível abrir a base de dados" || fail "o serviço viu a pasta pessoal"
ns systemctl stop tcese-serve
ns systemctl reset-failed tcese-serve 2>/dev/null || true

step "with BindPaths=/home/contabil/demo/VORA_8 (systemctl edit tcese-serve)"
mkdir -p "$ROOT/etc/systemd/system/tcese-serve.service.d"
printf '[Service]\nBindPaths=/home/contabil/demo/VORA_8\n' >"$ROOT/etc/systemd/system/tcese-serve.service.d/override.conf"
ns systemctl daemon-reload
ns systemctl start tcese-serve
said=$(journal_line "^tcese serve: http://") || fail "o serviço não começou"
echo "$said"
url=$(echo "$said" | sed -n 's|^tcese serve: \(http://[^/]*/\).*|\1|p')
JAR=$(mktemp /tmp/tcese-jar-XXXXXX)
code=$(curl -s -o /dev/null -w '%{http_code}' -c "$JAR" --data-urlencode user=ana \
  --data-urlencode password=senha-da-ana "${url}login")
[ "$code" = 303 ] || fail "POST /login: esperado 303, veio $code"
curl -s -b "$JAR" "${url}api/session" | grep -q '"user": *"ana"' || fail "GET /api/session não é de ana"
rm -f "$JAR"
echo "ana entrou"

step "its mounts: a private /tmp, the root's /tmp/firebird"
MAIN=$(ns systemctl show -p MainPID --value tcese-serve)
ns cat "/proc/$MAIN/mountinfo" | awk '$5 == "/tmp" || $5 == "/tmp/firebird" || $5 == "/home" {print $5, $4}' |
  tee "$ROOT/tmp/mounts"
grep -q '^/tmp .*/systemd-private-' "$ROOT/tmp/mounts" || fail "/tmp do serviço não é próprio"
awk '$1 == "/tmp/firebird" && $2 !~ /systemd-private/ {found = 1} END {exit !found}' "$ROOT/tmp/mounts" ||
  fail "/tmp/firebird do serviço não é o da máquina"

step "contabil exports March while the service runs"
rc=0
ns runuser -u contabil -- sh -c 'cd ~ && tcese export --month 03 --out ~/demo/saida --ini ~/demo/Vora.ini --quiet' || rc=$?
echo "saída $rc"
[ "$rc" -le 1 ] || fail "a exportação de contabil falhou"

step "systemctl stop tcese-serve"
ns systemctl stop tcese-serve
result=$(ns systemctl show -p Result -p ExecMainStatus tcese-serve | tr '\n' ' ')
echo "$result"
case "$result" in *Result=success*ExecMainStatus=0* | *ExecMainStatus=0*Result=success*) ;; *) fail "parada com erro" ;; esac
