/* The floor of a batch run over existing files: replace each file of a pack the
   safe way (temporary file, write, close, rename). Usage: floor_replace PACK */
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
    const char* temporary = ".floor.tmp";
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 || write(fd, pack.data[i], pack.sizes[i]) != (ssize_t)pack.sizes[i] ||
        close(fd) != 0 || rename(temporary, pack.names[i]) != 0)
      return 1;
  }
  return 0;
}
