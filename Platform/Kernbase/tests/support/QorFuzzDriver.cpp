// Mutation driver for fuzz targets built with GCC: feeds LLVMFuzzerTestOneInput with inputs derived from a seed
// corpus by a seeded generator, so a run is reproducible. Under clang with -fsanitize=fuzzer this file is left out
// and libFuzzer drives the same target.
//
//   <target> [--runs N] [--seconds S] [--seed K] [--max-len L] [--timeout T] CORPUS-DIR-OR-FILE ...
//     N mutated inputs (0: no count), within S seconds at most; QOR_FUZZ_SECONDS=S runs by time alone.
//   <target> --replay FILE ...      runs each file once (a crash file written by an earlier run)
//
// An input that crashes or runs past the timeout is written to "crash-<run>" in the current folder first.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <fcntl.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t* g_data = nullptr;
size_t g_size = 0;
unsigned long g_run = 0;

void WriteCrash(const char* why)
{
  char name[64];
  std::snprintf(name, sizeof name, "crash-%lu", g_run);
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (g_data && done < g_size) {
      ssize_t n = ::write(fd, g_data + done, g_size - done);
      if (n <= 0)
        break;
      done += size_t(n);
    }
    ::close(fd);
  }
  const char* msg = "fuzz: input written to ";
  (void)!::write(2, msg, std::strlen(msg));
  (void)!::write(2, name, std::strlen(name));
  (void)!::write(2, " (", 2);
  (void)!::write(2, why, std::strlen(why));
  (void)!::write(2, ")\n", 2);
}

void OnSignal(int sig)
{
  WriteCrash(sig == SIGALRM ? "timeout" : "crash");
  std::signal(sig == SIGALRM ? SIGABRT : sig, SIG_DFL);
  std::raise(sig == SIGALRM ? SIGABRT : sig);
}

bool ReadFile(const std::filesystem::path& p, Bytes& out)
{
  std::ifstream in(p, std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void AddSeeds(const std::filesystem::path& p, std::vector<Bytes>& seeds)
{
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
      if (e.is_regular_file())
        files.push_back(e.path());
    std::sort(files.begin(), files.end()); // a fixed order keeps runs reproducible
    for (const auto& f : files)
      AddSeeds(f, seeds);
    return;
  }
  Bytes b;
  if (ReadFile(p, b))
    seeds.push_back(std::move(b));
  else
    std::fprintf(stderr, "fuzz: cannot read %s\n", p.c_str());
}

// Values that tend to sit on boundaries of length and count checks.
const uint64_t kInteresting[] = {0, 1, 2, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff, 0x10000,
                                 0x7fffffff, 0x80000000, 0xffffffff, 0x100000000ull, 0x7fffffffffffffffull,
                                 0xffffffffffffffffull};

class Mutator
{
public:
  Mutator(uint64_t seed, size_t maxLen) : _rng(seed), _maxLen(maxLen) {}

  Bytes Mutate(const std::vector<Bytes>& seeds)
  {
    Bytes b = seeds[Pick(seeds.size())];
    size_t steps = 1 + Pick(8);
    for (size_t i = 0; i < steps; ++i)
      Step(b, seeds);
    if (b.size() > _maxLen)
      b.resize(_maxLen);
    return b;
  }

private:
  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(_rng) : 0; }

  void Step(Bytes& b, const std::vector<Bytes>& seeds)
  {
    switch (Pick(9)) {
    case 0: // flip a bit
      if (!b.empty())
        b[Pick(b.size())] ^= uint8_t(1u << Pick(8));
      break;
    case 1: // random byte
      if (!b.empty())
        b[Pick(b.size())] = uint8_t(Pick(256));
      break;
    case 2: { // insert random bytes
      size_t at = Pick(b.size() + 1), n = 1 + Pick(16);
      Bytes ins(n);
      for (auto& c : ins)
        c = uint8_t(Pick(256));
      b.insert(b.begin() + long(at), ins.begin(), ins.end());
      break;
    }
    case 3: // erase a range
      if (!b.empty()) {
        size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(b.size() - at, 64));
        b.erase(b.begin() + long(at), b.begin() + long(at + n));
      }
      break;
    case 4: // duplicate a range
      if (!b.empty() && b.size() < _maxLen) {
        size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(b.size() - at, 256));
        Bytes copy(b.begin() + long(at), b.begin() + long(at + n));
        b.insert(b.begin() + long(Pick(b.size() + 1)), copy.begin(), copy.end());
      }
      break;
    case 5: { // boundary integer, 1/2/4/8 bytes, either byte order
      if (b.empty())
        break;
      size_t width = size_t(1) << Pick(4);
      uint64_t v = kInteresting[Pick(std::size(kInteresting))];
      size_t at = Pick(b.size());
      bool big = Pick(2);
      for (size_t i = 0; i < width && at + i < b.size(); ++i)
        b[at + i] = uint8_t(v >> (8 * (big ? width - 1 - i : i)));
      break;
    }
    case 6: { // splice with another seed
      const Bytes& o = seeds[Pick(seeds.size())];
      if (o.empty())
        break;
      size_t from = Pick(o.size()), n = 1 + Pick(o.size() - from);
      size_t at = Pick(b.size() + 1);
      b.insert(b.begin() + long(at), o.begin() + long(from), o.begin() + long(from + n));
      break;
    }
    case 7: // truncate
      if (!b.empty())
        b.resize(Pick(b.size()));
      break;
    default: { // ASCII digits: text formats read numbers
      if (b.empty())
        break;
      static const char* const kNumbers[] = {"0", "-1", "4294967301", "99999999999999999999", "1e308", "nan",
                                             "-inf", "2147483648", "65536"};
      const char* s = kNumbers[Pick(std::size(kNumbers))];
      size_t at = Pick(b.size());
      b.insert(b.begin() + long(at), s, s + std::strlen(s));
      break;
    }
    }
  }

  std::mt19937_64 _rng;
  size_t _maxLen;
};

void RunOne(const Bytes& b, unsigned timeout)
{
  g_data = b.data();
  g_size = b.size();
  if (timeout)
    ::alarm(timeout);
  LLVMFuzzerTestOneInput(b.data(), b.size());
  if (timeout)
    ::alarm(0);
  ++g_run;
}

} // namespace

int main(int argc, char** argv)
{
  double seconds = 3;
  unsigned long runs = 0;
  uint64_t seed = 1;
  size_t maxLen = 1 << 20;
  unsigned timeout = 20;
  bool replay = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fuzz: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--seconds")
      seconds = std::atof(next("--seconds"));
    else if (a == "--runs")
      runs = std::strtoul(next("--runs"), nullptr, 10);
    else if (a == "--seed")
      seed = std::strtoull(next("--seed"), nullptr, 10);
    else if (a == "--max-len")
      maxLen = std::strtoull(next("--max-len"), nullptr, 10);
    else if (a == "--timeout")
      timeout = unsigned(std::strtoul(next("--timeout"), nullptr, 10));
    else if (a == "--replay")
      replay = true;
    else
      inputs.push_back(a);
  }
  // A longer campaign by time, whatever count the test gives.
  if (const char* s = std::getenv("QOR_FUZZ_SECONDS")) {
    seconds = std::atof(s);
    runs = 0;
  }
  if (LLVMFuzzerInitialize)
    LLVMFuzzerInitialize(&argc, &argv);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
    std::signal(sig, OnSignal);

  std::vector<Bytes> seeds;
  for (const auto& in : inputs)
    AddSeeds(in, seeds);
  if (replay) {
    for (const auto& b : seeds)
      RunOne(b, timeout);
    std::printf("fuzz: replayed %zu inputs\n", seeds.size());
    return 0;
  }
  seeds.push_back(Bytes()); // the empty input is always tried
  for (const auto& b : seeds)
    RunOne(b, timeout);

  Mutator m(seed, maxLen);
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  unsigned long done = 0;
  // A count keeps a run the same on any machine; the time bounds it where a machine is very slow.
  while ((!runs || done < runs) && elapsed() < seconds) {
    RunOne(m.Mutate(seeds), timeout);
    ++done;
  }
  std::printf("fuzz: %zu seeds, %lu mutated inputs in %.1f s, seed %llu%s\n", seeds.size(), done, elapsed(),
              (unsigned long long)seed, runs && done < runs ? " (time bound reached before the count)" : "");
  return 0;
}
