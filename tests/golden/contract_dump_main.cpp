// Writes the contract text to the file named by the only argument, or to standard output.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tests/golden/contract_dump.h"

int main(int argc, char** argv) {
  const std::string text = lr::golden::DumpContract(lr::golden::ContractFiles());
  if (argc < 2) {
    std::cout << text;
    return 0;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("wrote %s\n", argv[1]);
  return 0;
}
