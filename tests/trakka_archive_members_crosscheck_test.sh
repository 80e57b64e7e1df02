#!/usr/bin/env bash
# Cross-check: for every archive fixture that a real lister reads, the
# member names (first 12 characters, lower case), sizes and dates that
# trakka prints agree with the lister: unzip and bsdtar (libarchive) for
# ZIP, arj itself for ARJ, lhasa for LZH of every header level, bsdtar for
# 7-Zip, Cabinet, plain and compressed tar, RAR and ISO (sorted), lsar
# for ARC. An archive
# behind a stub that the lister cannot read is compared with the lister's
# listing of the archive alone. A missing lister is a failure.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
# Year-month-day with "-", so dates compare as text.
{
  printf '[DateAndTimeFormats]\r\ndateformat=yymmdd\r\ndatesep=-\r\n'
  printf 'timesep=:\r\ntimeformat=24\r\nmillesep=,\r\n'
} > "$T/ini/KESTRA.INI"
FX=tests/fixtures/archives
W=$T/work

for tool in unzip bsdtar arj lhasa lsar; do
  if ! command -v "$tool" > /dev/null; then
    echo "FAIL $tool is missing: run scripts/install-deps.sh"
    exit 1
  fi
done

# Patterns that together match every member form once: plain names and
# "/" paths, then "\" paths with a directory part of 1, 3, 4 and 8 characters
# (deeper paths match by their first directory).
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

# The month names of the listers' dates.
MONTHS='BEGIN { split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ")
                for (i = 1; i <= 12; i++) month[mon[i]] = sprintf("%02d", i) }'

# The same from bsdtar -tv: the month, day and year become yy-mm-dd. A
# recent member shows a time in place of the year; the fixtures compared
# here have none.
bsdtar_members() {
  TZ=UTC bsdtar -tvf "$FX/$1" | awk "$MONTHS"'
    {
      line = $0
      for (i = 1; i <= 8; i++) sub(/^ *[^ ]+ +/, "", line)
      gsub(/\\\\/, "\\", line); gsub(/\\/, "/", line)
      name = tolower(substr(line, 1, 12))
      print name "|" $5 "|" substr($8, 3, 2) "-" month[$6] "-" sprintf("%02d", $7)
    }'
}

# The same from bsdtar for kinds whose order or directory entries bsdtar
# gives otherwise: a directory loses its size and ends in "/", the ISO
# root "." and a link's target go, and both sides are sorted.
bsdtar_sorted_members() {
  TZ=UTC bsdtar -tvf "$FX/$1" | awk "$MONTHS"'
    {
      line = $0
      for (i = 1; i <= 8; i++) sub(/^ *[^ ]+ +/, "", line)
      sub(/ -> .*$/, "", line); sub(/ link to .*$/, "", line)
      if (line == ".") next
      size = $5
      if ($1 ~ /^d/) { size = 0; if (line !~ /\/$/) line = line "/" }
      gsub(/\\\\/, "\\", line); gsub(/\\/, "/", line)
      name = tolower(substr(line, 1, 12)); sub(/ +$/, "", name)
      print name "|" size "|" substr($8, 3, 2) "-" month[$6] "-" sprintf("%02d", $7)
    }' | sort
}

# The same from lsar -l (ARC, which neither bsdtar nor 7z reads):
# "N. flags size ratio mode yyyy-mm-dd hh:mm name".
lsar_members() {
  TZ=UTC lsar -l "$FX/$1" | awk '
    /^ *[0-9]+\. / {
      line = $0
      for (i = 1; i <= 7; i++) sub(/^ *[^ ]+ +/, "", line)
      print tolower(substr(line, 1, 12)) "|" $3 "|" substr($6, 3)
    }'
}

# The same from unzip -l: "size yyyy-mm-dd hh:mm   name".
unzip_members() {
  TZ=UTC unzip -l "$FX/$1" 2>/dev/null | awk '
    /^ *[0-9]+  [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]   / {
      line = $0
      sub(/^ *[0-9]+  [^ ]+ [^ ]+   /, "", line)
      gsub(/\\/, "/", line)
      print tolower(substr(line, 1, 12)) "|" $1 "|" substr($2, 3)
    }'
}

# The same from arj v: a "NNN) path" line, then (after the member's comment,
# if any) the line with the host, the sizes and the date.
arj_members() {
  TZ=UTC arj v "$FX/$1" | awk '
    /^[0-9][0-9][0-9]\) / { name = substr($0, 6); want = 1; next }
    want && /^ *[0-9]+ [A-Z][A-Z0-9-]* +[0-9]+ +[0-9]+ [0-9.]+ [0-9][0-9]-[0-9][0-9]-[0-9][0-9] / {
      gsub(/\\/, "/", name)
      print tolower(substr(name, 1, 12)) "|" $3 "|" $6
      want = 0
    }'
}

# The same from lhasa v: the fields up to the method id vary with the
# host; after it come the CRC, the month, day and year, and the name.
lhasa_members() {
  TZ=UTC lhasa v "$FX/$1" | awk "$MONTHS"'
    {
      m = 0
      for (i = 1; i <= NF; i++) if ($i ~ /^-l[hz][0-9a-z]-$/) { m = i; break }
      if (m == 0 || m + 5 > NF) next
      line = $0
      for (i = 1; i <= m + 4; i++) sub(/^ *[^ ]+ +/, "", line)
      gsub(/\\/, "/", line)
      name = tolower(substr(line, 1, 12))
      print name "|" $(m - 2) "|" substr($(m + 4), 3, 2) "-" month[$(m + 2)] "-" sprintf("%02d", $(m + 3))
    }'
}

# trakka's members sorted, for the sorted listers.
trakka_sorted_members() {
  trakka_members "$1" | sort
}

# compare FIXTURE LISTER [LISTED]: LISTED (by default FIXTURE itself) is
# what the lister reads.
compare() {
  local fixture=$1 lister=$2 listed=${3:-$1}
  if [ "$lister" = bsdtar_sorted ]; then
    trakka_sorted_members "$fixture" > "$W/$fixture.trakka"
  else
    trakka_members "$fixture" > "$W/$fixture.trakka"
  fi
  "${lister}_members" "$listed" > "$W/$fixture.$lister"
  if [ ! -s "$W/$fixture.$lister" ]; then
    echo "FAIL $fixture: $lister listed nothing"
    FAILURES=$((FAILURES + 1))
  elif diff -u "$W/$fixture.$lister" "$W/$fixture.trakka" > "$W/diff"; then
    echo "ok   $fixture ($(wc -l < "$W/$fixture.$lister") members, $lister${3:+ of $listed})"
  else
    echo "FAIL $fixture against $lister${3:+ of $listed}"
    cat "$W/diff"
    FAILURES=$((FAILURES + 1))
  fi
}

for f in members.zip streamed.zip zip64.zip; do
  compare "$f" bsdtar
done
for f in members.zip streamed.zip zip64.zip streamed_zip64.zip \
         stub1.zip stub2.zip stub3.zip; do
  compare "$f" unzip
done
for f in members.arj dos.arj stub.arj volume2.arj stored60ea.arj \
         comments.arj stubbed.arj; do
  compare "$f" arj
done
for f in members.lzh level1.lzh level2.lzh big.lzh tree0.lzh tree1.lzh \
         tree2.lzh; do
  compare "$f" lhasa
done
compare stubbed.lzh lhasa tree2.lzh
# The kinds read through libarchive, against bsdtar's own listing.
for f in members.7z solid.7z packedhdr.7z copyhdr.7z encdata.7z members.cab \
         members.tar members.tgz members.tar.gz members.tbz members.tbz2 \
         members.tar.bz2 members.txz members.tar.xz members.tzst \
         members.tar.zst; do
  compare "$f" bsdtar
done
# The own readers of RAR, tar, ISO and ARC. A RAR 5 file copy entry shows
# the size its header gives, where bsdtar shows 0: v5members.rar is
# compared without it.
for f in v4members.rar ustar.tar pax.tar gnu.tar sparse00.tar sparse01.tar \
         sparse10.tar sparsegnu.tar plain.iso joliet.iso rr.iso rrjoliet.iso \
         multisession.iso; do
  compare "$f" bsdtar_sorted
done
for f in members.arc stub.arc; do
  compare "$f" lsar
done
trakka_sorted_members v5members.rar | grep -v '^copy\.txt|' > "$W/v5.trakka"
bsdtar_sorted_members v5members.rar | grep -v '^copy\.txt|' > "$W/v5.bsdtar"
if [ -s "$W/v5.bsdtar" ] && diff -u "$W/v5.bsdtar" "$W/v5.trakka"; then
  echo "ok   v5members.rar ($(wc -l < "$W/v5.bsdtar") members but its copy entry, bsdtar)"
else
  echo "FAIL v5members.rar against bsdtar"
  FAILURES=$((FAILURES + 1))
fi

# RAR 1.5-4 Unicode names, in a UTF-8 locale, against bsdtar and lsar: each
# name trakka shows (its first characters, "~" where it is cut, A-Z
# lowered) begins the name the lister gives, member by member, with the
# same size.
mkdir -p "$T/x/unicode" && cp "$FX/v4unicode.rar" "$T/x/unicode/"
LC_ALL=C.UTF-8 "$TRAKKA" "$T/x/unicode/*.*" > "$W/unicode.trakka"
LC_ALL=C.UTF-8 bsdtar -tvf "$FX/v4unicode.rar" > "$W/unicode.bsdtar"
LC_ALL=C.UTF-8 lsar -l "$FX/v4unicode.rar" > "$W/unicode.lsar"
if python3 - "$W/unicode.trakka" "$W/unicode.bsdtar" "$W/unicode.lsar" <<'PY'
import re, sys
lower = lambda s: "".join(c.lower() if c.isascii() else c for c in s)
shown = []
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("+ "):
        name, size = re.match(r"\+ (.*?) +([0-9']+) +\S+ +\S+$", line.rstrip("\n")).groups()
        shown.append((name.rstrip("~"), int(size.replace("'", ""))))
bsdtar = []
for line in open(sys.argv[2], encoding="utf-8"):
    f = line.rstrip("\n").split(None, 8)
    size = 0 if f[0].startswith("d") else int(f[4])
    bsdtar.append((f[8].rstrip("/") + ("/" if f[0].startswith("d") else ""), size))
lsar = []
for line in open(sys.argv[3], encoding="utf-8"):
    m = re.match(r" *\d+\. +\S+ +(\d+) +\S+ +\S+ +\S+ +\S+ +(.*)$", line.rstrip("\n"))
    if m:
        lsar.append((m.group(2), int(m.group(1))))
ok = len(shown) == 5
for lister in (bsdtar, lsar):
    ok = ok and len(lister) == len(shown)
    for (name, size), (full, full_size) in zip(shown, lister):
        if not lower(full).startswith(lower(name)) or (size != full_size and not full.endswith("/")):
            print("differs:", name, size, "against", full, full_size)
            ok = False
sys.exit(0 if ok else 1)
PY
then
  echo "ok   v4unicode.rar (Unicode names in UTF-8, bsdtar and lsar)"
else
  echo "FAIL v4unicode.rar Unicode names against bsdtar and lsar"
  cat "$W/unicode.trakka" "$W/unicode.bsdtar" "$W/unicode.lsar"
  FAILURES=$((FAILURES + 1))
fi

finish
