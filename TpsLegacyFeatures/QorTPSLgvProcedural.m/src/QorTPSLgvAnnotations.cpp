// Annotation elements drawing a tolerancing item, what an annotation points at, and text lines.
#include <algorithm>
#include <vector>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

namespace {

// Width in characters of one text line. t3grtxt uses it for the entry size of its line stack and
// as the upper limit of each length.
const int32_t kLine = 132;

// Owner and record of a satellite, with the annotations of links of kind -record on the owner.
int32_t Drawing(Context& c, const int32_t* model, int32_t satellite, int32_t maximum, std::vector<int32_t>& out,
                int32_t* error, int32_t& failed)
{
  // Two results leave this function on an error: the nonzero return value tells the caller to
  // stop, and failed holds what the caller must itself return. The context has already been closed
  // by then, so the caller must not report again.
  failed = 0;
  if (int32_t e = Declare()) return failed = c.Platform(error, e), e;
  Entry en;
  ReadEntry(model, satellite, en);
  // A satellite without an owner is no error: nothing is added, and the callers succeed with their
  // outputs at 0.
  if (!en.owner) return 0;
  std::vector<int32_t> targets(size_t(maximum), 0), links(size_t(maximum), 0);
  // The link kind is the record number with its sign reversed, so record 601 is looked up as kind
  // -601.
  int32_t kind = -en.record, err = 0;
  if (maximum == 1) {
    int32_t cmp = 0;
    t3grcsa(model, &en.owner, &kind, &cmp, &maximum, targets.data(), links.data(), &err);
  } else {
    t3grcs2(model, &en.owner, &kind, &kind, &maximum, targets.data(), links.data(), &err);
  }
  if (err) return failed = c.Failure(error, err), err;
  // The targets were filled with zeros beforehand, so the first zero marks the end of what was
  // found.
  for (int32_t t : targets) {
    if (!t) break;
    out.push_back(t);
  }
  return 0;
}

}  // namespace

extern "C" {

// Gives the first annotation drawing the satellite, or 0 with success when there is none. The
// stack and count outputs are only ever set to 0.
int32_t gt3rgd(const int32_t* model, const int32_t* satellite, int32_t* annotation, int32_t* stack, int32_t* count,
               int32_t* error)
{
  Context c("GT3RGD  ");
  *annotation = *stack = *count = 0;
  std::vector<int32_t> found;
  int32_t failed = 0;
  if (Drawing(c, model, *satellite, 1, found, error, failed)) return failed;
  if (!found.empty()) *annotation = found[0];
  return c.Success(error);
}

int32_t gt3rg1(const int32_t* model, const int32_t* satellite, int32_t* annotation, int32_t* error)
{
  Context c("GT3RG1  ");
  *annotation = 0;
  std::vector<int32_t> found;
  int32_t failed = 0;
  if (Drawing(c, model, *satellite, 1, found, error, failed)) return failed;
  if (!found.empty()) *annotation = found[0];
  return c.Success(error);
}

// Lists up to ten annotations, followed by the element that the first of them reaches through a
// link of kind 115. With three annotations and such a link, the further element goes into position
// 3 and the count is 4.
int32_t gt3rg2(const int32_t* model, const int32_t* satellite, int32_t* annotations, int32_t* count,
               int32_t* error)
{
  Context c("GT3RG2  ");
  // The caller's array must have eleven places. It is cleared before anything can fail, so after
  // an error in the search it holds zeros.
  std::fill(annotations, annotations + 11, 0);
  *count = 0;
  std::vector<int32_t> found;
  int32_t failed = 0;
  if (Drawing(c, model, *satellite, 10, found, error, failed)) return failed;
  for (int32_t a : found) annotations[(*count)++] = a;
  if (*count > 0) {
    int32_t further = 0;
    if (int32_t e = FirstLinkTarget(model, annotations[0], 115, further)) return c.Platform(error, e);
    if (further) annotations[(*count)++] = further;
  }
  return c.Success(error);
}

// Three link kinds are read in turn: 101 for up to two anchors, 100 for the elements pointed at,
// and 102 for up to four further ones. Without an anchor the routine succeeds at once with all
// outputs at 0.
int32_t t3grptz(const int32_t* model, const int32_t* annotation, int32_t* hasAnchors, int32_t* pointed,
                int32_t* anchors, int32_t* anchorCount, int32_t* further, int32_t* furtherCount, int32_t* error)
{
  Context c("T3GRPTZ ");
  *hasAnchors = *anchorCount = *furtherCount = 0;
  pointed[0] = pointed[1] = anchors[0] = anchors[1] = 0;
  std::fill(further, further + 4, 0);
  if (int32_t e = Declare()) return c.Platform(error, e);
  int32_t targets[4] = {}, links[4] = {}, kind = 101, cmp = 0, max = 2, err = 0;
  if (t3grcsa(model, annotation, &kind, &cmp, &max, targets, links, &err)) return c.Failure(error, err);
  if (!targets[0]) return c.Success(error);
  *hasAnchors = 1;
  for (int i = 0; i < 2 && targets[i]; ++i) anchors[(*anchorCount)++] = targets[i];
  // No more pointed elements are requested than there are anchors, because the two arrays go
  // together by position.
  kind = 100, max = *anchorCount;
  // The same buffer serves all three reads. Unless it is cleared, targets of the previous kind
  // would be taken for results of the next.
  std::fill(targets, targets + 4, 0);
  if (t3grcsa(model, annotation, &kind, &cmp, &max, targets, links, &err)) return c.Failure(error, err);
  for (int i = 0; i < *anchorCount; ++i) pointed[i] = targets[i];
  kind = 102, max = 4;
  std::fill(targets, targets + 4, 0);
  if (t3grcsa(model, annotation, &kind, &cmp, &max, targets, links, &err)) return c.Failure(error, err);
  for (int i = 0; i < 4 && targets[i]; ++i) further[(*furtherCount)++] = targets[i];
  return c.Success(error);
}

// Splits the text record into two stacks, one with the length of each line and one with the lines,
// and hands both to the caller. A text without the record succeeds with 0 lines and no stacks.
int32_t t3grtxt(const int32_t* model, const int32_t* text, int32_t* lineCount, int32_t* lengths, int32_t* lines,
                int32_t* error)
{
  Context c("T3GRTXT ");
  *lineCount = *lengths = *lines = 0;
  if (int32_t e = Declare()) return c.Platform(error, e);
  int32_t record = 150, exists = 0, ni = 0, ns = 0, nr = 0, nw = 0, err = 0;
  // Only the sizes are read here; the integers will be the line lengths and the words, of 8
  // characters each, the text.
  if (gmdrdl(model, text, &record, &exists, &ni, &ns, &nr, &nw, &err)) return c.Platform(error, err);
  if (!exists) return c.Success(error);
  // Buffers sized from the record: fixed ones up to 20 lines, allocated ones beyond.
  int32_t fixedLengths[20];
  char fixedChars[20 * kLine];
  int32_t* lengthBuffer = fixedLengths;
  char* chars = fixedChars;
  int32_t capacityChars = int32_t(sizeof fixedChars);
  std::vector<void*> allocated;
  // Each return after an allocation has to pass through here, as the buffers come from the
  // platform allocator and the vector only remembers their addresses.
  auto release = [&]() {
    for (void* p : allocated) giares(p);
    allocated.clear();
  };
  if (ni > 20) {
    if (giali4(&ni, &lengthBuffer, &err)) return c.Platform(error, err);
    allocated.push_back(lengthBuffer);
  }
  // The fixed buffer holds 20 times 132, or 2640 characters, which is 330 words. A record of 331
  // words needs 2648 and gets an allocated buffer.
  if (int64_t(nw) * 8 > capacityChars) {
    int32_t n = nw * 8;
    if (nw > (1 << 25) || gialcn(&n, &chars, &err)) {
      release();
      return c.Platform(error, err ? err : LgvAllocation);
    }
    allocated.push_back(chars);
    capacityChars = n;
  }
  int32_t capInts = ni, capSingles = 0, capReals = 0, capWords = capacityChars / 8;
  gmdrdv(model, text, &record, &exists, &capInts, lengthBuffer, &capSingles, nullptr, &capReals, nullptr, &capWords,
         chars, &err, 8);
  if (err) {
    release();
    return c.Platform(error, err);
  }
  Pile lengthStack, lineStack;
  int32_t four = 4, line = kLine;
  if (gusini(&four, lengthStack.Adopt(), &err) || gusini(&line, lineStack.Adopt(), &err)) {
    release();
    return c.Platform(error, err);
  }
  int32_t lh = lengthStack.Handle(), th = lineStack.Handle();
  int64_t available = int64_t(std::min(nw, capWords)) * 8, offset = 0;
  char entry[kLine];
  for (int32_t i = 0; i < ni; ++i) {
    // Each length is clamped to a line and to the characters left in the record.
    int64_t left = std::max<int64_t>(0, available - offset);
    // With 104 characters available and offset 100, a stored length of 10 becomes 4, and a
    // negative one becomes 0. The copy below therefore stays inside both the record and the entry.
    int32_t length = int32_t(std::clamp<int64_t>(lengthBuffer[i], 0, std::min<int64_t>(kLine, left)));
    std::memset(entry, ' ', sizeof entry);
    std::memcpy(entry, chars + offset, size_t(length));
    offset += length;
    int32_t pushed = 0;
    // Length and line are pushed together, so the same position in both stacks belongs to the same
    // line. The line goes in padded with blanks to its full width.
    if (guspus(&lh, &length, &pushed, &err) || guspus(&th, entry, &pushed, &err)) {
      release();
      return c.Platform(error, err);
    }
  }
  // The text now lives in the stacks. Their handles are given up to the caller only after this
  // point, so after an earlier failure the outputs are still 0.
  release();
  *lineCount = ni;
  *lengths = lengthStack.Release();
  *lines = lineStack.Release();
  return c.Success(error);
}

}  // extern "C"
