/* The floor of a batch run into an empty folder: create each file of a pack with
   its bytes (open, write, close), nothing else. Usage: floor_create PACK */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "pack.h"

int main(int argc, char** argv) {
  struct pack pack;
  if (argc != 2 || read_pack(argv[1], &pack) != 0) return 2;
  for (size_t i = 0; i < pack.count; ++i) {
    int fd = open(pack.names[i], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || write(fd, pack.data[i], pack.sizes[i]) != (ssize_t)pack.sizes[i] ||
        close(fd) != 0)
      return 1;
  }
  return 0;
}
