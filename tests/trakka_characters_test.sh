#!/usr/bin/env bash
# End-to-end: trakka's listing lines in a UTF-8 locale show names and
# descriptions as characters, laid out in cells: names in UTF-8 and names
# that are not, descriptions in CP437, UTF-8, UTF-16 and code page 1251,
# ZIP members named in UTF-8 (flag bit 11, a Unicode path field, plain
# UTF-8) and in CP437. In the C locale the same listing is bytes, as it
# always was. Whole outputs compared.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
FX=tests/fixtures/archives
W=$T/work
D=$T/names

# file PATH SIZE: a file of SIZE bytes dated 5.03.24 14:07.
file() {
  head -c "$2" /dev/zero > "$1"
  touch -d '2024-03-05 14:07:00' "$1"
}
u() { printf "$@"; }
CAFE=$(u 'caf\303\251')                        # café in UTF-8
NIHONGO=$(u '\346\227\245\346\234\254\350\252\236\343\203\206\343\202\255\343\202\271\343\203\210')  # 日本語テキスト
UEBER=$(u '\303\234bersicht 2024')             # Übersicht 2024

# utf8: UTF-8 names, a UTF-8 description file with a byte order mark.
mkdir -p "$D/utf8"
file "$D/utf8/$CAFE.txt" 12
file "$D/utf8/$NIHONGO.txt" 3
file "$D/utf8/$UEBER.pdf" 2
{
  printf '\357\273\277%s.txt Franz\303\266sische Notizen \342\200\223 Entwurf\r\n' "$CAFE"
  printf '"%s.pdf" Jahres\303\274bersicht\r\n' "$UEBER"
  # Teil 日本語の説明書
  printf '%s.txt Teil \346\227\245\346\234\254\350\252\236\343\201\256\350\252\254\346\230\216\346\233\270\r\n' "$NIHONGO"
} > "$D/utf8/descript.ion"
# cp437: names that are no UTF-8 (Latin-1 and CP437 bytes), a CP437 file
# with a control byte.
mkdir -p "$D/cp437"
file "$D/cp437/$(u 'caf\351.txt')" 5
file "$D/cp437/$(u 'r\202sum\202.doc')" 7
printf 'caf\351.txt Le caf\202 noir\r\nr\202sum\202.doc R\202sum\202 \001 2024\r\n' \
  > "$D/cp437/descript.ion"
# utf16: a UTF-16 LE file with its mark ("Мир и дружба").
mkdir -p "$D/utf16"
file "$D/utf16/mir.txt" 4
file "$D/utf16/plain.txt" 6
{
  printf '\377\376'
  printf 'mir.txt \320\234\320\270\321\200 \320\270 \320\264\321\200\321\203\320\266\320\261\320\260\r\nplain.txt ASCII text\r\n' |
    iconv -f UTF-8 -t UTF-16LE
} > "$D/utf16/descript.ion"
# cyr: a name and a description file in code page 1251 (файл.txt,
# "Привет, мир!", "Читай меня").
mkdir -p "$D/cyr"
file "$D/cyr/$(u '\364\340\351\353.txt')" 9
file "$D/cyr/readme.txt" 10
printf '\364\340\351\353.txt \317\360\350\342\345\362, \354\350\360!\r\nreadme.txt \327\350\362\340\351 \354\345\355\377\r\n' \
  > "$D/cyr/descript.ion"
# zips/*: one archive each, so that no directory order decides the output.
for pair in flag:utf8_flag.zip field:unicode_path.zip cp437:cp437_names.zip \
            infozip:utf8_names.zip rar:v4unicode.rar; do
  mkdir -p "$D/zips/${pair%%:*}"
  cp "$FX/${pair#*:}" "$D/zips/${pair%%:*}/"
  touch -d '2024-03-05 14:07:00' "$D/zips/${pair%%:*}/${pair#*:}"
done
# A UTF-8 directory holding one whose name is no UTF-8 (répertoire/cafΘ).
REP=$(u 'r\303\251pertoire')
mkdir -p "$D/$REP/$(u 'caf\351')"
file "$D/$REP/$(u 'caf\351')/a.txt" 1
for f in "$D"/*/descript.ion; do touch -d '2024-03-01 09:15:00' "$f"; done
for d in utf8 cp437 utf16 cyr zips/flag zips/field zips/cp437 zips/infozip \
         zips/rar zips \
         "$REP/$(u 'caf\351')" "$REP" .; do
  touch -d '2024-03-01 09:15:00' "$D/$d"
done
cd "$W" || exit 1

# run NAME LOCALE DIR [OPTION]: trakka over $D/DIR/ into $W/NAME.out.
run() {
  local name=$1 locale=$2 dir=$3
  shift 3
  LC_ALL=$locale "$TRAKKA" "$@" "$D/$dir/" > "$W/$name.out" 2> "$W/$name.err"
  check_status "$name" 0 "$?"
}

# listing NAME DIR: the header and the directory's heading, then stdin.
listing() {
  header "Filename  = *.*." "Path     = @/names/$2/" > "$W/$1.exp"
  printf '\n@/names/%s/\n' "$2" >> "$W/$1.exp"
  cat >> "$W/$1.exp"
}

listing utf8 utf8 <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
café    .txt          12  5.03.24 14:07 .... Französische Notizen – Entwurf
Übersic~.pdf           2  5.03.24 14:07 .... Jahresübersicht
日本語~ .txt           3  5.03.24 14:07 .... Teil 日本語の説明書
   5 entries,         17 Bytes
------------------------------------------------
     5 files,         17 Bytes
EOF
run utf8 C.UTF-8 utf8
check "UTF-8 names and a UTF-8 file" "$W/utf8.exp" "$W/utf8.out"

# A margin of 60 leaves 16 cells for descriptions: a wide character that
# would straddle it is a blank.
header "Filename  = *.*." "Path     = @/names/utf8/" > "$W/margin.exp"
printf '\n@/names/utf8/\n' >> "$W/margin.exp"
cat >> "$W/margin.exp" <<'EOF'
.                  <DIR>  1.03.24  9:15 ....                 
..                 <DIR>  1.03.24  9:15 ....                 
café    .txt          12  5.03.24 14:07 .... Französische Not
Übersic~.pdf           2  5.03.24 14:07 .... Jahresübersicht 
日本語~ .txt           3  5.03.24 14:07 .... Teil 日本語の説 
   5 entries,         17 Bytes
------------------------------------------------
     5 files,         17 Bytes
EOF
run margin C.UTF-8 utf8 -m:60
check "descriptions cut at the margin by cells" "$W/margin.exp" "$W/margin.out"

listing cp437 cp437 <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
cafΘ    .txt           5  5.03.24 14:07 .... Le café noir
résumé  .doc           7  5.03.24 14:07 .... Résumé ☺ 2024
   4 entries,         12 Bytes
------------------------------------------------
     4 files,         12 Bytes
EOF
run cp437 C.UTF-8 cp437
check "names that are no UTF-8 and a CP437 file" "$W/cp437.exp" "$W/cp437.out"

listing utf16 utf16 <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
mir     .txt           4  5.03.24 14:07 .... Мир и дружба
plain   .txt           6  5.03.24 14:07 .... ASCII text
   4 entries,         10 Bytes
------------------------------------------------
     4 files,         10 Bytes
EOF
run utf16 C.UTF-8 utf16
check "a UTF-16 file" "$W/utf16.exp" "$W/utf16.out"

write_ini sortcriteria=name codepage=1251
listing cyr cyr <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
readme  .txt          10  5.03.24 14:07 .... Читай меня
файл    .txt           9  5.03.24 14:07 .... Привет, мир!
   4 entries,         19 Bytes
------------------------------------------------
     4 files,         19 Bytes
EOF
run cyr C.UTF-8 cyr
check "a name and a file in code page 1251 with codepage=1251" "$W/cyr.exp" "$W/cyr.out"
write_ini

# Headings show each name of a path by the rule for names.
listing paths "répertoire/cafΘ" <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
a       .txt           1  5.03.24 14:07 .... 
   3 entries,          1 Bytes
------------------------------------------------
     3 files,          1 Bytes
EOF
run paths C.UTF-8 "$REP/$(u 'caf\351')"
check "each name of a path shows by the rule for names" "$W/paths.exp" "$W/paths.out"

# --- ZIP members ---------------------------------------------------------------
# Bit 11: UTF-8 names; 日本語テキスト.txt is 11 characters in 22 cells and
# shows in 12 cells; Übersicht 2024.pdf keeps its first 12 characters.
listing flag zips/flag <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
utf8_fl~.zip         476  5.03.24 14:07 .... 
(utf8_flag.z~        476  5.03.24 14:07 ....)
+ café.txt             5  4.03.21  5:06
+ 日本語テキ~          8  4.03.21  5:06
+ Übersicht 20         5  4.03.21  5:06
+ readme.txt           6  4.03.21  5:06
   7 entries,        500 Bytes
------------------------------------------------
     7 files,        500 Bytes
EOF
run flag C.UTF-8 zips/flag
check "ZIP names with flag bit 11" "$W/flag.exp" "$W/flag.out"

# RAR 1.5-4 names with their Unicode form: the Unicode name, not the
# plain one in its code page ("caf\x82.txt", "???????.txt", CP866 bytes).
listing rar zips/rar <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
v4unico~.rar         392  5.03.24 14:07 .... 
(v4unicode.r~        392  5.03.24 14:07 ....)
+ café.txt            26  4.03.21  5:06
+ 日本語テキ~         26  4.03.21  5:06
+ Привет/мир.t        26  4.03.21  5:06
+ note 🎵.txt         26  4.03.21  5:06
+ Übersicht/           0  4.03.21  5:06
   8 entries,        496 Bytes
------------------------------------------------
     8 files,        496 Bytes
EOF
run rar C.UTF-8 zips/rar
check "RAR 1.5-4 names by their Unicode form" "$W/rar.exp" "$W/rar.out"

# Unicode path fields: a code page 866 name takes the field's UTF-8 name;
# a field made for another name and a field of version 2 are passed over
# (the stored CP437 name, lowered in A-Z only).
listing field zips/field <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
unicode~.zip         448  5.03.24 14:07 .... 
(unicode_pat~        448  5.03.24 14:07 ....)
+ Привет.txt           7  4.03.21  5:06
+ cafÉ.txt             5  4.03.21  5:06
+ version2.txt         4  4.03.21  5:06
   6 entries,        464 Bytes
------------------------------------------------
     6 files,        464 Bytes
EOF
run field C.UTF-8 zips/field
check "ZIP names from Unicode path fields" "$W/field.exp" "$W/field.out"

# CP437 names; the member under NOTES\ is not matched by *.* (a "\" path).
listing cp437zip zips/cp437 <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
cp437_n~.zip         335  5.03.24 14:07 .... 
(cp437_names~        335  5.03.24 14:07 ....)
+ cafÉ.txt             5  4.03.21  5:06
+ Übersicht.do         4  4.03.21  5:06
   5 entries,        344 Bytes
------------------------------------------------
     5 files,        344 Bytes
EOF
run cp437zip C.UTF-8 zips/cp437
check "ZIP names in CP437" "$W/cp437zip.exp" "$W/cp437zip.out"

listing infozip zips/infozip <<'EOF'
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
utf8_na~.zip         255  5.03.24 14:07 .... 
(utf8_names.~        255  5.03.24 14:07 ....)
+ café.txt             5  4.03.21  5:06
+ 日本語テキ~          8  4.03.21  5:06
   5 entries,        268 Bytes
------------------------------------------------
     5 files,        268 Bytes
EOF
run infozip C.UTF-8 zips/infozip
check "ZIP names in UTF-8 as Info-ZIP stores them" "$W/infozip.exp" "$W/infozip.out"

# A member pattern in UTF-8 counts characters: "caf?.*" takes é as one.
header "Filename  = caf?.*." "Path     = @/names/zips/flag/" > "$W/pattern.exp"
cat >> "$W/pattern.exp" <<'EOF'

@/names/zips/flag
(utf8_flag.z~        476  5.03.24 14:07 ....)
+ café.txt             5  4.03.21  5:06
   1 entry,            5 Bytes
------------------------------------------------
     1 file,           5 Bytes
EOF
LC_ALL=C.UTF-8 "$TRAKKA" "$D/zips/flag/caf?.*" > "$W/pattern.out" 2> "$W/pattern.err"
check_status pattern 0 "$?"
check "a member pattern counts characters" "$W/pattern.exp" "$W/pattern.out"

# --- the bare listing: the stored bytes when redirected -------------------------
printf '@/names/cp437/.\n@/names/cp437/..\n@/names/cp437/caf\351.txt\n@/names/cp437/r\202sum\202.doc\n' \
  > "$W/bare.exp"
run bare C.UTF-8 cp437 -b
check "a redirected bare listing writes the stored bytes" "$W/bare.exp" "$W/bare.out"

# --- the C locale: bytes, as always -------------------------------------------------
# Names and descriptions as they are stored, cut by bytes (日本語テキスト in
# 8 bytes is its first 7 and "~"); ZIP members by their stored names.
listing c_utf8 utf8 < /dev/null
{
  printf '.                  <DIR>  1.03.24  9:15 .... \n'
  printf '..                 <DIR>  1.03.24  9:15 .... \n'
  printf 'caf\303\251   .txt          12  5.03.24 14:07 .... Franz\303\266sische Notizen \342\200\223 Entwurf\n'
  printf '\303\234bersi~.pdf           2  5.03.24 14:07 .... Jahres\303\274bersicht\n'
  printf '\346\227\245\346\234\254\350~.txt           3  5.03.24 14:07 .... Teil \346\227\245\346\234\254\350\252\236\343\201\256\350\252\254\346\230\216\346\233\270\n'
  printf '   5 entries,         17 Bytes\n'
  printf -- '------------------------------------------------\n'
  printf '     5 files,         17 Bytes\n'
} >> "$W/c_utf8.exp"
run c_utf8 C utf8
check "the C locale lists bytes" "$W/c_utf8.exp" "$W/c_utf8.out"

listing c_field zips/field < /dev/null
{
  printf '.                  <DIR>  1.03.24  9:15 .... \n'
  printf '..                 <DIR>  1.03.24  9:15 .... \n'
  printf 'unicode~.zip         448  5.03.24 14:07 .... \n'
  printf '(unicode_pat~        448  5.03.24 14:07 ....)\n'
  printf '+ \217\340\250\242\245\342.txt           7  4.03.21  5:06\n'
  printf '+ caf\220.txt             5  4.03.21  5:06\n'
  printf '+ version2.txt         4  4.03.21  5:06\n'
  printf '   6 entries,        464 Bytes\n'
  printf -- '------------------------------------------------\n'
  printf '     6 files,        464 Bytes\n'
} >> "$W/c_field.exp"
run c_field C zips/field
check "the C locale lists stored ZIP names" "$W/c_field.exp" "$W/c_field.out"

finish
