/* zip_floor FILE...: the least a listing that walks ZIP local headers can
 * cost on this machine. For each file: an open, a 4 KiB read at its start,
 * then one read at each next local header (found by following the stored
 * sizes; nothing is checked) of as many bytes as the header before it took
 * and 64 more (the copies of header bytes, not the reads, are what costs
 * most), a close; one short line per member.
 * Whole-run times of the finder against this show what is left above the
 * system calls the header walk itself needs. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

static uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
static uint16_t u16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

int main(int argc, char** argv) {
  static unsigned char buf[4096];
  for (int i = 1; i < argc; i++) {
    int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) { perror(argv[i]); continue; }
    long long pos = 0, bpos = 0;
    size_t next = 512;
    ssize_t got = pread(fd, buf, sizeof buf, 0);
    while (got >= 30) {
      if (pos < bpos || pos + 30 > bpos + got) {
        got = pread(fd, buf, next, pos); bpos = pos;
        if (got < 30) break;
      }
      const unsigned char* h = buf + (pos - bpos);
      if (u32(h) != 0x04034b50) break;
      uint32_t size = u32(h + 18); uint16_t nlen = u16(h + 26), xlen = u16(h + 28);
      int shown = nlen;
      if (pos - bpos + 30 + shown > got) shown = (int)(got - (pos - bpos) - 30);
      printf("%s %.*s %u\n", argv[i], shown, (const char*)h + 30, size);
      pos += 30LL + nlen + xlen + size;
      next = 30 + nlen + xlen + 64;
    }
    close(fd);
  }
  return 0;
}
