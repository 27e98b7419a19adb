// Runs a fuzz target without libFuzzer: every file named on the command line
// (a folder stands for the files in it, in name order), then a number of
// seeded random inputs (--runs N, --seed S). Used by ordinary builds so that
// each target is compiled, replays its committed inputs and is exercised
// under CTest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> inputFiles(const char *argument)
{
    const std::filesystem::path path(argument);
    if (!std::filesystem::is_directory(path))
        return {path};
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char **argv)
{
    long runs = 1000;
    unsigned seed = 12345;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = unsigned(std::atol(argv[++i]));
        } else {
            for (const std::filesystem::path &path : inputFiles(argv[i])) {
                ++files;
                std::ifstream in(path, std::ios::binary);
                if (!in) {
                    std::fprintf(stderr, "cannot read %s\n", path.c_str());
                    return 2;
                }
                std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
                LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            }
        }
    }
    std::mt19937 rng(seed);
    std::vector<uint8_t> buf;
    for (long r = 0; r < runs; ++r) {
        // Mostly short inputs, sometimes long ones; a bias toward printable
        // bytes and line ends so that text parsers get past their first check.
        const size_t len = (r % 10 == 0) ? rng() % 70000 : rng() % 512;
        buf.resize(len);
        const int mode = rng() % 3;
        for (auto &b : buf) {
            const unsigned v = rng();
            if (mode == 0)
                b = uint8_t(v);
            else if (mode == 1)
                b = (v % 16 == 0) ? uint8_t("\r\n%,:#*"[v % 7]) : uint8_t(0x20 + v % 95);
            else
                b = uint8_t("%A%N%S%D:%DIR:%BOX: 0123456789,\r\n\xAAW\x03\x04"[v % 37]);
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    std::printf("%ld random inputs and %d files run\n", runs, files);
    return 0;
}
