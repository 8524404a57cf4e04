// Writes the manual page tarnwell-cli(1) to the file named by its one argument (the build does).

#include <cstdio>
#include <fstream>

#include "manual_page.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tarnwell_cli_manual OUT.1\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << tarnwell::cli::ManualPage();
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
