#!/usr/bin/env bash
# End-to-end: trakka's -d on description files as other programs write
# them (the corpus of tests/desc_corpus.sh): a word that stands only in a
# continuation line, Cyrillic words in UTF-16 files of both byte orders,
# descriptions after a tab, a long comment searched beyond 200 characters,
# a name that begins with 04h, and Cyrillic words in code pages 866, 1251
# and KOI8-R chosen by the setting codepage.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
D=$T/corpus
mkdir -p "$D"
tests/desc_corpus.sh "$D"

# search NAME TEXT [LOCALE]: the bare listing of -dTEXT over the corpus in
# a UTF-8 locale (or LOCALE), its lines sorted (the walk takes directories
# in the file system's order). In the C locale the paths come out as
# their bytes.
search() {
  local name=$1 text=$2 locale=${3:-C.UTF-8}
  LC_ALL=$locale "$TRAKKA" -b -s "-d$text" "$D/" > "$W/$name.raw" 2> "$W/$name.err"
  check_status "$name" 0 "$?"
  LC_ALL=C sort "$W/$name.raw" > "$W/$name.out"
}

search needle needle
cat > "$W/needle.exp" <<'EOF2'
@/corpus/continued/readme.txt
@/corpus/utf16be/readme.txt
@/corpus/utf16le/readme.txt
EOF2
check "-d finds a word that stands only in a continuation line" \
  "$W/needle.exp" "$W/needle.out"

search privet "Привет"
cat > "$W/privet.exp" <<'EOF2'
@/corpus/utf16be/readme.txt
@/corpus/utf16le/readme.txt
EOF2
check "-d finds a Cyrillic word in UTF-16 files of both byte orders" \
  "$W/privet.exp" "$W/privet.out"

search game "Игра для DOS"
cat > "$W/game.exp" <<'EOF2'
@/corpus/utf16be/game.exe
@/corpus/utf16le/game.exe
EOF2
check "-d finds a UTF-16 line after a continuation line" "$W/game.exp" "$W/game.out"

search tab "a tab"
cat > "$W/tab.exp" <<'EOF2'
@/corpus/tabs/my file.txt
@/corpus/tabs/readme.txt
EOF2
check "-d finds descriptions that follow a tab" "$W/tab.exp" "$W/tab.out"

search long 'Line 10 of a comment'
echo "@/corpus/longcomment/archive.zip" > "$W/long.exp"
check "-d finds a word beyond 200 characters of a long comment" "$W/long.exp" "$W/long.out"

search ctrld "Begins with" C
printf '@/corpus/ctrld/\x04start\n' > "$W/ctrld.exp"
check "-d finds the description of a quoted name that begins with 04h" \
  "$W/ctrld.exp" "$W/ctrld.out"

# Lines of a deleted entry and the lines above the first entry describe
# nothing that is listed.
search gone "second line"
: > "$W/gone.exp"
check "-d finds nothing in the lines of a deleted entry" "$W/gone.exp" "$W/gone.out"

# With the setting codepage, -d finds a Cyrillic word in files of that
# code page (and in the UTF-16 files, which need none).
for cp in 866:cp866 1251:cp1251 koi8-r:koi8r; do
  write_ini "sortcriteria=name" "codepage=${cp%%:*}"
  search "privet_${cp#*:}" "Привет"
  { echo "@/corpus/${cp#*:}/readme.txt"; cat "$W/privet.exp"; } | LC_ALL=C sort \
    > "$W/privet_${cp#*:}.exp"
  check "-d finds a Cyrillic word with codepage=${cp%%:*}" \
    "$W/privet_${cp#*:}.exp" "$W/privet_${cp#*:}.out"
done

# Names written in code page 1251 match the UTF-8 names on disk.
write_ini "sortcriteria=name" "codepage=1251"
search names1251 "Cyrillic" C
echo "@/corpus/names1251/Привет.txt" > "$W/names1251.exp"
check "-d finds the description of a name written in code page 1251" \
  "$W/names1251.exp" "$W/names1251.out"
rm -f "$W/names1251.err"

# With codepage=auto each file's description texts decide its code page:
# the 866, 1251 and KOI8-R files are each read in their own.
write_ini "sortcriteria=name" "codepage=auto"
search privet_auto "Привет"
cat > "$W/privet_auto.exp" <<'EOF2'
@/corpus/cp1251/readme.txt
@/corpus/cp866/readme.txt
@/corpus/koi8r/readme.txt
@/corpus/utf16be/readme.txt
@/corpus/utf16le/readme.txt
EOF2
check "-d finds a Cyrillic word in each code page with codepage=auto" \
  "$W/privet_auto.exp" "$W/privet_auto.out"
search game_auto "Игра для DOS"
cat > "$W/game_auto.exp" <<'EOF2'
@/corpus/cp1251/game.exe
@/corpus/cp866/game.exe
@/corpus/koi8r/game.exe
@/corpus/utf16be/game.exe
@/corpus/utf16le/game.exe
EOF2
check "-d finds a description before 04h C2h in each code page with codepage=auto" \
  "$W/game_auto.exp" "$W/game_auto.out"

# Under auto, names written in code page 1251 take the code page of their
# file and match the UTF-8 names on disk.
search names_auto "Cyrillic" C
check "-d finds the description of a name written in code page 1251 with codepage=auto" \
  "$W/names1251.exp" "$W/names_auto.out"

# A Latin file in code page 437 under auto: whatever code page is decided,
# it is read and listed whole.
L=$T/latin
mkdir -p "$L"
touch "$L/cafe.txt" "$L/resume.doc"
printf 'cafe.txt Notizen zum Caf\x82 \x94l \x81ber Gr\x94\xe1e\r\n' > "$L/descript.ion"
printf 'resume.doc R\x82sum\x82 \x85 la fran\x87aise, \x9c5\r\n' >> "$L/descript.ion"
LC_ALL=C.UTF-8 "$TRAKKA" -b -s "-dNotizen" "$L/" > "$W/latin_auto.raw" 2> "$W/latin_auto.err"
check_status "a Latin file under codepage=auto" 0 "$?"
echo "@/latin/cafe.txt" > "$W/latin_auto.exp"
check "a Latin file in code page 437 is read under codepage=auto" \
  "$W/latin_auto.exp" "$W/latin_auto.raw"
LC_ALL=C.UTF-8 "$TRAKKA" -s "$L/" > "$W/latin_list.out" 2> "$W/latin_list.err"
check_status "a Latin file listed under codepage=auto" 0 "$?"
if grep -q "^cafe" "$W/latin_list.out" && grep -q "^resume" "$W/latin_list.out"; then
  echo "ok   a Latin file in code page 437 is listed under codepage=auto"
else
  echo "FAIL a Latin file in code page 437 is not listed under codepage=auto"
  FAILURES=$((FAILURES + 1))
fi
rm -f "$W/latin_auto.err" "$W/latin_list.err"

# A value that names no code page is reported on standard error.
write_ini "sortcriteria=name" "codepage=Martian"
search martian "Привет"
check "-d with an unknown code page searches as code page 437" "$W/privet.exp" "$W/martian.out"
echo "Unknown code page Martian; 437 is used." > "$W/martian_err.exp"
check "an unknown code page is reported" "$W/martian_err.exp" "$W/martian.err"
rm -f "$W/martian.err" "$W"/privet_*.err
write_ini

# No warning: nothing in the corpus is cut.
cat "$W"/*.err > "$W/errors"
: > "$W/no_errors.exp"
check "no warnings" "$W/no_errors.exp" "$W/errors"
LC_ALL=C.UTF-8 "$TRAKKA" -s "$D/" > "$W/listing" 2>&1
if grep -q "too long" "$W/listing"; then
  echo "FAIL the listing warns of long descriptions"; FAILURES=$((FAILURES + 1))
else
  echo "ok   the listing warns of nothing"
fi

finish
