#!/usr/bin/env bash
# End-to-end: trakka's -d on description files in CP437 and in UTF-8. In a
# UTF-8 locale the search text is compared as characters, so "café" is
# found in both; in another locale it is compared byte for byte.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
D=$T/enc
mkdir -p "$D/cp437" "$D/utf8" "$D/mark" "$D/plain"
touch "$D/cp437/notes.txt" "$D/utf8/menu.txt" "$D/mark/carte.txt" \
      "$D/plain/other.txt"
printf 'notes.txt Le caf\x82 noir\r\n' > "$D/cp437/descript.ion"
printf 'menu.txt Le caf\xc3\xa9 cr\xc3\xa8me\x04\xc2\r\n' > "$D/utf8/descript.ion"
printf '\xef\xbb\xbfcarte.txt Un caf\xc3\xa9\r\n' > "$D/mark/descript.ion"
printf 'other.txt Le cafe\r\n' > "$D/plain/descript.ion"

# search NAME LOCALE TEXT: the bare listing of -dTEXT over the tree, its
# lines sorted (the walk takes the directories in the file system's order).
search() {
  local name=$1 locale=$2 text=$3
  LC_ALL=$locale "$TRAKKA" -b "-d$text" "$D/" > "$W/$name.raw" 2> "$W/$name.err"
  check_status "$name" 0 "$?"
  LC_ALL=C sort "$W/$name.raw" > "$W/$name.out"
}

search utf8_locale C.UTF-8 "$(printf 'caf\xc3\xa9')"
cat > "$W/utf8_locale.exp" <<'EOF2'
@/enc/cp437/notes.txt
@/enc/mark/carte.txt
@/enc/utf8/menu.txt
EOF2
check "-d café in a UTF-8 locale finds it in both encodings" \
  "$W/utf8_locale.exp" "$W/utf8_locale.out"

search c_locale C "$(printf 'caf\xc3\xa9')"
cat > "$W/c_locale.exp" <<'EOF2'
@/enc/mark/carte.txt
@/enc/utf8/menu.txt
EOF2
check "-d café in the C locale compares bytes" "$W/c_locale.exp" "$W/c_locale.out"

# A CP437 search text (as a DOS user would type it in a non-UTF-8 locale)
# finds the CP437 file byte for byte.
search c_locale_cp437 C "$(printf 'caf\x82')"
echo "@/enc/cp437/notes.txt" > "$W/c_locale_cp437.exp"
check "-d with CP437 bytes in the C locale" "$W/c_locale_cp437.exp" \
  "$W/c_locale_cp437.out"

# Plain ASCII is found in every file, in either locale.
for locale in C C.UTF-8; do
  search "ascii_$locale" "$locale" "caf"
  cat > "$W/ascii.exp" <<'EOF2'
@/enc/cp437/notes.txt
@/enc/mark/carte.txt
@/enc/plain/other.txt
@/enc/utf8/menu.txt
EOF2
  check "-d caf in $locale" "$W/ascii.exp" "$W/ascii_$locale.out"
done

# Characters are compared as they are, with no normalisation and case kept.
search accent_case C.UTF-8 "$(printf 'CAF\xc3\x89')"
: > "$W/none.exp"
check "-d CAFÉ finds no café" "$W/none.exp" "$W/accent_case.out"

finish
