/*
 * Parses the arguments after the program name and runs the extraction, returning 0 on success and
 * -1 for a bad command line or a failed run.
 */
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "Extractor.h"

int main(int argc, char** argv) {
    std::string error;
    const auto line = cabunpack::CommandLine::fromArguments(
        {const_cast<const char* const*>(argv) + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)},
        error);
    if (!line) {
        std::fprintf(stderr, "CabUnpack: %s\nusage: CabUnpack CABINET TARGET-FOLDER\n",
                     error.c_str());
        return -1;
    }
    cabunpack::Extractor extractor(line->cabinet, line->target);
    return extractor.run() ? 0 : -1;
}
