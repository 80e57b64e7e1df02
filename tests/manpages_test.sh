# The manual pages render without a warning (groff, for the ASCII and the
# UTF-8 terminal, and mandoc's lint), and each names every option its
# program's usage text shows.
# Usage: bash tests/manpages_test.sh BINDIR   (run from the source tree)
set -u
BINDIR=${1:?usage: $0 BINDIR}
FAILURES=0
fail() { echo "FAIL $*"; FAILURES=$((FAILURES + 1)); }
for tool in groff mandoc; do
  command -v "$tool" > /dev/null || { echo "FAIL $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

for page in doc/man/quillet.1 doc/man/trakka.1 doc/man/kestra.ini.5; do
  [ -f "$page" ] || { fail "missing: $page"; continue; }
  for device in ascii utf8; do
    out=$(groff -man -ww -z -T"$device" "$page" 2>&1)
    [ -z "$out" ] && echo "ok   groff -T$device $page" \
      || fail "groff -T$device $page: $out"
  done
  out=$(mandoc -T lint "$page" 2>&1)
  [ -z "$out" ] && echo "ok   mandoc -T lint $page" || fail "mandoc $page: $out"
done

# documents PAGE OPTION...: each option starts a bold line of the page's
# source (".B \-s", ".BR \-help ...", ".BI \-d desc"), the way an option's
# entry starts.
documents() {
  local page=$1 option re
  shift
  for option in "$@"; do
    re=${option//-/\\\\-}
    re=${re//\?/\\?}
    if grep -qE -- "^\.B[IR]? +$re" "$page"; then echo "ok   $page names $option"
    else fail "$page does not name $option"; fi
  done
}
# The options as the programs' usage texts print them.
quillet_options=$("$BINDIR/quillet" --help | grep -oE -- '(^| )--?[a-z]+' | tr -d ' ' | sort -u)
trakka_options=$("$BINDIR/trakka" --help | sed -n 's/^ \(-[a-z?]\).*/\1/p' | sort -u)
[ "$(echo "$quillet_options" | wc -l)" -eq 5 ] || fail "quillet --help gave: $quillet_options"
[ "$(echo "$trakka_options" | wc -l)" -eq 11 ] || fail "trakka --help gave: $trakka_options"
documents doc/man/quillet.1 $quillet_options
documents doc/man/trakka.1 $trakka_options --help --version

# Every key of quillet's help screen (its rows in library/terminal/screen.cc), and
# the keys of its status row, are in quillet(1).
help_keys=$(sed -n '/kHelpRows\[\] = {/,/^};/p' library/terminal/screen.cc \
  | grep -oE '(Ctrl|Alt|Shift)-[A-Za-z0-9]+|\bF[0-9]+\b|\b(INS|DEL|ESC|ENTER|Backspace|PgUp|PgDn|Home|End)\b' \
  | sort -u)
[ "$(echo "$help_keys" | wc -l)" -ge 30 ] || fail "help screen keys not found: $help_keys"
for key in $help_keys F1 F2 F10; do
  if grep -qiwF -- "${key//-/\\-}" doc/man/quillet.1; then echo "ok   quillet.1 names $key"
  else fail "quillet.1 does not name the key $key"; fi
done

if [ "$FAILURES" -ne 0 ]; then echo "$FAILURES check(s) failed"; exit 1; fi
echo "all checks passed"
