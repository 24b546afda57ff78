#pragma once
// Builder of legacy models for tests and sample files: elements, TTRS with their headers, tolerancing items
// with their satellites, links, annotations and failure injection.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "LegacyModel/LgvStore.h"

class LgvFixture {
 public:
  // Values of one record, set in a chain.
  class RecordRef {
   public:
    RecordRef(Lgv::Record& r, int32_t satellite) : r_(r), satellite_(satellite) {}
    RecordRef& ints(std::vector<int32_t> v) { r_.ints = std::move(v); return *this; }
    RecordRef& singles(std::vector<float> v) { r_.singles = std::move(v); return *this; }
    RecordRef& reals(std::vector<double> v) { r_.reals = std::move(v); return *this; }
    RecordRef& words(std::vector<std::string> v);
    int32_t sat() const { return satellite_; }
    operator int32_t() const { return satellite_; }

   private:
    Lgv::Record& r_;
    int32_t satellite_;
  };

  explicit LgvFixture(std::string path = "fixture.model");
  int32_t slot() const { return slot_; }
  Lgv::Model& model();

  int32_t element(int32_t type, int32_t subtype, int32_t detail = 0);
  int32_t solid();
  // Tolerancing set of a solid (kind-1 link; subtype 2: without solid).
  int32_t tolSet(int32_t solid, int32_t subtype = 1);
  int32_t face();
  // A face with a display mesh (vertices x y z, three indices per triangle).
  int32_t face(std::vector<float> vertices, std::vector<int32_t> triangles);
  // Surface element (type 36 subtype 1) covering the faces of a solid (0: its own): its supports, the solid as
  // its surface and the faces the supports cut on it.
  int32_t surface(const std::vector<int32_t>& faces, int32_t solid = 0);
  int32_t view();
  // Reference elements with their geometry: a point (type 1 subtype 1), a line (type 2 subtype 1) and a plane
  // (type 2 subtype 3) spanned by two directions.
  using Triple = std::array<double, 3>;
  int32_t refPoint(Triple point);
  int32_t refLine(Triple origin, Triple direction);
  int32_t refPlane(Triple origin, Triple first, Triple second);
  // TTRS member of `set` (0: none) with kind-0 links to its components.
  int32_t ttrs(int32_t set, int32_t subtype, std::vector<int32_t> components, int32_t type = 130);
  void cls(int32_t ttrs, int32_t magnitude, bool imposed = false);
  void composition(int32_t ttrs, int32_t code);
  void headerNumber(int32_t ttrs, float number);
  void mark(int32_t ttrs, int32_t value);
  RecordRef record(int32_t element, int32_t number);
  // Item record on a TTRS and its satellite ("TOLERANC.SAT"); RecordRef::sat() gives the satellite.
  RecordRef item(int32_t ttrs, int32_t number);
  int32_t satellite(int32_t owner, int32_t number, const std::string& name = "TOLERANC.SAT");
  int32_t link(int32_t from, int32_t kind, int32_t target, int32_t flag = 0);
  void target(int32_t ttrs, int32_t record, int32_t element) { link(ttrs, 1000 * record, element); }
  // Annotation drawing item `record` of `ttrs`: links of kind r (annotation to TTRS) and -r (TTRS to annotation);
  // its plane in the user database ("REQUPLF"/"RTBPLF", values 1-9: origin 1, 4, 7; X 2, 5, 8; Y 3, 6, 9),
  // by default the XY plane at the origin.
  int32_t annotation(int32_t ttrs, int32_t record,
                     const std::array<double, 9>& plane = {0, 1, 0, 0, 0, 1, 0, 0, 0});
  // One user-database value.
  void userValue(int32_t element, const std::string& table, const std::string& attribute, int32_t index,
                 double value);
  // Named user record `number` of an element (its name in words) and the elements linked to the element with
  // link kind `number`.
  void userRecord(int32_t element, int32_t number, const std::string& name, const std::vector<int32_t>& linked = {});
  // A named window of the model.
  void window(const std::string& name, int32_t type, std::array<double, 3> eye, std::array<double, 3> sight,
              std::array<double, 3> up, double distance, double angle, double zoom);
  void textRecord(int32_t element, const std::vector<std::string>& lines);
  // Drafting note of `element` (kind-201 link), each text a list of lines; answers the note element.
  int32_t note(int32_t element, const std::vector<std::vector<std::string>>& texts);
  // Element linked to a tolerance satellite as a basic dimension (kind 109).
  void basicDim(int32_t satellite, int32_t element) { link(satellite, 109, element); }
  // Default tolerance of an element: linked directly (kind 89) or among its default tolerances (kind 88).
  void defaultTolerance(int32_t element, int32_t tolerance, bool direct) { link(element, direct ? 89 : 88, tolerance); }
  // Project layer: the model's project flag, and the tables of the session's current project (none: no
  // current project).
  void project(bool on) { model().project = on ? 1 : 0; }
  void currentProject(std::vector<int32_t> tables) { Lgv::Session::Get().projectTables = std::move(tables); }
  // Legacy plant objects: an AEC container, a connectable in it (an element or not), a connector of a
  // connectable at a location, and two connectables connected to each other.
  int32_t plantContainer();
  int32_t connectable(int32_t container, bool element = true);
  int32_t connector(int32_t connectable, Triple position, Triple first, Triple second);
  void connect(int32_t connectable, int32_t other);
  void geometryType(int32_t face, int32_t code) { model().Find(face)->geometryType = code; }
  void fail(const std::string& routine, int32_t element, int32_t code);
  void parameter(const std::string& name, const std::string& value);
  // Writes the TTRS headers not given explicitly; answers the model slot.
  int32_t build();
  int save(const std::string& path);

 private:
  struct TtrsInfo {
    int32_t number;
    int32_t cls = 1;
    int32_t composition = 0;
    float headerNumber = 0.0f;
    bool hasNumber = false;
  };
  TtrsInfo* info(int32_t ttrs);
  int32_t slot_;
  std::vector<TtrsInfo> ttrs_;
};
