/*
 * Builds legacy models in memory for tests. The constructor opens a model in the session, and the
 * helpers write elements, links and records straight into it, passing element numbers rather than
 * pointers between them. TTRS elements are also noted in ttrs_, together with the class,
 * composition and header number set for them. build() turns those notes and the records present at
 * that time into header record 100 and makes the model current, so it belongs after the items and
 * header settings. save() runs build() first.
 */
#include "LgvFixture.h"

#include <algorithm>

using Lgv::Session;

// Words are exactly eight characters: "AB" gains six blanks, and a ninth character would be cut
// off.
LgvFixture::RecordRef& LgvFixture::RecordRef::words(std::vector<std::string> v)
{
  for (std::string& w : v) w.resize(8, ' ');
  r_.words = std::move(v);
  return *this;
}

LgvFixture::LgvFixture(std::string path) : slot_(Session::Get().NewModel())
{
  model().path = std::move(path);
  // tolSet() uses the front workspace, so one must exist from the start.
  model().workspaces.push_back({1, 1, {}});
}

// Looked up by slot on each call instead of keeping a pointer. The model must still be open in the
// session.
Lgv::Model& LgvFixture::model()
{
  return *Session::Get().FindModel(slot_);
}

int32_t LgvFixture::element(int32_t type, int32_t subtype, int32_t detail)
{
  return model().AddElement(type, subtype, detail)->number;
}

int32_t LgvFixture::solid()
{
  Lgv::Element* e = model().AddElement(1001, 1);
  e->workspace = 1;
  return e->number;
}

int32_t LgvFixture::tolSet(int32_t solid, int32_t subtype)
{
  Lgv::Element* e = model().AddElement(1003, subtype);
  e->appWord = subtype == 1 ? "TOLP" : "TOLA";
  int32_t n = e->number;
  // A solid of 0 leaves the set without its link, but it is still entered in the workspace.
  if (solid) link(n, 1, solid);
  model().workspaces.front().sets.push_back(n);
  return n;
}

namespace {

int32_t Reference(LgvFixture& f, int32_t type, int32_t subtype, Lgv::ReferenceGeometry g)
{
  int32_t e = f.element(type, subtype);
  f.model().Find(e)->reference = g;
  return e;
}

}  // namespace

int32_t LgvFixture::refPoint(Triple point)
{
  return Reference(*this, 1, 1, {Lgv::ReferenceGeometry::Point, point, {}, {}});
}

int32_t LgvFixture::refLine(Triple origin, Triple direction)
{
  return Reference(*this, 2, 1, {Lgv::ReferenceGeometry::Line, origin, direction, {}});
}

int32_t LgvFixture::refPlane(Triple origin, Triple first, Triple second)
{
  // Lines and planes share type 2; the subtype, 1 or 3, tells them apart.
  return Reference(*this, 2, 3, {Lgv::ReferenceGeometry::Plane, origin, first, second});
}

int32_t LgvFixture::face()
{
  return element(24, 1);
}

int32_t LgvFixture::face(std::vector<float> vertices, std::vector<int32_t> triangles)
{
  int32_t n = face();
  model().Find(n)->meshVertices = std::move(vertices);
  model().Find(n)->meshTriangles = std::move(triangles);
  return n;
}

int32_t LgvFixture::surface(const std::vector<int32_t>& faces, int32_t solid)
{
  Lgv::Element* e = model().AddElement(36, 1);
  int32_t n = e->number;
  // Without a solid the surface lies on itself. For face 5 and new surface 6, on is 6 and the cut
  // for {5, 6} is face 5 itself.
  int32_t on = solid ? solid : n;
  e->supports = faces;
  e->surfaces = {on};
  for (int32_t f : faces) model().cuts[{f, on}] = {f};
  return n;
}

int32_t LgvFixture::view()
{
  return element(4, 1);
}

int32_t LgvFixture::ttrs(int32_t set, int32_t subtype, std::vector<int32_t> components, int32_t type)
{
  Lgv::Element* e = model().AddElement(type, subtype);
  // Subtypes 3 and 100 share the word TTRS. A subtype not in the table leaves the application word
  // as AddElement set it.
  static const std::pair<int32_t, const char*> words[] = {{1, "SING"},  {3, "TTRS"},  {4, "PATT"},  {20, "PROF"},
                                                           {21, "TTR1"}, {22, "TTR2"}, {23, "TTR3"}, {100, "TTRS"}};
  for (const auto& [s, w] : words)
    if (s == subtype) e->appWord = w;
  int32_t n = e->number;
  // Set 0 makes a loose TTRS. Otherwise the order of calls is the order of the set's members.
  if (set) model().Find(set)->members.push_back(n);
  for (int32_t c : components) link(n, 0, c);
  ttrs_.push_back({n});
  return n;
}

// Finds the notes for a TTRS, adding an entry for a number that did not come from ttrs(), so
// build() writes a header for that one too.
LgvFixture::TtrsInfo* LgvFixture::info(int32_t ttrs)
{
  for (TtrsInfo& t : ttrs_)
    if (t.number == ttrs) return &t;
  ttrs_.push_back({ttrs});
  return &ttrs_.back();
}

void LgvFixture::cls(int32_t ttrs, int32_t magnitude, bool imposed)
{
  // An imposed class is marked by its sign alone: magnitude 4 is kept as -4.
  info(ttrs)->cls = imposed ? -magnitude : magnitude;
}

void LgvFixture::composition(int32_t ttrs, int32_t code)
{
  info(ttrs)->composition = code;
}

void LgvFixture::headerNumber(int32_t ttrs, float number)
{
  info(ttrs)->headerNumber = number;
  // The flag tells a header number of 0 from one that was never set.
  info(ttrs)->hasNumber = true;
}

void LgvFixture::mark(int32_t ttrs, int32_t value)
{
  record(ttrs, 99).ints({value});
}

LgvFixture::RecordRef LgvFixture::record(int32_t element, int32_t number)
{
  return RecordRef(model().Find(element)->records[number], 0);
}

int32_t LgvFixture::satellite(int32_t owner, int32_t number, const std::string& name)
{
  Lgv::Element* s = model().AddElement(151, 1);
  s->entry = Lgv::SatelliteEntry{name, number, 0, owner};
  int32_t n = s->number;
  // The owner lists the satellite and the satellite's entry names the owner. Both sides are needed
  // to go either way.
  model().Find(owner)->satellites.push_back(n);
  return n;
}

// Creates the record on the TTRS and a satellite with the same number. The record is what build()
// counts.
LgvFixture::RecordRef LgvFixture::item(int32_t ttrs, int32_t number)
{
  int32_t sat = satellite(ttrs, number);
  return RecordRef(model().Find(ttrs)->records[number], sat);
}

int32_t LgvFixture::link(int32_t from, int32_t kind, int32_t target, int32_t flag)
{
  return model().AddLink(from, kind, target, flag);
}

int32_t LgvFixture::plantContainer()
{
  return element(Lgv::PlantType, Lgv::PlantContainer);
}

int32_t LgvFixture::connectable(int32_t container, bool isElement)
{
  int32_t c = element(Lgv::PlantType, isElement ? Lgv::PlantElement : Lgv::PlantConnectable);
  link(container, Lgv::PlantMemberLink, c);
  return c;
}

int32_t LgvFixture::connector(int32_t connectable, Triple position, Triple first, Triple second)
{
  int32_t c = element(Lgv::PlantType, Lgv::PlantConnector);
  std::vector<double> location;
  // Nine reals in a fixed order: position, first direction, second direction.
  for (const Triple* t : {&position, &first, &second}) location.insert(location.end(), t->begin(), t->end());
  record(c, Lgv::PlantLocationRecord).reals(location);
  link(connectable, Lgv::PlantConnectorLink, c);
  return c;
}

void LgvFixture::connect(int32_t connectable, int32_t other)
{
  link(connectable, Lgv::PlantConnectedLink, other);
  link(other, Lgv::PlantConnectedLink, connectable);
}

int32_t LgvFixture::annotation(int32_t ttrs, int32_t record, const std::array<double, 9>& plane)
{
  int32_t a = element(37, 1);
  // The pair of links carries the record number with opposite signs: 1201 from annotation to TTRS,
  // -1201 on the way back.
  link(a, record, ttrs);
  link(ttrs, -record, a);
  for (int32_t j = 1; j <= 9; ++j) userValue(a, "REQUPLF", "RTBPLF", j, plane[size_t(j - 1)]);
  return a;
}

void LgvFixture::userValue(int32_t element, const std::string& table, const std::string& attribute, int32_t index,
                           double value)
{
  model().userValues[Lgv::UserKey{element, table, attribute, index}] = value;
}

void LgvFixture::userRecord(int32_t element, int32_t number, const std::string& name,
                            const std::vector<int32_t>& linked)
{
  std::vector<std::string> words;
  // A name of ten characters becomes words of eight and two; words() pads the second.
  for (size_t i = 0; i < name.size(); i += 8) words.push_back(name.substr(i, 8));
  record(element, number).words(words);
  for (int32_t e : linked) link(element, number, e);
}

void LgvFixture::window(const std::string& name, int32_t type, std::array<double, 3> eye, std::array<double, 3> sight,
                        std::array<double, 3> up, double distance, double angle, double zoom)
{
  model().windows.push_back(Lgv::Window{name, type, eye, sight, up, distance, angle, zoom});
}

void LgvFixture::textRecord(int32_t element, const std::vector<std::string>& lines)
{
  Lgv::Record& r = model().Find(element)->records[150];
  r = {};
  std::string all;
  for (const std::string& l : lines) {
    r.ints.push_back(int32_t(l.size()));
    all += l;
  }
  // Lines are joined without separators, so only the lengths in ints tell where each ends. "ABC"
  // and "DEFGHIJ" give lengths 3 and 7, and their ten characters are padded to 16, making two
  // words.
  all.resize((all.size() + 7) / 8 * 8, ' ');
  for (size_t i = 0; i < all.size(); i += 8) r.words.push_back(all.substr(i, 8));
}

int32_t LgvFixture::note(int32_t element, const std::vector<std::vector<std::string>>& texts)
{
  // The parameter hides the method of the same name, hence this->.
  int32_t n = this->element(37, 2);
  model().Find(n)->noteTexts = texts;
  link(element, 201, n);
  return n;
}

void LgvFixture::fail(const std::string& routine, int32_t element, int32_t code)
{
  Session::Get().InjectFailure(routine, element, code);
}

void LgvFixture::parameter(const std::string& name, const std::string& value)
{
  model().parameters[name] = value;
}

int32_t LgvFixture::build()
{
  for (const TtrsInfo& t : ttrs_) {
    Lgv::Element* e = model().Find(t.number);
    // A header already present is kept, whether set by hand or by an earlier build(). Items added
    // after the first build() are therefore not counted by a second one.
    if (!e || e->records.count(100)) continue;
    int32_t form = 0, dims = 0, fam4 = 0, texts = 0, rough = 0, total = 0;
    for (const auto& [r, rec] : e->records) {
      if (r < 801 || r > 1999) continue;
      ++total;
      // Only every tenth number from a family's start counts for that family: 1201 and 1211 are
      // forms, while 1205 adds to the total alone.
      if (r >= 801 && r < 1001 && (r - 801) % 10 == 0) ++rough;
      if (r >= 1201 && r < 1401 && (r - 1201) % 10 == 0) ++form;
      if (r >= 1401 && r < 1601 && (r - 1401) % 10 == 0) ++dims;
      if (r >= 1601 && r < 1801 && (r - 1601) % 10 == 0) ++fam4;
      if (r >= 1801 && r < 2000 && (r - 1801) % 10 == 0) ++texts;
    }
    // Puts two 16-bit values into one word. Composition 2 with class -3 gives 0xFFFD0002; the
    // uint16_t cast keeps the sign bits of a negative low value out of the high half.
    auto pack = [](int32_t lo, int32_t hi) { return int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16)); };
    Lgv::Record& h = e->records[100];
    h.ints = {pack(t.composition, t.cls), pack(form, total), pack(fam4, dims), pack(rough, texts)};
    if (t.hasNumber) h.singles = {t.headerNumber};
    if (rough) e->records[110] = {};
  }
  Session::Get().MakeCurrent(slot_);
  return slot_;
}

int LgvFixture::save(const std::string& path)
{
  build();
  return Lgv::SaveModelFile(model(), path);
}
