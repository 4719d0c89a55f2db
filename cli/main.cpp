// quorvane-check: the command-line checker.
#include <iostream>
#include <string>

#include "cli/list_command.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") return qw::cli::ListCompoundFile(argv[2], std::cout, std::cerr);
  std::cerr << "usage: quorvane-check --list FILE\n";
  return 2;
}
