// Allocation of messages and queue nodes: size classes of 32 bytes up to 1 KiB, a cache of freed
// blocks per thread, and batches exchanged with a process-wide store when a cache runs empty or
// full. Caches hold block addresses in arrays, so that an allocation can ask for the blocks it will
// hand out next a few allocations ahead: a block freed on another thread is then already on its way.
#include "QorThrPool.h"
#include "ThreadKit/QorThrMessage.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kGranule = 32;
constexpr int kClasses = 32;                 // blocks of 32, 64, ... 1024 bytes
constexpr int kCacheMax = 512;               // blocks a thread keeps per class
constexpr int kBatch = 256;                  // blocks moved at a time
constexpr int kAhead = 4;                    // blocks fetched ahead of their allocation
constexpr std::size_t kStoreMax = 64u << 20; // bytes the store keeps; more go back to the system

inline std::size_t BlockSize(int c) { return (std::size_t)(c + 1) * kGranule; }

struct Store {
  std::mutex mutex;
  std::vector<void*> blocks[kClasses];
  std::size_t bytes = 0;
};

Store& TheStore()
{
  static Store* s = new Store; // lives until the process ends: threads give their caches back late
  return *s;
}

inline void FetchForWriting(void* block, int c)
{
  __builtin_prefetch(block, 1);
  if (BlockSize(c) > 64) __builtin_prefetch(static_cast<char*>(block) + 64, 1);
}

struct ThreadCache {
  void** items[kClasses] = {}; // kCacheMax addresses per class, made at first use
  int count[kClasses] = {};
  bool gone = false; // the thread is ending: blocks go straight to the system

  ~ThreadCache()
  {
    gone = true;
    for (int c = 0; c < kClasses; ++c) {
      if (count[c]) Give(c, items[c], count[c]);
      free(items[c]);
      items[c] = nullptr;
      count[c] = 0;
    }
  }

  bool Ready(int c)
  {
    if (!items[c]) items[c] = static_cast<void**>(malloc(sizeof(void*) * kCacheMax));
    return items[c] != nullptr;
  }

  static void Give(int c, void** blocks, int n)
  {
    Store& s = TheStore();
    {
      std::lock_guard<std::mutex> guard(s.mutex);
      if (s.bytes + (std::size_t)n * BlockSize(c) <= kStoreMax) {
        s.blocks[c].insert(s.blocks[c].end(), blocks, blocks + n);
        s.bytes += (std::size_t)n * BlockSize(c);
        return;
      }
    }
    for (int i = 0; i < n; ++i) ::operator delete(blocks[i]);
  }

  void Refill(int c)
  {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.mutex);
    std::vector<void*>& store = s.blocks[c];
    int n = (int)std::min<std::size_t>(store.size(), kBatch);
    if (!n) return;
    memcpy(items[c], store.data() + store.size() - n, sizeof(void*) * n);
    store.resize(store.size() - n);
    s.bytes -= (std::size_t)n * BlockSize(c);
    count[c] = n;
  }
};

// The cache object, made at a thread's first use so that it is given back when the thread ends, and
// a plain pointer to it reached without a call (the pointer alone is in the static TLS block).
thread_local ThreadCache tCacheObject;
__thread ThreadCache* tCache __attribute__((tls_model("initial-exec"))) = nullptr;

__attribute__((noinline)) ThreadCache& FirstCache()
{
  tCache = &tCacheObject;
  return *tCache;
}

inline ThreadCache& Cache()
{
  ThreadCache* t = tCache;
  return __builtin_expect(t != nullptr, 1) ? *t : FirstCache();
}

inline int ClassOf(std::size_t size) { return size == 0 ? 0 : (int)((size + kGranule - 1) / kGranule) - 1; }

} // namespace

void* QorThrPoolAllocate(std::size_t size)
{
  int c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  ThreadCache& t = Cache();
  if (t.gone || !t.Ready(c)) return ::operator new(BlockSize(c));
  if (t.count[c] == 0) {
    t.Refill(c);
    for (int i = 1; i <= kAhead && i <= t.count[c]; ++i) FetchForWriting(t.items[c][t.count[c] - i], c);
  }
  if (t.count[c] == 0) return ::operator new(BlockSize(c));
  void* block = t.items[c][--t.count[c]];
  if (t.count[c] >= kAhead) FetchForWriting(t.items[c][t.count[c] - kAhead], c);
  return block;
}

void QorThrPoolFree(void* block, std::size_t size)
{
  if (!block) return;
  int c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  ThreadCache& t = Cache();
  if (t.gone || !t.Ready(c)) {
    ::operator delete(block);
    return;
  }
  if (t.count[c] == kCacheMax) {
    ThreadCache::Give(c, t.items[c] + kCacheMax - kBatch, kBatch);
    t.count[c] -= kBatch;
  }
  t.items[c][t.count[c]++] = block;
}

void* QorThrMessage::operator new(std::size_t size) { return QorThrPoolAllocate(size); }

void QorThrMessage::operator delete(void* message, std::size_t size) { QorThrPoolFree(message, size); }
