#!/usr/bin/env bash
# End-to-end: the description inside an archive (FILE_ID.DIZ, else
# DESC.SDI) in trakka's listings and description searches, whole outputs
# compared. The archives are tests/fixtures/archives/diz/, made by
# make_diz_fixtures.sh with the real archivers; its DESCRIPT.ION gives
# described.zip a description of its own and emptydesc.arj and m0.arj
# empty ones.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
D=$T/diz
mkdir -p "$D"
cp tests/fixtures/archives/diz/* "$D/"
touch -d '2024-03-05 14:07:00' "$D"/*
K=$T/kinds
mkdir -p "$K"
cp tests/fixtures/archives/dizkinds/* "$K/"
touch -d '2024-03-05 14:07:00' "$K"/*
touch -d '2024-03-01 09:15:00' "$D" "$K" "$T"
cd "$W" || exit 1
SEP=------------------------------------------------

# run NAME ARGS...: runs trakka into $W/NAME.out; status 0 expected.
run() {
  local name=$1
  shift
  "$TRAKKA" "$@" > "$W/$name.out" 2> "$W/$name.err"
  check_status "$name" 0 "$?"
}

# The DIZ of the game archives, whole, and cut at the 46 cells that the
# margin 90 leaves (each line of such a listing is padded to the margin).
GAME_WHOLE="SUPER GAME v1.0 A game of skill and luck $(printf -- '-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- %.0s' 1 2 3 4 5 6)[1/1] Freeware, play it well, play it well"
GAME="SUPER GAME v1.0 A game of skill and luck -=-=-"
# Without a margin a line ends at 255 bytes, 210 of them the description's.
GAME_LONG=${GAME_WHOLE:0:210}
# row TEXT: TEXT padded to the description column of margin 90.
row() { printf '%-46s' "$1"; }

# --- every archive of the directory, member listing off --------------------
# Shown: ZIP stored and deflated, ARJ methods 0 to 4 (m0.arj's empty line
# and emptydesc.arj's take the DIZ too), LZH header levels 0 to 2 (-lh5-)
# and -lh0-, 7-Zip, DESC.SDI, colour codes removed from ansi.zip (its
# CP437 box characters show as bytes in the C locale). Not shown: a
# description of its own wins (described.zip); a DIZ only in a
# subdirectory (nested.zip); a flipped CRC-32 (badcrc.zip); no DIZ
# (plain.zip).
header "Filename  = *.*." "Path     = @/diz/" > "$W/all.exp"
cat >> "$W/all.exp" <<EOF

@/diz/
.                  <DIR>  1.03.24  9:15 .... $(row "")
..                 <DIR>  1.03.24  9:15 .... $(row "")
ansi    .zip         193  5.03.24 14:07 .... $(row "$(printf '\xc9\xcd\xcd\xcd\xbb HOT tool \xba BOX \xba v2')")
badcrc  .zip         617  5.03.24 14:07 .... $(row "")
deflated.zip         319  5.03.24 14:07 .... $GAME
describ~.zip         319  5.03.24 14:07 .... $(row "Its own description")
emptyde~.arj         311  5.03.24 14:07 .... $GAME
level0  .lzh         176  5.03.24 14:07 .... $GAME
level1  .lzh         192  5.03.24 14:07 .... $GAME
level2  .lzh         196  5.03.24 14:07 .... $GAME
m0      .arj         596  5.03.24 14:07 .... $GAME
m1      .arj         304  5.03.24 14:07 .... $GAME
m2      .arj         304  5.03.24 14:07 .... $GAME
m3      .arj         304  5.03.24 14:07 .... $GAME
m4      .arj         308  5.03.24 14:07 .... $GAME
nested  .zip         415  5.03.24 14:07 .... $(row "")
packed   .7z         285  5.03.24 14:07 .... $GAME
plain   .zip         132  5.03.24 14:07 .... $(row "")
sdi     .zip         256  5.03.24 14:07 .... $(row "DESC.SDI of a BBS Second line")
stored  .lzh         493  5.03.24 14:07 .... $GAME
stored  .zip         617  5.03.24 14:07 .... $GAME
  21 entries,      6'337 Bytes
$SEP
    21 files,      6'337 Bytes
EOF
run all -m90 -z- "$D/*.*"
check "FILE_ID.DIZ and DESC.SDI texts as descriptions, cut at the margin" \
  "$W/all.exp" "$W/all.out"

# --- a description search finds DIZ texts, and only where no own text ------
header "Filename  = *.*." "Path     = @/diz/" \
  "Searching for descriptions containing the string 'skill'" > "$W/skill.exp"
cat >> "$W/skill.exp" <<EOF

@/diz/
deflated.zip         319  5.03.24 14:07 .... $GAME_LONG
emptyde~.arj         311  5.03.24 14:07 .... $GAME_LONG
level0  .lzh         176  5.03.24 14:07 .... $GAME_LONG
level1  .lzh         192  5.03.24 14:07 .... $GAME_LONG
level2  .lzh         196  5.03.24 14:07 .... $GAME_LONG
m0      .arj         596  5.03.24 14:07 .... $GAME_LONG
m1      .arj         304  5.03.24 14:07 .... $GAME_LONG
m2      .arj         304  5.03.24 14:07 .... $GAME_LONG
m3      .arj         304  5.03.24 14:07 .... $GAME_LONG
m4      .arj         308  5.03.24 14:07 .... $GAME_LONG
packed   .7z         285  5.03.24 14:07 .... $GAME_LONG
stored  .lzh         493  5.03.24 14:07 .... $GAME_LONG
stored  .zip         617  5.03.24 14:07 .... $GAME_LONG
  13 entries,      4'405 Bytes
$SEP
    13 files,      4'405 Bytes
EOF
run skill -dskill "$D/*.*"
check "-d searches DIZ texts" "$W/skill.exp" "$W/skill.out"

# The bare listing searches them too; colour codes are not searched.
printf '%s\n' "$D/ansi.zip" > "$W/box.exp"
run box -b -d'HOT tool' "$D/*.*"
check "-b -d finds a DIZ text without its colour codes" "$W/box.exp" "$W/box.out"
: > "$W/none.exp"
run none -b -d'@X0F' "$D/*.*"
check "-b -d finds no removed colour code" "$W/none.exp" "$W/none.out"

# --- members still listed, whatever the DIZ ---------------------------------
header "Filenames = sdi.zip, desc.sdi." "Path      = @/diz/" > "$W/sdi.exp"
cat >> "$W/sdi.exp" <<EOF

@/diz/
sdi     .zip         256  5.03.24 14:07 .... DESC.SDI of a BBS Second line
(sdi.zip             256  5.03.24 14:07 ....)
+ desc.sdi            32  4.03.21  5:06
   2 entries,        288 Bytes
$SEP
     2 files,        288 Bytes
EOF
run sdi "$D/sdi.zip" desc.sdi
check "an archive's DIZ text and its members" "$W/sdi.exp" "$W/sdi.out"

# --- the other kinds --------------------------------------------------------
# Shown: ARC stored (its CRC-16 checked), RAR 1.5-4 and RAR 5 stored
# (their CRC-32 checked), tar and ISO 9660 read in place, gzip tar and
# Cabinet through libarchive, a DESC.SDI in a tar. Not shown: a crunched
# ARC member (nothing here unpacks it), and the DIZ files whose CRC was
# flipped in ARC, RAR 1.5-4, RAR 5, ARJ (method 1) and LZH (-lh5-).
kind_row() { printf '%s DIZ from its archive' "$1"; }
header "Filename  = *.*." "Path     = @/kinds/" > "$W/kinds.exp"
cat >> "$W/kinds.exp" <<EOF

@/kinds/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
badcrc  .arc         119  5.03.24 14:07 .... 
badcrc  .arj         285  5.03.24 14:07 .... 
badcrc  .lzh         179  5.03.24 14:07 .... 
badcrc4 .rar         170  5.03.24 14:07 .... 
badcrc5 .rar         147  5.03.24 14:07 .... 
crunched.arc         311  5.03.24 14:07 .... 
packed  .cab         165  5.03.24 14:07 .... $(kind_row packed.cab)
packed  .tgz         193  5.03.24 14:07 .... $(kind_row packed.tgz)
plain   .iso      53'248  5.03.24 14:07 .... $(kind_row plain.iso)
plain   .tar      10'240  5.03.24 14:07 .... $(kind_row plain.tar)
sdi     .tar      10'240  5.03.24 14:07 .... DESC.SDI of a tar
stored  .arc         119  5.03.24 14:07 .... $(kind_row stored.arc)
stored4 .rar         170  5.03.24 14:07 .... $(kind_row stored4.rar)
stored5 .rar         147  5.03.24 14:07 .... $(kind_row stored5.rar)
  16 entries,     75'733 Bytes
$SEP
    16 files,     75'733 Bytes
EOF
run kinds -z- "$K/*.*"
check "FILE_ID.DIZ of every kind; no text where a CRC was flipped" \
  "$W/kinds.exp" "$W/kinds.out"
printf '%s\n' "$K/plain.iso" "$K/stored.arc" "$K/stored4.rar" "$K/stored5.rar" \
  > "$W/kindsd.exp"
run kindsd -b -d'DIZ from' "$K/plain.iso" "$K/*.arc" "$K/*.rar"
check "-d searches the DIZ of ISO, ARC and RAR" "$W/kindsd.exp" "$W/kindsd.out"

# --- -n and diz=no turn it off ----------------------------------------------
header "Filename  = s*.*." "Path     = @/diz/" > "$W/off.exp"
cat >> "$W/off.exp" <<EOF

@/diz/
sdi     .zip         256  5.03.24 14:07 .... 
stored  .lzh         493  5.03.24 14:07 .... 
stored  .zip         617  5.03.24 14:07 .... 
   3 entries,      1'366 Bytes
$SEP
     3 files,      1'366 Bytes
EOF
run minus_n -n -z- "$D/s*.*"
check "-n reads no DIZ" "$W/off.exp" "$W/minus_n.out"
printf '[Finder]\r\ndiz=no\r\n' >> "$T/ini/KESTRA.INI"
run setting -z- "$D/s*.*"
check "diz=no reads no DIZ" "$W/off.exp" "$W/setting.out"

finish
