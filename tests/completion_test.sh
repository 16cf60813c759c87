#!/usr/bin/env bash
# Drives the bash completion of romforge as bash does at a prompt: the switches,
# and the ROM names of the current folder without their extension; and holds the
# switches it offers to those that romforge's --help lists.
# Usage: completion_test.sh COMPLETION-FILE ROMFORGE
set -euo pipefail
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
romforge=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$scratch"
touch GAME.BIN game2.bin Mixed.Bin 'Space Game.bin' other.a26 TWO.DOTS.BIN \
  'Mr. Do! (1983).bin' ROMFORGE.CFG
mkdir folder.bin
# shellcheck source=/dev/null
source "$completion"
[ "$(complete -p romforge)" = "complete -F _romforge romforge" ] || fail "not registered"

# What bash offers for the command line WORDS..., completing the last word.
offers() {
  COMP_WORDS=(romforge "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _romforge
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|' -
}
check() { [ "$2" = "$3" ] || fail "$1: offered '$2', want '$3'"; }

check "every ROM" "$(offers '')" \
  "GAME|Mixed|Mr. Do! (1983).bin|Space Game|TWO.DOTS.BIN|game2|other.a26"
check "a prefix" "$(offers 'ga')" "game2"
check "case kept" "$(offers 'G')" "GAME"
check "a .a26 image with its extension" "$(offers 'o')" "other.a26"
check "the switches" "$(offers '-')" \
  "--check|--check=|--dry-run|--help|--import=|--new|--pro|--pro=|--scan|--scan=|--update|--version|-a|-h"
check "a dotted name keeps its extension" "$(offers 'Mr')" "Mr. Do! (1983).bin"
check "a long switch" "$(offers '--u')" "--update"
check "the scan" "$(offers '--s')" "--scan|--scan="
check "a mode that takes a file" "$(offers '--i')" "--import="
check "one argument only" "$(offers GAME '')" ""
check "a rerun takes --pro" "$(offers --update '')" "--pro|--pro="
check "--pro takes a rerun" "$(offers --pro=stella.txt '--')" "--dry-run|--new|--update"
check "no --pro after another mode" "$(offers --check '')" ""
check "nothing after a rerun and --pro" "$(offers --new --pro '')" ""

# Every switch of --help's listing that begins with a dash, each spelling of it
# ("-a, /a"), and one given with a file as bash offers it, up to its "=".
listed=$("$romforge" --help | sed -n 's/^  \(-[^ ,]*\(, [^ ,]*\)*\) .*/\1/p' |
  sed 's/, /\n/g; s/=[A-Z]*$/=/' | grep '^-' | sort | paste -sd '|' -)
[ -n "$listed" ] || fail "no switch read from --help"
check "the switches of --help" "$(offers '-')" "$listed"
echo "completion: ok"
