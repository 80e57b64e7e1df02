#!/usr/bin/env bash
# Cross-check: for every well-formed archive fixture, the member names (first
# 12 characters, lower case), sizes and dates that trakka prints agree with
# an independent lister: bsdtar (libarchive) for ZIP and LZH, arj itself for
# ARJ, which libarchive does not read. A missing lister is a failure.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
# Year-month-day with "-", so dates compare as text.
{
  printf '[DateAndTimeFormats]\r\ndateformat=yymmdd\r\ndatesep=-\r\n'
  printf 'timesep=:\r\ntimeformat=24\r\nmillesep=,\r\n'
} > "$T/ini/KESTRA.INI"
FX=tests/fixtures/archives
W=$T/work

for tool in bsdtar arj; do
  if ! command -v "$tool" > /dev/null; then
    echo "FAIL $tool is missing: run scripts/install-deps.sh"
    exit 1
  fi
done

# Patterns that together match every member form once: plain names and
# "/" paths, then "\" paths with a directory part of 1, 3, 4 and 8 characters.
PATTERNS=('?\*.*' '???\*.*' '????\*.*' '????????\*.*')

# Every member line of trakka as "name|size|date", name with "\" as "/".
trakka_members() {
  local dir=$T/x/$1
  mkdir -p "$dir"
  cp "$FX/$1" "$dir/"
  "$TRAKKA" "$dir/*.*" "${PATTERNS[@]}" | awk '
    /^\+ / {
      name = substr($0, 3, 12); sub(/ +$/, "", name); gsub(/\\/, "/", name)
      size = substr($0, 17, 8); gsub(/[ ,]/, "", size)
      date = substr($0, 26, 8); gsub(/ /, "", date)
      print name "|" size "|" date
    }'
}

# The same from bsdtar -tv: the month, day and year become yy-mm-dd. A
# recent member shows a time in place of the year; the fixtures have none
# such among those compared.
bsdtar_members() {
  TZ=UTC bsdtar -tvf "$FX/$1" | awk '
    BEGIN { split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", m, " ")
            for (i = 1; i <= 12; i++) month[m[i]] = sprintf("%02d", i) }
    {
      line = $0
      for (i = 1; i <= 8; i++) sub(/^ *[^ ]+ +/, "", line)
      gsub(/\\\\/, "\\", line); gsub(/\\/, "/", line)
      name = tolower(substr(line, 1, 12))
      print name "|" $5 "|" substr($8, 3, 2) "-" month[$6] "-" sprintf("%02d", $7)
    }'
}

# The same from arj v: a "NNN) path" line, then the line with the sizes and
# the date.
arj_members() {
  TZ=UTC arj v "$FX/$1" | awk '
    /^[0-9][0-9][0-9]\) / { name = substr($0, 6); want = 1; next }
    want && NF >= 6 {
      gsub(/\\/, "/", name)
      print tolower(substr(name, 1, 12)) "|" $3 "|" $6
      want = 0
    }'
}

# compare FIXTURE LISTER
compare() {
  local fixture=$1 lister=$2
  trakka_members "$fixture" > "$W/$fixture.trakka"
  "${lister}_members" "$fixture" > "$W/$fixture.other"
  if [ ! -s "$W/$fixture.other" ]; then
    echo "FAIL $fixture: $lister listed nothing"
    FAILURES=$((FAILURES + 1))
  elif diff -u "$W/$fixture.other" "$W/$fixture.trakka" > "$W/diff"; then
    echo "ok   $fixture ($(wc -l < "$W/$fixture.other") members, $lister)"
  else
    echo "FAIL $fixture against $lister"
    cat "$W/diff"
    FAILURES=$((FAILURES + 1))
  fi
}

for f in members.zip streamed.zip zip64.zip members.lzh big.lzh; do
  compare "$f" bsdtar
done
for f in members.arj dos.arj stub.arj volume2.arj; do
  compare "$f" arj
done

finish
