// A program for the tests of starting programs: writes into the file named by its first
// argument the working folder on one line, then every argument after the second as its
// length in bytes, ":", the bytes and a line break; exits with the code its second
// argument gives.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int Argc, char **Argv) {
  if (Argc < 3)
    return 100;
  FILE *Out = std::fopen(Argv[1], "wb");
  if (!Out)
    return 101;
  char Folder[4096];
  std::fprintf(Out, "%s\n", getcwd(Folder, sizeof Folder) ? Folder : "?");
  for (int I = 3; I < Argc; ++I) {
    std::fprintf(Out, "%zu:", std::strlen(Argv[I]));
    std::fwrite(Argv[I], 1, std::strlen(Argv[I]), Out);
    std::fputc('\n', Out);
  }
  std::fclose(Out);
  return std::atoi(Argv[2]);
}
