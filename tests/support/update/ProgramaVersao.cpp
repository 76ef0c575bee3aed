// A stand-in for the soundboard's executable in the update tests: prints
// the version it was built as and, with --esperar, keeps running until its
// input closes, so a test can replace it while it runs.

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::printf("versao %s\n", SONO_VERSAO_PROGRAMA);
  std::fflush(stdout);
  if (argc > 1 && std::strcmp(argv[1], "--esperar") == 0) {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
  }
  return 0;
}
