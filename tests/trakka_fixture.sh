# Builds the finder's fixture tree under $T/fx (sourced after
# trakka_common.sh). Every time is pinned; directories are touched last.
#
# $T/fx/tree/             1.03.24  9:15
#   readme.txt   1234     5.03.24 14:07  "Read me first"
#   notes.txt       0    31.12.23 23:59
#   Prog.c          5    15.01.24  8:30  "Main program source"
#   big.img  10 GiB sparse 1.06.22  0:00  "Disk image"
#   ro.dat          3    29.02.24 12:00  read-only
#   .hidden         2     2.03.24 10:00  "secret stuff"
#   descript.ion   96     1.03.24  9:15
#   sub/                  1.03.24  9:15
#     a.txt         1     3.03.24  3:03  "Foo bar"
#     b.TXT        22     4.03.24  4:04  "foo lower"
#     descript.ion 32     1.03.24  9:15
make_fixture() {
  local tree=$T/fx/tree
  mkdir -p "$tree/sub"
  head -c 1234 /dev/zero > "$tree/readme.txt"
  : > "$tree/notes.txt"
  printf 'main\n' > "$tree/Prog.c"
  truncate -s 10G "$tree/big.img"
  printf 'abc' > "$tree/ro.dat"
  printf 'xy' > "$tree/.hidden"
  printf 'readme.txt Read me first\r\nProg.c Main program source\r\nbig.img Disk image\r\n.hidden secret stuff\r\n' \
    > "$tree/descript.ion"
  printf 'a' > "$tree/sub/a.txt"
  head -c 22 /dev/zero > "$tree/sub/b.TXT"
  printf 'a.txt Foo bar\r\nb.TXT foo lower\r\n' > "$tree/sub/descript.ion"
  touch -d '2024-03-05 14:07:00' "$tree/readme.txt"
  touch -d '2023-12-31 23:59:00' "$tree/notes.txt"
  touch -d '2024-01-15 08:30:00' "$tree/Prog.c"
  touch -d '2022-06-01 00:00:00' "$tree/big.img"
  touch -d '2024-02-29 12:00:00' "$tree/ro.dat"
  touch -d '2024-03-02 10:00:00' "$tree/.hidden"
  touch -d '2024-03-03 03:03:00' "$tree/sub/a.txt"
  touch -d '2024-03-04 04:04:00' "$tree/sub/b.TXT"
  chmod 444 "$tree/ro.dat"
  touch -d '2024-03-01 09:15:00' "$tree/descript.ion" "$tree/sub/descript.ion" \
    "$tree/sub" "$tree" "$T/fx"
}
