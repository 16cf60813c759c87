#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds the Debian package,
# then checks what each holds and that the packaged program runs.
# Usage: install_test.sh BUILD-DIR. Exits 77 (skipped) where dpkg-deb is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | sort)
[ "$installed" = "$(printf './bin/romforge\n./share/man/man1/romforge.1')" ] ||
  fail "cmake --install gave: $installed"
"$scratch/prefix/bin/romforge" --version | grep -qx 'romforge 0.2a' || fail "installed program"

command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: package not checked"; exit 77; }
(cd "$build" && cpack -B "$scratch/package" >/dev/null)
deb="$scratch/package/romforge_0.2a-1_amd64.deb"
[ -f "$deb" ] || fail "no package: $(ls "$scratch/package")"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
[ "$files" = "$(printf './usr/bin/romforge\n./usr/share/man/man1/romforge.1')" ] ||
  fail "package holds: $files"
[ "$(dpkg-deb -f "$deb" Package Version)" = "$(printf 'Package: romforge\nVersion: 0.2a-1')" ] ||
  fail "package control: $(dpkg-deb -f "$deb")"
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/romforge" -h | grep -q '^ROMFORGE.EXE - version 0.2a$' || fail "packaged program"
echo "install and package: ok"
