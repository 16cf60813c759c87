/* A pack: the files a floor program writes, read into memory in one go before
   the work starts. On disk: for each file its name, a NUL, its size in decimal,
   a LF, and its bytes. */
#ifndef FLOOR_PACK_H
#define FLOOR_PACK_H

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct pack {
  size_t count;
  char** names;
  char** data;
  size_t* sizes;
};

static int read_pack(const char* path, struct pack* pack) {
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return -1;
  char* bytes = malloc((size_t)st.st_size + 1);
  size_t got = 0;
  while (got < (size_t)st.st_size) {
    ssize_t n = read(fd, bytes + got, (size_t)st.st_size - got);
    if (n <= 0) return -1;
    got += (size_t)n;
  }
  close(fd);
  size_t capacity = 1024;
  pack->count = 0;
  pack->names = malloc(capacity * sizeof *pack->names);
  pack->data = malloc(capacity * sizeof *pack->data);
  pack->sizes = malloc(capacity * sizeof *pack->sizes);
  char* at = bytes;
  char* end = bytes + got;
  while (at < end) {
    if (pack->count == capacity) {
      capacity *= 2;
      pack->names = realloc(pack->names, capacity * sizeof *pack->names);
      pack->data = realloc(pack->data, capacity * sizeof *pack->data);
      pack->sizes = realloc(pack->sizes, capacity * sizeof *pack->sizes);
    }
    pack->names[pack->count] = at;
    at += strlen(at) + 1;
    char* size_end;
    pack->sizes[pack->count] = strtoul(at, &size_end, 10);
    pack->data[pack->count] = size_end + 1;
    at = size_end + 1 + pack->sizes[pack->count];
    ++pack->count;
  }
  return 0;
}

#endif
