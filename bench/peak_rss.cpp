// Runs a program and writes its peak resident set (kB) to a file. A process that starts
// another inherits its own memory into the child's peak until the exec, so the benchmarks
// start the programs they measure for memory through this small one.
//
//   bench_peak_rss OUTFILE PROGRAM [ARG...]     exits with the program's status
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[2], argv + 2);
    ::_exit(127);
  }
  if (pid < 0) return 2;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0) {
  }
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
