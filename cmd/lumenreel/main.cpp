// Entry point: command line, configuration, data files, logs, wiring, then serve until a signal.
#include <cstdio>

int main() {
  std::puts("lumenreel");
  return 0;
}
