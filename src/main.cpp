#include "fatal.h"
#include "platform.h"
#include "romforge.h"

int main(int argc, char** argv) {
  Platform_Init();
  Exit_Program(Romforge_Main(argc, argv));
}
