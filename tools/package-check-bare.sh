#!/bin/sh
# The package in a bare Debian 12 root (debootstrap minbase) that never built the
# project: the group firebird and /tmp/firebird do not exist before it is installed.
# Two users in the group then run the demo in turn with the embedded engine, and the
# office server runs as its unit would run it.
#   sudo sh tools/package-check.sh [build] --bare-root
#   sudo sh tools/package-check.sh [build] --systemd
# installs systemd there too, and then starts the office server's unit under it.
set -eu
BUILD="$1"
DEB="$2"
SYSTEMD=""
[ "${3:-}" = --systemd ] && SYSTEMD=systemd
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/tcese/bare-root.tar"
step() { printf '\n== %s\n' "$*"; }

command -v debootstrap >/dev/null || { echo "debootstrap não instalado (tools/setup-deps.sh)." >&2; exit 2; }
ROOT=$(mktemp -d /tmp/tcese-root-XXXXXX)
cleanup() {
  umount "$ROOT/proc" 2>/dev/null || true
  rm -rf "$ROOT"
}
trap cleanup EXIT

if [ ! -f "$CACHE" ]; then
  # The mirror this machine's apt already uses.
  MIRROR=$(grep -hs -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | head -n 1)
  [ -n "$MIRROR" ] || MIRROR=$(grep -hs -m1 -E '^deb ' /etc/apt/sources.list | awk '{print $2}' | head -n 1)
  [ -n "$MIRROR" ] || { echo "Nenhum espelho Debian nas fontes do apt." >&2; exit 2; }
  step "debootstrap --variant=minbase bookworm (once; kept in $CACHE)"
  debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR" >"$ROOT.log" 2>&1 ||
    { tail -n 20 "$ROOT.log" >&2; rm -f "$ROOT.log"; exit 1; }
  rm -f "$ROOT.log"
  mkdir -p "$(dirname "$CACHE")"
  tar -C "$ROOT" -cf "$CACHE" .
else
  tar -C "$ROOT" -xf "$CACHE"
fi
chmod 755 "$ROOT"  # the root folder of the users inside (the tar keeps mktemp's 700)

in_root() { chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

step "before: no group firebird, no /tmp/firebird"
if in_root getent group firebird; then echo "o grupo firebird já existe na raiz nova" >&2; exit 1; fi
[ ! -e "$ROOT/tmp/firebird" ] || { echo "/tmp/firebird já existe na raiz nova" >&2; exit 1; }
echo "nenhum dos dois"

step "apt-get install ./$(basename "$DEB")"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
mount -t proc proc "$ROOT/proc"
cp "$DEB" "$ROOT/tmp/tcese.deb"
in_root sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/tcese.deb $SYSTEMD" \
  >"$ROOT/tmp/install.log" 2>&1 || { tail -n 30 "$ROOT/tmp/install.log" >&2; exit 1; }
echo "instalado"

step "after: the group and the lock folder"
in_root getent group firebird
# Inside the root: its group numbers are not this machine's.
in_root stat -c '%A %U:%G %n' /tmp/firebird
[ "$(in_root stat -c '%a %G' /tmp/firebird)" = "770 firebird" ] ||
  { echo "/tmp/firebird deveria ser 770, grupo firebird" >&2; exit 1; }
[ -f "$ROOT/usr/lib/tmpfiles.d/tcese.conf" ] || { echo "sem /usr/lib/tmpfiles.d/tcese.conf" >&2; exit 1; }

step "two users in the group firebird, in turn (README: sudo adduser USER firebird)"
for u in contabil fiscal; do
  in_root useradd -m -s /bin/sh "$u"
  in_root usermod -a -G firebird "$u"
done
for u in contabil fiscal; do
  rc=0
  in_root runuser -u "$u" -- sh -c 'cd ~ && tcese demo --dir ~/demo >/dev/null &&
    tcese export --month 03 --out ~/demo/saida --ini ~/demo/Vora.ini --quiet' || rc=$?
  n=$(ls "$ROOT/home/$u/demo/saida/Mensal" 2>/dev/null | wc -l)
  echo "$u: saída $rc, $n arquivos"
  [ "$rc" -le 1 ] && [ "$n" -gt 0 ] || exit 1
done

# The office server: no systemd in the root, so its unit's ExecStart line, as tcese.
sh "$(dirname "$0")/package-check-serve.sh" "$ROOT"
[ -z "$SYSTEMD" ] || sh "$(dirname "$0")/package-check-systemd.sh" "$ROOT"
echo "O pacote funciona numa raiz nova, para dois usuários e para o servidor do escritório."
