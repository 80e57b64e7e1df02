/* walk_floor DIR THREADS PROBE: the least a walk of DIR can cost on this
 * machine. It makes only the system calls any walk must make (getdents of
 * every directory, an open relative to the parent for each subdirectory, a
 * close), writes each entry's path, and with PROBE 1 also opens every file
 * named .zip (any case), reads its first 4 KiB and closes it, as a search
 * that reads archives must. With THREADS above 1 the directories are shared
 * out from one stack, so the paths come out in no fixed order. It checks
 * nothing and formats nothing: whole-run times of the finder against this
 * show what is left above the kernel's own cost. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

struct job { int fd; char* path; };
struct linux_dirent64 { unsigned long long ino; long long off; unsigned short reclen; unsigned char type; char name[]; };

static struct job* stack; static size_t top, cap; static int busy;
static pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
static pthread_mutex_t out_mu = PTHREAD_MUTEX_INITIALIZER;
static int probe;

static void push(struct job j) {
  if (top == cap) { cap = cap ? 2 * cap : 1024; stack = realloc(stack, cap * sizeof *stack); if (!stack) abort(); }
  stack[top++] = j;
}

static void* worker(void* arg) {
  (void)arg;
  static __thread char buf[65536], line[1 << 16], data[4096];
  for (;;) {
    pthread_mutex_lock(&mu);
    while (top == 0) {
      if (busy == 0) { pthread_mutex_unlock(&mu); return NULL; }
      pthread_mutex_unlock(&mu); sched_yield(); pthread_mutex_lock(&mu);
    }
    struct job j = stack[--top]; busy++;
    pthread_mutex_unlock(&mu);
    struct job subs[4096]; int nsub = 0; size_t used = 0; long got;
    size_t plen = strlen(j.path);
    while ((got = syscall(SYS_getdents64, j.fd, buf, sizeof buf)) > 0) {
      for (long off = 0; off < got;) {
        struct linux_dirent64* e = (struct linux_dirent64*)(buf + off);
        off += e->reclen;
        if (!strcmp(e->name, ".") || !strcmp(e->name, "..")) continue;
        size_t nlen = strlen(e->name);
        if (used + plen + nlen + 2 > sizeof line) { pthread_mutex_lock(&out_mu); fwrite(line, 1, used, stdout); pthread_mutex_unlock(&out_mu); used = 0; }
        memcpy(line + used, j.path, plen); memcpy(line + used + plen, e->name, nlen);
        used += plen + nlen; line[used++] = '\n';
        if (e->type == DT_DIR && nsub < 4096) {
          int fd = openat(j.fd, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (fd < 0) continue;
          char* p = malloc(plen + nlen + 2);
          memcpy(p, j.path, plen); memcpy(p + plen, e->name, nlen); p[plen + nlen] = '/'; p[plen + nlen + 1] = 0;
          subs[nsub].fd = fd; subs[nsub].path = p; nsub++;
        } else if (probe && nlen > 4 && !strcasecmp(e->name + nlen - 4, ".zip")) {
          int fd = openat(j.fd, e->name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) { if (pread(fd, data, sizeof data, 0) < 0) perror("pread"); close(fd); }
        }
      }
    }
    if (used) { pthread_mutex_lock(&out_mu); fwrite(line, 1, used, stdout); pthread_mutex_unlock(&out_mu); }
    close(j.fd); free(j.path);
    pthread_mutex_lock(&mu);
    for (int i = nsub - 1; i >= 0; i--) push(subs[i]);
    busy--;
    pthread_mutex_unlock(&mu);
  }
}

int main(int argc, char** argv) {
  if (argc != 4) { fprintf(stderr, "usage: walk_floor DIR THREADS PROBE\n"); return 2; }
  int threads = atoi(argv[2]); probe = atoi(argv[3]);
  if (threads < 1 || threads > 64) threads = 1;
  int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) { perror(argv[1]); return 1; }
  size_t l = strlen(argv[1]); char* p = malloc(l + 2);
  memcpy(p, argv[1], l); p[l] = 0; if (l == 0 || p[l - 1] != '/') { p[l] = '/'; p[l + 1] = 0; }
  push((struct job){fd, p});
  pthread_t t[64];
  for (int i = 0; i < threads; i++) pthread_create(&t[i], NULL, worker, NULL);
  for (int i = 0; i < threads; i++) pthread_join(t[i], NULL);
  return 0;
}
