/* Preloaded into the game by scripts/present-timing.py: logs the moment of
   every picture shown (SDL_RenderPresent, SDL_UpdateWindowSurface) with the
   process's resident memory, one line each, to the file PRESENT_LOG names.
   Times are CLOCK_MONOTONIC nanoseconds, the clock the script reads too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int log_fd = -2;
static long presents = 0;

static long rss_kb(void) {
  char buf[128];
  int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  long size = 0, res = 0;
  if (sscanf(buf, "%ld %ld", &size, &res) != 2) return -1;
  return res * (sysconf(_SC_PAGESIZE) / 1024);
}

static void note(void) {
  if (log_fd == -2) {
    const char* path = getenv("PRESENT_LOG");
    log_fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }
  if (log_fd < 0) return;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char line[96];
  int len = snprintf(line, sizeof line, "present %ld %lld %ld\n", presents++,
                     (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec, rss_kb());
  if (write(log_fd, line, (size_t)len) < 0) log_fd = -1;
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  note();
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  int r = real(window);
  note();
  return r;
}
