/*
 * Writes titled trace lines to stdout or stderr for named channels, filtered by level. Switches
 * from QOR_TRACE or SetActivation map name patterns to maximum levels, and a channel caches its
 * own level until the shared generation number moves. The TraPut calls collect pieces in the
 * channel's pending text, and TraPrint or TraEndLine sends them out as whole lines. One
 * process-wide lock guards the switches, the pending texts and the output.
 */
#include "Kernbase/QorTrace.h"

#include "QorNumFormat.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <string_view>
#include <vector>

namespace
{
struct Switch
{
  std::string pattern;
  int maxLevel; // < 0: off
};

// Switches and the write lock. Built on first use and never destroyed, so channels may be used and
// destroyed by static destructors of any library.
struct TraceState
{
  std::mutex lock;
  std::vector<Switch> switches;
  unsigned generation = 1; // read without the lock through __atomic builtins
};

TraceState& State();

// After a mismatch behind a '*', the star swallows one more character and matching restarts there.
// With "K*l" and "Kernel" the star grows over "erne" until 'l' fits. A later star replaces the
// backtrack point, so no recursion is needed.
bool Match(const char* p, const char* s)
{
  // Glob match with '*' and '?', iterative with one backtrack point.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s)
  {
    if (*p == '?' || (*p && *p == *s))
    {
      ++p, ++s;
    }
    else if (*p == '*')
    {
      star = p++;
      resume = s;
    }
    else if (star)
    {
      p = star + 1;
      s = ++resume;
    }
    else
      return false;
  }
  while (*p == '*')
    ++p;
  return *p == 0;
}

std::string_view Trim(std::string_view v)
{
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
    v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
    v.remove_suffix(1);
  return v;
}

// Reads a comma-separated list of "pattern", "pattern:level" and "-pattern", replacing the
// previous content of out. "Qor*:2,-QorNet" gives {"Qor*", 2} and {"QorNet", -1}; without a level
// the limit is INT_MAX.
void Parse(const char* text, std::vector<Switch>& out)
{
  out.clear();
  if (!text)
    return;
  std::string_view rest(text);
  while (!rest.empty())
  {
    std::size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    bool off = false;
    if (!item.empty() && item.front() == '-')
    {
      off = true;
      item = Trim(item.substr(1));
    }
    int level = INT_MAX;
    // The last colon starts the level, so "a:b:3" means pattern "a:b" with level 3.
    std::size_t colon = item.rfind(':');
    if (colon != std::string_view::npos)
    {
      std::string digits(Trim(item.substr(colon + 1)));
      char* end = nullptr;
      long v = std::strtol(digits.c_str(), &end, 10);
      if (digits.empty() || *end || v < 0)
        continue; // malformed level: the switch is ignored
      level = v > INT_MAX ? INT_MAX : static_cast<int>(v);
      item = Trim(item.substr(0, colon));
    }
    if (item.empty())
      continue;
    // The minus sign wins over a level: "-X:3" switches X off.
    out.push_back(Switch{std::string(item), off ? -1 : level});
  }
}

TraceState& State()
{
  static TraceState* state = [] {
    auto* s = new TraceState;
    Parse(std::getenv("QOR_TRACE"), s->switches);
    return s;
  }();
  return *state;
}

// The last matching switch decides, so order matters. With "*:1,Qor*:3,-QorNet", QorNet is off,
// QorMsg gets 3 and other names get 1. A name without a match is off.
int LevelOf(const std::vector<Switch>& switches, const char* name)
{
  int level = -1;
  for (const Switch& sw : switches)
    if (Match(sw.pattern.c_str(), name))
      level = sw.maxLevel;
  return level;
}

// Call it with the lock held and after the switches have changed; the new number makes channels
// look their level up again.
void Changed(TraceState& st) { __atomic_add_fetch(&st.generation, 1, __ATOMIC_RELEASE); }

void AppendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatted(std::string& out, const char* format, ...)
{
  char buf[64];
  va_list ap;
  va_start(ap, format);
  locale_t old = uselocale(QorCLocale()); // "%g" writes a decimal point whatever the process locale
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  uselocale(old);
  va_end(ap);
  // vsnprintf returns the length it wanted, which may exceed the buffer, so at most 63 characters
  // are taken and the terminator is left out.
  if (n > 0)
    out.append(buf, static_cast<std::size_t>(n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1));
}
} // namespace

QorTrace::QorTrace(const char* name, const char* title, int mode, const char* output, int size)
  : _name(name ? name : ""), _title(title ? title : ""), _mode(mode),
    _toStdout(output && strcasecmp(output, "STDOUT") == 0)
{
  State(); // the switches are read at the first construction
  if (size > 0 && size <= 65536)
    _pending.reserve(static_cast<std::size_t>(size));
}

QorTrace::~QorTrace() = default;

int QorTrace::GetMaxLevel() const
{
  TraceState& st = State();
  unsigned gen = __atomic_load_n(&st.generation, __ATOMIC_ACQUIRE);
  // The usual case needs no lock: the cached level holds as long as its generation equals the
  // shared one.
  if (__atomic_load_n(&_generation, __ATOMIC_ACQUIRE) == gen)
    return __atomic_load_n(&_maxLevel, __ATOMIC_RELAXED);
  std::lock_guard<std::mutex> guard(st.lock);
  int level = LevelOf(st.switches, _name.c_str());
  __atomic_store_n(&_maxLevel, level, __ATOMIC_RELAXED);
  // Stored after the level, with release order, so a reader that sees this generation through its
  // acquire load also sees the level belonging to it.
  __atomic_store_n(&_generation, st.generation, __ATOMIC_RELEASE);
  return level;
}

int QorTrace::IsActive() const { return GetMaxLevel() >= 0 ? 1 : 0; }

int QorTrace::IsActive(int level) const
{
  int max = GetMaxLevel();
  return max >= 0 && level <= max ? 1 : 0;
}

void QorTrace::Emit(std::string& body) const
{
  // body: the line(s) without the title; each line gets the title.
  std::string out;
  out.reserve(body.size() + _title.size() + 2);
  std::size_t start = 0;
  for (;;)
  {
    // "a\nb\n" becomes two titled lines, as a final newline opens no further line. An empty body
    // still gives one line with the title alone.
    std::size_t nl = body.find('\n', start);
    out += _title;
    out.append(body, start, nl == std::string::npos ? std::string::npos : nl - start);
    out += '\n';
    if (nl == std::string::npos || nl + 1 == body.size())
      break;
    start = nl + 1;
  }
  FILE* stream = _toStdout ? stdout : stderr;
  // The whole message goes out in one call instead of piece by piece.
  std::fwrite(out.data(), 1, out.size(), stream);
  if (_mode == 1)
    std::fflush(stream);
}

// Ends the current line with the given text. If the level is refused but accepted pieces are
// waiting, those are still written and just the new text is dropped.
void QorTrace::TraPrint(int level, const char* text)
{
  bool accepted = IsActive(level) != 0;
  if (!accepted && !__atomic_load_n(&_hasPending, __ATOMIC_ACQUIRE))
    return; // a channel switched off takes no lock
  std::lock_guard<std::mutex> guard(State().lock);
  // Checked again under the lock, because another thread may have written the pending text since
  // the first test.
  if (!accepted && !_hasPending)
    return;
  std::string body;
  body.swap(_pending);
  __atomic_store_n(&_hasPending, false, __ATOMIC_RELEASE);
  if (accepted && text)
    body += text;
  Emit(body);
  _pending.clear();
}

QorTrace& QorTrace::TraPutText(const char* text, int level)
{
  if (!IsActive(level))
    return *this;
  std::lock_guard<std::mutex> guard(State().lock);
  if (text)
    _pending += text;
  // Set even for a null text, so the line is still written if the closing call has a refused
  // level.
  __atomic_store_n(&_hasPending, true, __ATOMIC_RELEASE);
  return *this;
}

QorTrace& QorTrace::TraPutLong(long value, int level)
{
  if (!IsActive(level))
    return *this;
  std::lock_guard<std::mutex> guard(State().lock);
  AppendFormatted(_pending, "%ld", value);
  __atomic_store_n(&_hasPending, true, __ATOMIC_RELEASE);
  return *this;
}

QorTrace& QorTrace::TraPutDouble(double value, int level)
{
  if (!IsActive(level))
    return *this;
  std::lock_guard<std::mutex> guard(State().lock);
  AppendFormatted(_pending, "%g", value);
  __atomic_store_n(&_hasPending, true, __ATOMIC_RELEASE);
  return *this;
}

QorTrace& QorTrace::TraPutHex(unsigned long value, int level)
{
  if (!IsActive(level))
    return *this;
  std::lock_guard<std::mutex> guard(State().lock);
  AppendFormatted(_pending, "%lx", value);
  __atomic_store_n(&_hasPending, true, __ATOMIC_RELEASE);
  return *this;
}

QorTrace& QorTrace::TraPutHex(const void* address, int level)
{
  return TraPutHex(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)), level);
}

// Writes the pending pieces as one message. An accepted call with nothing pending gives a line
// holding the title alone, while a refused one writes just what was already collected.
void QorTrace::TraEndLine(int level)
{
  bool accepted = IsActive(level) != 0;
  if (!accepted && !__atomic_load_n(&_hasPending, __ATOMIC_ACQUIRE))
    return; // a channel switched off takes no lock
  std::lock_guard<std::mutex> guard(State().lock);
  if (!accepted && !_hasPending)
    return;
  std::string body;
  body.swap(_pending);
  __atomic_store_n(&_hasPending, false, __ATOMIC_RELEASE);
  Emit(body);
  _pending.clear();
}

void QorTrace::SetActivation(const char* text)
{
  TraceState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  // The new list replaces the old one entirely, and null goes back to the environment setting.
  Parse(text ? text : std::getenv("QOR_TRACE"), st.switches);
  Changed(st);
}

void QorTrace::SetActivation(const char* pattern, int maxLevel)
{
  if (!pattern || !*pattern)
    return;
  TraceState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  // Appended at the end, so it overrides earlier switches that match the same channel.
  st.switches.push_back(Switch{pattern, maxLevel < 0 ? -1 : maxLevel});
  Changed(st);
}

// Gives the switches in the syntax that Parse reads, such as "Qor*:2,-QorNet"; the level is left
// out when it is unlimited.
std::string QorTrace::GetActivation()
{
  TraceState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  std::string text;
  for (const Switch& sw : st.switches)
  {
    if (!text.empty())
      text += ',';
    if (sw.maxLevel < 0)
      text += '-';
    text += sw.pattern;
    if (sw.maxLevel >= 0 && sw.maxLevel != INT_MAX)
      text += ':' + std::to_string(sw.maxLevel);
  }
  return text;
}

// Returns the shared channel of that name, creating it on first use; null stands for "Kernbase".
// Channels and map are not destroyed, so the reference stays valid through static destruction.
QorTrace& QorKernbaseTrace(const char* channel)
{
  static std::mutex* lock = new std::mutex;
  static auto* channels = new std::map<std::string, QorTrace*, std::less<>>;
  std::string_view name(channel ? channel : "Kernbase");
  std::lock_guard<std::mutex> guard(*lock);
  auto it = channels->find(name);
  if (it != channels->end())
    return *it->second;
  std::string title = "[" + std::string(name) + "] ";
  auto* trace = new QorTrace(std::string(name).c_str(), title.c_str(), 1, "STDERR", 256);
  channels->emplace(std::string(name), trace);
  return *trace;
}
