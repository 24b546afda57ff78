// Fuzz target of cabinet reading: the input is extracted as a cabinet into a temporary folder,
// emptied after each input and removed at exit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Extractor.h"

namespace {

std::filesystem::path root;

void removeRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/cabunpack-fuzz-XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    root = name;
    std::atexit(removeRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto cabinet = root / "in.cab", target = root / "out";
    std::ofstream(cabinet, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        cabunpack::Extractor extractor(cabinet.string(), target.string());
        extractor.run();
    }
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    return 0;
}
