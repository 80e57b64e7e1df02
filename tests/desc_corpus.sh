#!/usr/bin/env bash
# Writes a corpus of small description files as other programs write them,
# one directory each, under the directory given (which must exist):
#   cp866, cp1251, koi8r   Cyrillic descriptions in those code pages
#   utf16le, utf16be       UTF-16 with its byte order mark, CR LF in UTF-16
#   tabs                   a tab between name and description
#   continued              continuation lines (blank or tab first), and
#                          lines above the first entry
#   longcomment            a 435-byte line: a comment of "\n"-joined lines
#                          with 04h C2h program information at its end
#   ctrld                  a name that begins with 04h, in quotes
#   names1251              names written in code page 1251, stored on disk
#                          under their UTF-8 names
# Each directory's files are empty; the words searched for by the tests
# are "Привет" (in every Cyrillic file) and "needle" (in a continuation
# line only).
set -euo pipefail
root=${1:?usage: $0 DIR}

# The description lines of the Cyrillic files, in UTF-8, CR LF ended. The
# lines of every file stand in the order of their names, the order a save
# writes them in.
cyrillic_lines() {
  printf 'game.exe Игра для DOS\x04\xc2\r\n'
  printf 'readme.txt Привет, мир\r\n'
}

for cp in cp866:CP866 cp1251:CP1251 koi8r:KOI8-R; do
  dir=$root/${cp%%:*}
  mkdir -p "$dir"
  touch "$dir/readme.txt" "$dir/game.exe"
  # The 04h C2h marker is program information, not text: it is put back
  # after the conversion.
  cyrillic_lines | sed 's/\x04\xc2//' | iconv -f UTF-8 -t "${cp#*:}" \
    | sed 's/DOS\r$/DOS\x04\xc2\r/' > "$dir/descript.ion"
done

for order in le:UTF-16LE:'\xff\xfe' be:UTF-16BE:'\xfe\xff'; do
  IFS=: read -r name charset mark <<<"$order"
  dir=$root/utf16$name
  mkdir -p "$dir"
  touch "$dir/readme.txt" "$dir/game.exe"
  { printf "$mark"
    printf 'game.exe Игра для DOS\r\nreadme.txt Привет, мир\r\n  continued: needle\r\n' \
      | iconv -f UTF-8 -t "$charset"; } > "$dir/descript.ion"
done

dir=$root/tabs
mkdir -p "$dir"
touch "$dir/readme.txt" "$dir/my file.txt"
printf '"my file.txt"\tQuoted, then a tab\r\nreadme.txt\tSeparated by a tab\r\n' \
  > "$dir/descript.ion"

dir=$root/continued
mkdir -p "$dir"
touch "$dir/readme.txt" "$dir/setup.exe"
printf '  Collection of tools\r\n\t(c) somebody\r\n' > "$dir/descript.ion"
printf 'readme.txt Read me first\r\n  and then the needle\r\n\tthird line\r\n' \
  >> "$dir/descript.ion"
printf 'gone.txt A deleted file\r\n  its second line\r\n' >> "$dir/descript.ion"
printf 'setup.exe Installs it\r\n' >> "$dir/descript.ion"

dir=$root/longcomment
mkdir -p "$dir"
touch "$dir/archive.zip"
comment=""
i=1
while [ ${#comment} -lt 421 ]; do
  comment="${comment}Line $i of a comment that goes on and on\\n"
  i=$((i + 1))
done
comment="${comment:0:421}"  # the line holds 435 bytes with name and marker
printf 'archive.zip %s\x04\xc2\r\n' "$comment" > "$dir/descript.ion"

dir=$root/ctrld
mkdir -p "$dir"
touch "$dir/$(printf '\x04start')" "$dir/plain.txt"
printf '"\x04start" Begins with Ctrl-D\r\nplain.txt Plain\r\n' > "$dir/descript.ion"

dir=$root/names1251
mkdir -p "$dir"
touch "$dir/Привет.txt" "$dir/plain.txt"
printf 'plain.txt Plain\r\nПривет.txt Файл с описанием на русском (a Cyrillic name)\r\n' | iconv -f UTF-8 -t CP1251 \
  > "$dir/descript.ion"
