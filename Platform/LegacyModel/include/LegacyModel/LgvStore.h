#pragma once
// In-memory store of legacy models: elements, numbered records, links, satellites, sets, workspaces and
// the geometry and topology relations kept as data. The procedural routines (LgvProcedural.h) read it;
// the fixture builder and the model file loader fill it.
#pragma GCC visibility push(default)
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "LegacyModel/LgvProcedural.h"

class QorImplementationOrvex;
class QorGeoFactory;

namespace Lgv {

// One numbered record of an element.
struct Record {
  std::vector<int32_t> ints;
  std::vector<float> singles;
  std::vector<double> reals;
  std::vector<std::string> words;  // 8 characters each, blank-padded
};

struct Link {
  int32_t number = 0;
  int32_t from = 0;
  int32_t kind = 0;
  int32_t target = 0;
  int32_t flag = 0;
};

// Entry of a satellite element: the item it stands for.
struct SatelliteEntry {
  std::string name;
  int32_t record = 0;
  int32_t second = 0;
  int32_t owner = 0;
};

// A text of a drafting annotation's drawing: its position, height and characters.
struct DrawnText {
  float x = 0.0f, y = 0.0f, size = 0.0f;
  std::string text;
};

struct PathEntry {
  int32_t type = 0;
  int32_t element = 0;
};

// Point, line or plane of a reference element: a point of type 1, a line or a plane of type 2. A line has
// its direction in `first`, a plane its two directions in `first` and `second`.
struct ReferenceGeometry {
  enum Kind : int32_t { Point = 1, Line = 2, Plane = 3 };
  int32_t kind = Point;
  std::array<double, 3> origin{}, first{}, second{};
};

// An error message when the geometry cannot stand for a reference element of `type` (a null direction,
// parallel plane directions, the wrong element type), else empty.
std::string CheckReference(const ReferenceGeometry& geometry, int32_t type);

struct Element {
  int32_t number = 0;
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t detail = 0;
  std::string name;     // basic property 0, at most 72 characters
  std::string appWord;  // application type word ("SING", "TOLP"...), empty for none
  std::map<int32_t, Record> records;
  std::vector<int32_t> links;       // link numbers, creation order
  std::vector<int32_t> satellites;  // satellite elements, creation order
  std::optional<SatelliteEntry> entry;
  std::vector<int32_t> members;  // set members, member order
  // Geometry and topology relations.
  std::vector<int32_t> supports;  // girkrs
  std::vector<int32_t> surfaces;  // solepa
  std::vector<int32_t> faces;     // gsfisk (type 13)
  std::vector<int32_t> list;      // girdti (type 244)
  std::vector<PathEntry> path;    // type 36
  std::optional<std::array<double, 3>> point;
  std::optional<ReferenceGeometry> reference;  // reference elements (types 1 and 2)
  int32_t boundedFace = 0;  // gsfaed: face bounded by an edge-like element
  int32_t solid = 0;        // girsbw
  int32_t workspace = 0;    // gisfws (solids)
  int32_t geometryType = 0;  // geometry type code of a face (recfon)
  // Triangle mesh of a face for display: vertex coordinates (x, y, z per vertex) and vertex indices (three per
  // triangle, each below the vertex count).
  std::vector<float> meshVertices;
  std::vector<int32_t> meshTriangles;
  // Drafting note: its texts, each a list of lines (tcgltn, tcglts, tcgltl).
  std::vector<std::vector<std::string>> noteTexts;
  // Drawing of a drafting annotation, in the annotation's plane: polylines ((x, y) pairs), texts, and the box
  // of its text block (x min, x max, y min, y max) when the model gives one.
  std::vector<std::vector<float>> drawnLines;
  std::vector<DrawnText> drawnTexts;
  std::optional<std::array<float, 4>> textBox;
};

// A named window (legacy view) of a model.
struct Window {
  std::string name;  // at most 72 characters
  int32_t type = 1;  // projection type: 1 zoom, 2 angle, 4 not a camera
  std::array<double, 3> eye{}, sight{}, up{};
  double distance = 0.0, angle = 0.0, zoom = 1.0;
};

// Key of a user-database value: element, table word, attribute word (blank-trimmed), index.
using UserKey = std::tuple<int32_t, std::string, std::string, int32_t>;

struct Workspace {
  int32_t id = 0;
  int32_t type = 1;
  std::vector<int32_t> sets;
};

// Element types a model may hold.
bool IsKnownType(int32_t type);

// Legacy plant objects (element type 1100): an AEC container listing its connectables through links of
// kind PlantMemberLink; a connectable (an element, or a connectable that is no element) listing its
// connectors (PlantConnectorLink) and the connectables connected to it (PlantConnectedLink); a connector
// whose record PlantLocationRecord holds its location: position, first and second direction (nine reals,
// model millimetres).
enum PlantSubtype : int32_t { PlantContainer = 1, PlantElement = 2, PlantConnectable = 3, PlantConnector = 4 };
constexpr int32_t PlantType = 1100;
constexpr int32_t PlantMemberLink = 1, PlantConnectorLink = 2, PlantConnectedLink = 3;
constexpr int32_t PlantLocationRecord = 1;

class Model {
 public:
  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();  // releases the bound objects
  int32_t slot = 0;
  int32_t number = 0;  // 1, 2, ... in creation order
  std::string path;
  std::map<int32_t, Element> elements;
  std::map<int32_t, Link> links;  // global to the model, numbered from 1
  std::vector<Workspace> workspaces;
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> cuts;  // (support, surface) -> faces (soitbr)
  std::map<std::string, std::string> parameters;                    // model parameters (gyrcpn)
  int32_t project = 1;                                              // project flag (jprjmdl)
  std::vector<Window> windows;                                      // creation order
  std::map<UserKey, double> userValues;                             // user database (gmbrat)
  std::unique_ptr<QorIAModel> object;
  std::map<int32_t, std::unique_ptr<QorIAEntity>> entities;  // one per element, made on first use
  std::map<int32_t, QorImplementationOrvex*> bound;           // one reference held per bound object
  QorGeoFactory* geometry = nullptr;  // points, lines and planes of the bound reference elements, made on first use
  // Raw-record walk (igraplus): the (element, record) last given, none before the first.
  std::optional<std::pair<int32_t, int32_t>> rawAt;

  Element* Find(int32_t number);
  const Element* Find(int32_t number) const;
  // New element; the number is the next free one when 0. Answers null when the number is taken.
  Element* AddElement(int32_t type, int32_t subtype, int32_t detail = 0, int32_t number = 0);
  // New link from `from`; answers its number (0 when `from` does not exist).
  int32_t AddLink(int32_t from, int32_t kind, int32_t target, int32_t flag = 0, int32_t number = 0);
  Workspace* FindWorkspace(int32_t id);
};

// Error context block filled by the routines: an 8-character routine name then the parameters.
struct ErrorContext {
  char name[16];
  int32_t intCount;
  int32_t ints[8];
  int32_t realCount;
  double reals[8];
  int32_t textCount;
  char text[80];
};

// The session: models, the current model, stacks, buffers, the error service and failure injection.
class Session {
 public:
  static Session& Get();

  // New empty model with its master (element 1, type 1000); made current. Answers its slot.
  int32_t NewModel();
  // Takes a model filled elsewhere (the master included): gives it a slot and a number, makes it current.
  int32_t Adopt(std::unique_ptr<Model> model);
  void CloseModel(int32_t slot);
  void CloseAll();
  Model* FindModel(int32_t slot);
  Model* FindModelByNumber(int32_t number);
  Model* Current();
  void MakeCurrent(int32_t slot);
  // The model a routine uses: the live slot itself, else the current model, else null (error 1).
  Model* Resolve(int32_t slot);

  // Failure injection: the next call of `routine` on `element` (0: any element) fails with `code`.
  void InjectFailure(const std::string& routine, int32_t element, int32_t code);
  // The injected code for this call (consumed), or 0.
  int32_t Injected(const char* routine, int32_t element);
  void ClearInjections();

  int32_t LiveStacks() const;
  int32_t LiveBuffers() const;

  // Stacks ("PILE"): handles from 1, 0 = none.
  struct Stack {
    int32_t length = 4;
    std::vector<uint8_t> data;
    int32_t Count() const { return length > 0 ? int32_t(data.size() / size_t(length)) : 0; }
  };
  int32_t NewStack(int32_t length);
  Stack* FindStack(int32_t handle);
  bool FreeStack(int32_t handle);

  void* NewBuffer(int64_t bytes);
  bool FreeBuffer(void* buffer);

  // The current project entity and the tables it can read; absent: no current project.
  std::optional<std::vector<int32_t>> projectTables;

  std::vector<std::string> declared;  // applications declared (gmuppl) since the last model was made
  std::vector<std::string> contexts;  // open error contexts (giuope/giuclo)
  int32_t pendingError = 0;
  int32_t printState = 0;
  int32_t draftingMode = 0;  // ResetDraftingPRJ

 private:
  Session() = default;
  std::map<int32_t, std::unique_ptr<Model>> models_;
  int32_t current_ = 0;
  int32_t nextSlot_ = 0x4C470001;
  int32_t nextNumber_ = 1;
  std::map<int32_t, Stack> stacks_;
  int32_t nextStack_ = 1;
  std::map<void*, std::unique_ptr<uint8_t[]>> buffers_;
  struct Injection {
    std::string routine;
    int32_t element;
    int32_t code;
  };
  std::vector<Injection> injections_;
};

// Model documents ("*.model" files). Load answers the new model's slot (made current), or 0 with `error`
// naming the line and the reason; a refused file leaves no model behind.
int32_t LoadModelText(const std::string& text, std::string& error);
int32_t LoadModelFile(const std::string& path, std::string& error);
std::string SaveModelText(const Model& model);
// 0, or the errno of the failure.
int SaveModelFile(const Model& model, const std::string& path);

// Children of the model master in the model tree: its solids (type 1001) and tolerancing sets (type 1003),
// in element-number order.
std::vector<int32_t> MasterChildren(const Model& model);

}  // namespace Lgv

extern "C" Lgv::ErrorContext gmacer;
#pragma GCC visibility pop
