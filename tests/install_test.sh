#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds the Debian package,
# checks what each holds, that lintian finds nothing in the package, and that the
# packaged program runs.
# Usage: install_test.sh BUILD-DIR. Exits 77 (skipped) where groff made no
# ROMFORGE.TXT, or where dpkg-deb is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

want_files='./bin/romforge
./share/bash-completion/completions/romforge
./share/doc/romforge/README.md
./share/doc/romforge/ROMFORGE.TXT
./share/doc/romforge/changelog.Debian.gz
./share/doc/romforge/copyright
./share/doc/romforge/examples/ROMFORGE.CFG
./share/man/man1/romforge.1.gz'

[ -f "$build/ROMFORGE.TXT" ] || { echo "groff missing: no ROMFORGE.TXT to install"; exit 77; }
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | sort)
[ "$installed" = "$want_files" ] || fail "cmake --install gave: $installed"
"$scratch/prefix/bin/romforge" --version | grep -qx 'romforge 0.2a' || fail "installed program"

# The user's guide: plain ASCII text with DOS line ends, made from the manual.
guide="$scratch/prefix/share/doc/romforge/ROMFORGE.TXT"
LC_ALL=C grep -q '[^[:print:][:space:]]' "$guide" && fail "ROMFORGE.TXT holds more than text"
[ "$(grep -c $'\r$' "$guide")" = "$(wc -l <"$guide")" ] || fail "ROMFORGE.TXT: not CR LF"
grep -q 'CHECKING A DATABASE' "$guide" || fail "ROMFORGE.TXT is not the manual"

command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: package not checked"; exit 77; }
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb="$scratch/package/romforge_0.2a-1_amd64.deb"
[ -f "$deb" ] || fail "no package: $(ls "$scratch/package")"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr|.|' | sort)
[ "$files" = "$want_files" ] || fail "package holds: $files"
control=$(dpkg-deb -f "$deb" Package Version Section)
[ "$control" = "$(printf 'Package: romforge\nVersion: 0.2a-1\nSection: utils')" ] ||
  fail "package control: $control"
# Computed from the binary: the C library at least, with the version it needs (a
# sanitizer build also needs the shared C++ library).
dpkg-deb -f "$deb" Depends | grep -qE '(^|, )libc6 \(>= [0-9.]+\)' ||
  fail "package depends: $(dpkg-deb -f "$deb" Depends)"

# Every tag lintian reports fails the test, but for these, each with its reason:
# - initial-upload-closes-no-bugs: romforge is not in Debian, so there is no
#   bug asking for it that its first changelog entry could close.
allowed='initial-upload-closes-no-bugs'
if command -v lintian >/dev/null; then
  tags=$(lintian --allow-root --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EWIXP]: ' |
         grep -vwE "$allowed" || true)
  [ -z "$tags" ] || fail "lintian: $tags"
else
  echo "lintian missing: package not linted"
fi

dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/romforge" -h | grep -q '^ROMFORGE.EXE - version 0.2a$' || fail "packaged program"
mkdir "$scratch/run" && cp "$scratch/root/usr/share/doc/romforge/examples/ROMFORGE.CFG" "$scratch/run/"
(cd "$scratch/run" && "$scratch/root/usr/bin/romforge" --check >/dev/null) || fail "sample database"
echo "install and package: ok"
