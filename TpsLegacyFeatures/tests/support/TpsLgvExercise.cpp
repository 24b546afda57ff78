/*
 * Runs the legacy tolerancing routines over one loaded model and writes what they answer as text,
 * so that two runs can be compared as strings. Each call is followed by a chain on Transcript that
 * opens a line with the routine's name and codes and then appends the outputs. A routine that
 * fails for an element does not stop the sequence: its codes are recorded and the next call
 * follows. Stack handles go through the same chain, which prints and releases them, so the order
 * matters: whatever still needs a stack has to read it before the chain does.
 */
#include "TpsLgvExercise.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "LegacyModel/LgvStore.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

namespace {

// Borrows the caller's stream, which must outlive it. Every member answers the object itself, so
// the outputs of a call can be chained in the order they should appear on the line.
class Transcript {
 public:
  explicit Transcript(std::ostringstream& o) : o_(o) {}
  Transcript& operator()(const char* name, int32_t rc, int32_t error)
  {
    // Only the lowest bit of the return code is written, so codes 1 and 3 both show as 1, and 0
    // and 2 both as 0.
    o_ << '\n' << name << ' ' << (rc & 1) << ' ' << error;
    return *this;
  }
  Transcript& v(int32_t x)
  {
    o_ << ' ' << x;
    return *this;
  }
  Transcript& r(double x)
  {
    o_ << ' ' << x;
    return *this;
  }
  Transcript& t(const char* s, size_t n)
  {
    // Takes exactly n characters, blanks and zero bytes included, because the routines fill
    // fixed-width fields that need not end in a terminator.
    o_ << " '" << std::string(s, n) << "'";
    return *this;
  }
  // Stack contents; the stack is freed.
  Transcript& stack(int32_t h)
  {
    // Handle 0 stands for "no stack" and is printed as a plain 0, which keeps it apart from an
    // empty stack, printed as "[ ]".
    if (!h) return v(0);
    int32_t length = 0, count = 0, error = 0;
    gusinf(&h, &length, &count, &error);
    o_ << " [";
    // The buffer is sized from the entry length the stack reports. A length of zero still gets
    // four bytes, enough for the integer copied below.
    std::vector<uint8_t> entry(size_t(length > 0 ? length : 4));
    // Stack entries are numbered from 1 to count.
    for (int32_t i = 1; i <= count; ++i) {
      gusrea(&h, &i, entry.data(), &error);
      int32_t first = 0;
      // Only the leading integer of an entry reaches the transcript, whatever the entry's length.
      // It is copied out because the buffer is made of bytes, not integers.
      std::memcpy(&first, entry.data(), 4);
      o_ << ' ' << first;
    }
    o_ << " ]";
    // h is a copy, so the caller's variable still holds the old number after this and must not be
    // used as a stack again.
    gusend(&h, &error);
    return *this;
  }

 private:
  std::ostringstream& o_;
};

}  // namespace

std::string TpsLgvExerciseModel(int32_t slot)
{
  std::ostringstream o;
  Transcript T(o);
  Lgv::Model* model = Lgv::Session::Get().FindModel(slot);
  // An unknown slot gives an empty transcript, not an error.
  if (!model) return {};
  // The numbers are copied out first, so the loop does not depend on the model's own container
  // while routines run, and elements added meanwhile are not visited.
  std::vector<int32_t> elements;
  for (const auto& [n, e] : model->elements) elements.push_back(n);
  // The routines take each argument by address, inputs too, which is why constants below are first
  // put into variables.
  const int32_t* m = &slot;
  for (int32_t e : elements) {
    o << "\n#" << e;
    int32_t err = 0, a, b, c, d, f, g, ints[5], st = 0, counts[7];
    double reals[3], data[3];
    char words[24 * 8], text[80];
    // Item records of every family.
    for (int32_t rec : {801, 1001, 1002, 1060, 1061, 1120, 1121, 1181, 1201, 1401, 1601, 1801, 400}) {
      // The trailing 8 is the width of one word, matching the 24 words of 8 characters that the
      // array holds.
      int32_t rc = t3grvtl(m, &e, &rec, &a, &b, &c, ints, &d, reals, &f, words, &err, 8);
      // Printing 24 characters shows the first three words of 8.
      T("t3grvtl", rc, err).v(rec).v(a).v(b).v(c).v(ints[0]).v(ints[1]).v(ints[2]).v(d).r(reals[0]).r(reals[1]).v(f).t(words, 24);
    }
    int32_t rc = gt3rto(m, &e, &a, &b, &c, &d, ints, &f, reals, &g, words, &err, 8);
    T("gt3rto", rc, err).v(a).v(b).v(c).v(d).v(ints[0]).v(ints[1]).v(f).r(reals[0]).v(g).t(words, 24);
    rc = gt3rtl(m, &e, &a, &b, &c, &d, &f, &g, &err);
    T("gt3rtl", rc, err).v(a).v(b).v(c).v(d).v(f).v(g);
    rc = t3grads(m, &e, &a, &b, &c, counts, &err);
    T("t3grads", rc, err).v(a).v(b).v(c).v(counts[0]).v(counts[1]).v(counts[6]);
    double hreal = 0;
    rc = t3grad2(m, &e, &a, &b, &c, &hreal, counts, &err);
    T("t3grad2", rc, err).r(hreal);
    rc = t3grad3(m, &e, &a, text, &err, 80);
    T("t3grad3", rc, err).v(a).t(text, 80);
    int32_t rank, status, number;
    rc = gt3rc1(m, &e, &a, &b, &rank, &c, &status, &number, &err);
    T("gt3rc1", rc, err).v(a).v(b).v(rank).v(c).v(status).v(number);
    rc = gt3rc2(m, &e, counts, &err);
    T("gt3rc2", rc, err).v(counts[0]).v(counts[5]);
    rc = gt3xsa(m, &e, &a, &err);
    T("gt3xsa", rc, err).v(a);
    rc = gt3rtp(m, &e, "A       ", &a, &err, 8);
    T("gt3rtp", rc, err).v(a);
    // The text length is given twice, by address and as the trailing 6; both must match the six
    // letters of the literal.
    int32_t len = 6;
    rc = gt3rudb(m, &e, &len, "HOLDER", &a, &err, 6);
    T("gt3rudb", rc, err).v(a);
    // Links and satellites.
    int32_t cursor = 0, next = 0, end = 0;
    // The walk ends on a nonzero code or on the end mark; the guard stops it after 64 steps if the
    // links of a damaged model form a ring.
    for (int guard = 0; guard < 64; ++guard) {
      rc = t3glesc(m, &e, &cursor, &next, &end, &err);
      T("t3glesc", rc, err).v(next).v(end);
      if (rc || end) break;
      int32_t k, tg, fl, sp;
      rc = t3granl(m, &e, &next, &k, &tg, &fl, &sp, &err);
      T("t3granl", rc, err).v(k).v(tg).v(fl);
      // The link just found becomes the starting point of the next search; the walk began with
      // cursor 0.
      cursor = next;
    }
    // Eleven places, more than the largest maximum passed below (10).
    int32_t targets[11], links[11];
    for (int32_t kind : {0, 1, 89, 100, 101, 102, 115, -1201, 1002000}) {
      int32_t cmp = 0, max = 4;
      rc = t3grcsa(m, &e, &kind, &cmp, &max, targets, links, &err);
      T("t3grcsa", rc, err).v(kind).v(targets[0]).v(targets[1]);
      rc = gt3xael(m, &e, &kind, &a, &st, &err);
      T("gt3xael", rc, err).v(a).stack(st);
    }
    int32_t lo = -2000, hi = -800, max = 10;
    rc = t3grcs2(m, &e, &lo, &hi, &max, targets, links, &err);
    T("t3grcs2", rc, err).v(targets[0]);
    cursor = 0;
    for (int guard = 0; guard < 64; ++guard) {
      // This routine has no return code, so the transcript line carries a fixed 0 in its place.
      tpsg7lsnx(m, &e, &cursor, &next, &end, &err);
      T("tpsg7lsnx", 0, err).v(next).v(end);
      if (end || !next) break;
      cursor = next;
    }
    char name[16];
    int32_t nl = 0, rec = 0, second = 0, owner = 0;
    tpsg7lsgt(m, &e, &nl, name, &rec, &second, &owner, &err, 16);
    T("tpsg7lsgt", 0, err).v(nl).v(rec).v(owner);
    rc = gt3rst(m, &e, &a, &b, &err);
    T("gt3rst", rc, err).v(a).v(b);
    for (int32_t r : {1001, 1201, 1621}) {
      rc = gt3rs1(m, &e, &r, &a, &err);
      T("gt3rs1", rc, err).v(a);
    }
    rc = gt3rmk(m, &e, &a, &err);
    T("gt3rmk", rc, err).v(a);
    rc = gt3rm1(m, &e, &a, &err);
    T("gt3rm1", rc, err).v(a);
    // Structure and queries.
    rc = gt3rps(m, &e, &a, &b, &st, &err);
    T("gt3rps", rc, err).v(a).v(b).stack(st);
    rc = gt3rps1(m, &e, &a, &b, &st, &err);
    T("gt3rps1", rc, err).v(a).v(b).stack(st);
    for (int32_t mode : {0, 1, 2, 21, 7}) {
      rc = gt3rcs(m, &e, &mode, &a, &st, &err);
      T("gt3rcs", rc, err).v(mode).v(a).stack(st);
    }
    int32_t refs[3];
    rc = gt3rrf(m, &e, &a, refs, &b, &err);
    T("gt3rrf", rc, err).v(a).v(refs[0]).v(refs[1]).v(refs[2]).v(b);
    // Only the first pair spells out its type; the other entries take it from there.
    for (auto [fam, choice] : {std::pair{1, 0}, {1, 10}, {1, 111}, {1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {1, 14}}) {
      int32_t build = 1;
      rc = gt3rts(m, &e, &fam, &choice, &build, &a, &st, &err);
      T("gt3rts", rc, err).v(fam).v(choice).v(a).stack(st);
    }
    {
      int32_t h = 0, four = 4, cnt = 0;
      // Builds a stack of four-byte entries holding just this element, as input for the routines
      // that work on a list of elements.
      gusini(&four, &h, &err);
      guspus(&h, &e, &cnt, &err);
      for (int32_t choice : {0, 1, 3, 21}) {
        rc = gt3rsp(m, &h, &choice, &a, &st, &err);
        T("gt3rsp", rc, err).v(choice).v(a).stack(st);
      }
      rc = gt3xss(m, &h, &a, &st, &err);
      T("gt3xss", rc, err).v(a).stack(st);
      int32_t tc, ts, xc, xs, ec, es, oc, os;
      rc = gt3xqe(m, &h, &tc, &ts, &xc, &xs, &ec, &es, &oc, &os, &err);
      // Four count and stack pairs come back, and each stack is released as it is printed.
      T("gt3xqe", rc, err).v(tc).stack(ts).v(xc).stack(xs).v(ec).stack(es).v(oc).stack(os);
      int32_t pos = 0;
      rc = asguss(&h, &e, &pos, &err);
      T("asguss", rc, err).v(pos);
      rc = asgusp(&h, &e, &cnt, &err);
      T("asgusp", rc, err).v(cnt);
      // The input stack is never handed to the transcript, so it has to be released here, after
      // its last reader.
      gusend(&h, &err);
    }
    rc = gt3rel(m, &e, &a, &st, &err);
    T("gt3rel", rc, err).v(a).stack(st);
    rc = gt3qdt(m, &e, &a, &b, &st, &c, &err);
    T("gt3qdt", rc, err).v(a).v(b).v(c).stack(st);
    rc = gt3qpe(m, &e, &a, &err);
    T("gt3qpe", rc, err).v(a);
    rc = gt3qpl(m, &e, &a, &err);
    T("gt3qpl", rc, err).v(a);
    rc = t3grst1(m, &e, &a, &err);
    T("t3grst1", rc, err).v(a);
    // Steps through one of the search routines that share this signature and writes each step as
    // code/error/next on a single line. It stops on a nonzero code, on the end mark, on a zero
    // next element or after 256 steps.
    auto walk = [&](const char* name, auto fn, int32_t choice) {
      int32_t cur = 0, nx = 0, en = 0;
      o << '\n' << name << ' ' << choice << ':';
      for (int guard = 0; guard < 256; ++guard) {
        int32_t r2 = fn(m, &e, &choice, &cur, &nx, &en, &err);
        o << ' ' << (r2 & 1) << '/' << err << '/' << nx;
        if (r2 || en || !nx) break;
        cur = nx;
      }
    };
    for (int32_t choice : {0, 2}) {
      walk("gt3sss", gt3sss, choice);
      walk("gt3ss1", gt3ss1, choice);
      walk("gt3ss2", gt3ss2, choice);
      walk("gt3ss3", gt3ss3, choice);
      walk("gt3ss4", gt3ss4, choice);
    }
    // Extraction.
    rc = t3gxegs(m, &e, &st, &a, &err);
    T("t3gxegs", rc, err).v(a).stack(st);
    for (int32_t firstOnly : {0, 1}) {
      for (int32_t keep : {0, 1}) {
        rc = gt3weg(m, &e, &firstOnly, &keep, &st, &a, &err);
        T("gt3weg", rc, err).v(firstOnly).v(keep).v(a);
        // Only the runs with keep 0 pass st on to be printed and released; with keep 1 it is
        // written as a plain number and left alone.
        if (keep == 0) T.stack(st);
        else T.v(st);
      }
    }
    rc = t3gxseg(m, &e, &a, &err);
    T("t3gxseg", rc, err).v(a);
    rc = gt3xtf(m, &e, &a, &st, &err);
    T("gt3xtf", rc, err).v(a).stack(st);
    rc = gt3xte(m, &e, &a, &b, &err);
    T("gt3xte", rc, err).v(a).v(b);
    int32_t ranks = 0;
    rc = gt3xtr(m, &e, &a, &st, &ranks, &err);
    T("gt3xtr", rc, err).v(a).stack(st).stack(ranks);
    rc = gt3xx3(m, &e, &a, &st, &err);
    T("gt3xx3", rc, err).v(a).stack(st);
    // Annotations and texts.
    int32_t annotations[11];
    rc = gt3rgd(m, &e, &a, &st, &b, &err);
    T("gt3rgd", rc, err).v(a).v(b).stack(st);
    rc = gt3rg2(m, &e, annotations, &a, &err);
    // The last annotation sits at index a - 1, so a count of 3 prints annotations[2]; the test
    // keeps an empty result from indexing below the array.
    T("gt3rg2", rc, err).v(a).v(annotations[0]).v(a > 0 ? annotations[a - 1] : 0);
    int32_t pointed[2], anchors[2], further[4];
    rc = t3grptz(m, &e, &a, pointed, anchors, &b, further, &c, &err);
    T("t3grptz", rc, err).v(a).v(pointed[0]).v(anchors[0]).v(b).v(further[0]).v(c);
    int32_t lengths = 0, lines = 0;
    rc = t3grtxt(m, &e, &a, &lengths, &lines, &err);
    T("t3grtxt", rc, err).v(a);
    // The lines are read as text here because the chain below shows only the first integer of an
    // entry and then releases the stack.
    if (lines) {
      int32_t n = 0, l = 0;
      gusinf(&lines, &l, &n, &err);
      std::vector<char> line(size_t(l > 0 ? l : 1), ' ');
      for (int32_t i = 1; i <= n; ++i) {
        gusrea(&lines, &i, line.data(), &err);
        T.t(line.data(), line.size());
      }
    }
    T.stack(lengths).stack(lines);
    // Geometry.
    int32_t faces = 0;
    // The two calls from here on take the element without the model slot and have no error output,
    // so zeros fill those columns.
    facsurf2(&e, &faces, &a);
    T("facsurf2", 0, 0).v(a).stack(faces);
    rc = solsurf(&e, &a, &b);
    T("solsurf", rc, 0).v(a).v(b);
    rc = girpth(m, &e, &a, &b, data, &err);
    T("girpth", rc, err).v(a).v(b).r(data[2]);
  }
  return o.str();
}
