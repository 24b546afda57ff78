// The stand-in's automation objects: each member answered from the database, each call logged.
#include "PdmStandIn/QorPdmStandIn.h"
#include "QorPdmStandInDb.h"

#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchObject.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// Serves an in-memory PDM database to automation clients through small objects whose members are
// picked by number and kind. A call enters Obj::OnInvoke, which builds the log text, runs the
// class's Serve, has the store written if the edit count moved, and logs the answer. Clients start
// from QorPdmStandInCreate and walk from there: Application to Engine to Session, then Cad, whose
// members save documents and move them between states. Objects mostly keep ids or names and look
// the rest up in the shared database at each call, so code that changes stored data must also call
// a Touch method.
const CLSID CLSID_QorPdmStandInApplication = QOR_GUID(0x6B1E0001, 0x51A2, 0x4C7E, 0x9D, 0x10, 0x3A, 0x55, 0x00, 0x00, 0x00, 0x01);
const CLSID CLSID_QorPdmStandInCad = QOR_GUID(0x6B1E0001, 0x51A2, 0x4C7E, 0x9D, 0x10, 0x3A, 0x55, 0x00, 0x00, 0x00, 0x02);
const CLSID CLSID_QorPdmStandInGuiServices = QOR_GUID(0x6B1E0001, 0x51A2, 0x4C7E, 0x9D, 0x10, 0x3A, 0x55, 0x00, 0x00, 0x00, 0x03);
const CLSID CLSID_QorPdmStandInConfig = QOR_GUID(0x6B1E0001, 0x51A2, 0x4C7E, 0x9D, 0x10, 0x3A, 0x55, 0x00, 0x00, 0x00, 0x04);
const CLSID CLSID_QorPdmStandInRecordList = QOR_GUID(0x6B1E0001, 0x51A2, 0x4C7E, 0x9D, 0x10, 0x3A, 0x55, 0x00, 0x00, 0x00, 0x05);

namespace {

// Raised by the Obj constructor and lowered by its destructor, so it covers each class derived
// from Obj; Application's member 1000 reads it to show objects that were not released.
std::atomic<int> gLive{0};
// Summed by OnInvoke over its calls, including the store write and the log line, and also when a
// call ends in a fault.
std::atomic<long long> gServeNs{0};
// What a document member did, appended to its log line: " [<file name>: state <n>]".
thread_local std::string tNote;

// Keeps the last part of the path only: find_last_of gives npos when there is no separator, and
// npos + 1 wraps to 0, which takes the whole name. "/work/a.prt" with state 2 becomes " [a.prt:
// state 2]". OnInvoke appends it to the log line once the call has succeeded.
void NoteState(const std::string& file, int state)
{
  tNote = " [" + file.substr(file.find_last_of("/\\") + 1) + ": state " + std::to_string(state) + "]";
}
// One sequence for all kinds of objects, so the number alone tells two objects in the log apart: a
// Session#2 may be followed by a Registry#3.
std::atomic<int> gNextNumber{1};

// Serve methods compare the kind with == and not as a set of flags; a kind that is none of these
// three is logged as "?".
constexpr WORD M = DISPATCH_METHOD, G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT;

// A text as the log shows it: quoted, and a long one cut, its length in characters after it.
constexpr uint32_t kLoggedCharacters = 1024;
std::string Quote(BSTR text)
{
  // SysStringLen gives 0 for a null BSTR, and the tests on `shown` below then keep `text` from
  // being read. A text of 1500 units is shown as its first 1024, or 1023 when unit 1024 is the
  // first half of a surrogate pair, followed by "... (1500 characters)".
  uint32_t length = SysStringLen(text), shown = std::min(length, kLoggedCharacters);
  // Not between the halves of a surrogate pair.
  if (shown < length && shown > 0 && text[shown - 1] >= 0xD800 && text[shown - 1] <= 0xDBFF) --shown;
  std::string quoted = "\"" + QorUnicodeString(std::u16string_view(text, shown)).ToUtf8() + "\"";
  if (shown < length) quoted += "... (" + std::to_string(length) + " characters)";
  return quoted;
}
// The texts of an array the log shows; the others are counted.
constexpr uint32_t kLoggedItems = 16;

// Base of the served objects: gives each a name for the log, tracks the bytes it holds for
// callers, and wraps each call in logging, timing and the store write. A derived class implements
// Serve, reports growth through SetHeld, and need not log or persist anything itself.
class Obj : public QorDispatchObject, public QorHeldBytes {
public:
  explicit Obj(const char* kind) : _kind(kind), _number(gNextNumber++) { ++gLive; }
  ~Obj() override { --gLive; }
  // The bytes of its callers' data the object keeps, counted as they grow.
  size_t HeldBytes() const override { return _held; }
  // What keeps the object for a caller (a registry) is charged what it holds, as it grows, until Unkept.
  void KeptBy(QorCallerCharge* charge)
  {
    // The charge is set at once to what the object already holds, so data put before the
    // registration counts too; SetHeld passes on later growth.
    _keepers.insert(charge);
    charge->Set(_held);
  }
  // Only forgets the pointer and leaves the charge's amount alone. It must run before the charge
  // is destroyed, because SetHeld writes through each pointer still in the set.
  void Unkept(QorCallerCharge* charge) { _keepers.erase(charge); }
  std::string Name() const { return _kind + "#" + std::to_string(_number); }
  // The object id of a PDM object (none for other objects).
  virtual bool PdmId(int32_t&) const { return false; }
  // The object keeps `session` alive (is it, or holds it): a registry of that session must not hold it back.
  virtual bool Keeps(const Obj* session) const { return this == session; }
  // Expires with the object (a registry's weak hold).
  std::weak_ptr<char> Alive() const { return _alive; }

protected:
  void SetHeld(size_t bytes)
  {
    // Takes the new total, not an increase: callers add to or subtract from HeldBytes()
    // themselves.
    _held = bytes;
    for (QorCallerCharge* k : _keepers) k->Set(bytes);
  }
  void OnInvoke(DISPID id, WORD kind, const QorDispatchArgs& args, VARIANT* result) final
  {
    // The text is built before Serve runs, so by-reference arguments appear with the values the
    // caller passed in; their values after the call are added later from Args(args, true).
    std::string head = Name() + " " + (kind == M ? "m" : kind == G ? "g" : kind == P ? "p" : "?") +
                       std::to_string(id) + " (" + Args(args, false) + ")";
    // A call that ended in a fault leaves its note behind, since only the successful path clears
    // it at the end; without this line it could appear on the next call's log line.
    tNote.clear();
    // Compared after Serve to see whether this very call changed something. Dirty() would not
    // tell: it stays true after a failed write, and a call that only reads would then try the
    // write again and fail with it.
    unsigned long edits = QorPdmDb().edits;
    auto start = std::chrono::steady_clock::now();
    struct Timed {
      std::chrono::steady_clock::time_point start;
      ~Timed()
      {
        // Done in a destructor so that the time is counted on each way out, including a fault
        // thrown on.
        gServeNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
      }
    } timed{start};
    try {
      Serve(id, kind, args, result);
      // One transaction per call that changed the database: the call is answered once it committed. A
      // failed write answers an error and keeps the changes, written with the next call that changes
      // something.
      std::string failure;
      if (QorPdmDb().edits != edits && !QorPdmStorePersist(QorPdmDb(), failure)) {
        // Serve has already filled the result, possibly with a string or an object reference; it
        // is released here because the caller gets a fault instead of that answer. The fault is
        // thrown inside the try block, so the handler below logs it like one from Serve.
        if (result) VariantClear(result);
        throw QorDispatchFault(DISP_E_EXCEPTION, "the PDM's store could not be written: " + failure);
      }
    } catch (const QorDispatchFault& f) {
      // Ten characters and the terminator fit: DISP_E_BADINDEX, for instance, is logged as "error
      // 0x8002000B". The fault is then passed on unchanged.
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", unsigned(f.GetCode()));
      QorPdmLog(head + " -> error " + code);
      throw;
    }
    // A successful lookup of ids by Cad's member 21 may log "CAD#5 m21 (RecordList#4, &i4:0,
    // &i2:0) -> i2:0 &i4:1000 &i2:3": the values passed in stand in the brackets, those written by
    // the call after the result.
    std::string refs = Args(args, true);
    QorPdmLog(head + " -> " + (result ? Value(*result) : std::string("none")) + (refs.empty() ? "" : " " + refs) + tNote);
    tNote.clear();
  }
  virtual void Serve(DISPID id, WORD kind, const QorDispatchArgs& args, VARIANT* result) = 0;
  // Hands a new object to the caller (its creation reference is dropped once the result holds one).
  static void Give(VARIANT* result, Obj* o)
  {
    QorSetResult(result, static_cast<IDispatch*>(o));
    // A null object is a normal answer here: callers pass null for "not found", the result becomes
    // a null object, and there is no reference to drop.
    if (o) o->Release();
  }

  // The log form of one value, with its type in front where numbers could be confused. Types
  // without a case are shown by their number, so an unusual argument still leaves a trace and does
  // not stop the call.
  static std::string Value(const VARIANT& v)
  {
    switch (v.vt) {
    case VT_EMPTY: return "none";
    case VT_I2: return "i2:" + std::to_string(v.iVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    case VT_BOOL: return v.boolVal ? "TRUE" : "FALSE";
    case VT_BSTR: return Quote(v.bstrVal);
    case VT_DISPATCH: {
      if (!v.pdispVal) return "null";
      // An object can come from the client or another module; only those derived from Obj have a
      // log name, the others are shown as "foreign".
      auto* o = dynamic_cast<Obj*>(v.pdispVal);
      return o ? o->Name() : "foreign";
    }
    case VT_ARRAY | VT_BSTR: {
      uint32_t count = v.parray ? v.parray->count : 0;
      std::string s = "[";
      // With 20 texts, 16 are quoted and the entry ends in ",...] (20 texts)"; each quoted text is
      // cut on its own by Quote.
      for (uint32_t i = 0; i < count && i < kLoggedItems; ++i) s += (i ? "," : "") + Quote(v.parray->items[i]);
      return s + (count > kLoggedItems ? ",...] (" + std::to_string(count) + " texts)" : "]");
    }
    case VT_BYREF | VT_I2: return v.piVal ? "&i2:" + std::to_string(*v.piVal) : "&null";
    case VT_BYREF | VT_I4: return v.plVal ? "&i4:" + std::to_string(*v.plVal) : "&null";
    // A by-reference VARIANT is followed to the value inside and marked with "v:". Args does not
    // count it among the output references, so it is shown only with the arguments.
    case VT_BYREF | VT_VARIANT: return v.pvarVal ? "v:" + Value(*v.pvarVal) : "v:null";
    default: return "vt:" + std::to_string(v.vt);
    }
  }
  // The arguments, or (refsOnly) the by-reference values after the call.
  static std::string Args(const QorDispatchArgs& args, bool refsOnly)
  {
    std::string s;
    for (unsigned i = 0; i < args.Count(); ++i) {
      const VARIANT& v = args.Raw(i);
      bool ref = v.vt == (VT_BYREF | VT_I2) || v.vt == (VT_BYREF | VT_I4);
      // In the second pass plain arguments are skipped, which leaves an empty string when the call
      // had no by-reference integers; OnInvoke then adds no extra space.
      if (refsOnly && !ref) continue;
      if (!s.empty()) s += refsOnly ? " " : ", ";
      s += Value(v);
    }
    return s;
  }

private:
  std::string _kind;
  int _number;
  // Owned by this object alone, so the weak pointers handed out by Alive expire when the object is
  // destroyed, without adding to its reference count.
  std::shared_ptr<char> _alive = std::make_shared<char>();
  size_t _held = 0;
  std::unordered_set<QorCallerCharge*> _keepers; // kept N times (one registry or many): each keeper goes at once
};

// A held child object made on first request.
template <class T> class Held {
public:
  ~Held()
  {
    // Drops the one reference kept here; a client that still holds its own keeps the object in
    // use.
    if (_p) _p->Release();
  }
  template <class... A> T* Get(A&&... a)
  {
    // The arguments are used only by the call that makes the object and ignored afterwards. The
    // creation reference stays here, so callers get a pointer without a reference of their own and
    // pass it on with Lend.
    if (!_p) _p = new T(std::forward<A>(a)...);
    return _p;
  }
  void Set(T* p)
  {
    // The new object is referenced before the old one is released, so setting the same pointer
    // again cannot bring its count to zero in between.
    if (p) p->AddRef();
    if (_p) _p->Release();
    _p = p;
  }
  T* Peek() const { return _p; }

private:
  T* _p = nullptr;
};

// The counterpart of Give for objects that stay with their holder: no reference is dropped
// afterwards. Using Give on an object from Held would take away the reference that Held releases
// later.
void Lend(VARIANT* result, Obj* o) { QorSetResult(result, static_cast<IDispatch*>(o)); }

class Text : public Obj { // a holder of one text (member 1 or 2)
public:
  Text(const char* kind, std::string t, DISPID member) : Obj(kind), _t(std::move(t)), _member(member) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (id == _member && kind == G) return QorSetResult(r, QorUnicodeString(_t));
    NoMember(id, kind);
  }

private:
  std::string _t;
  DISPID _member;
};

// Gathers the ids of PDM objects for a copy from the vault. The id is read when the object is
// added, so a later change of that object's id has no effect on the collection.
class Collection : public Obj {
public:
  Collection() : Obj("Collection") {}
  const std::vector<int32_t>& Ids() const { return _ids; }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 8 && kind == M) {
      a.Expect(1);
      auto* o = dynamic_cast<Obj*>(a.Dispatch(0));
      int32_t pdmId = 0;
      if (o && o->PdmId(pdmId)) _ids.push_back(pdmId), SetHeld(_ids.size() * sizeof(int32_t));
      // Counts each object added, with or without a PDM id, so the answer can exceed the number of
      // ids: adding a PdmObject and then a RecordList answers 1 and 2 but keeps one id.
      return QorSetResult(r, int32_t(++_count));
    }
    NoMember(id, kind);
  }

private:
  int _count = 0;
  std::vector<int32_t> _ids;
};

// Holds only the class id and finds the class again at each call, so it shows the database's
// present content and raises a fault once the class is no longer there.
class ClassObj : public Obj {
public:
  explicit ClassObj(int16_t id) : Obj("Class"), _id(id) {}
  int16_t Id() const { return _id; }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    const QorPdmClass* c = QorPdmDb().ClassById(_id);
    if (!c) throw QorDispatchFault(DISP_E_EXCEPTION, "class removed");
    if (id == 6 && kind == M) {
      a.Expect(1);
      std::string attr = a.Text(0).ToUtf8();
      bool has = false;
      for (auto& x : c->attributes) has = has || x == attr;
      return QorSetResultBool(r, has);
    }
    a.Expect(0);
    if (id == 11 && kind == G) return QorSetResult(r, c->kind);
    if (id == 2 && kind == G) return QorSetResult(r, QorUnicodeString(c->name));
    NoMember(id, kind);
  }

private:
  int16_t _id;
};

// Answers the number that the database gave for an operation name; the name itself is not kept.
class Descriptor : public Obj {
public:
  explicit Descriptor(int16_t id) : Obj("Descriptor"), _id(id) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (id == 1 && kind == G) return QorSetResult(r, _id);
    NoMember(id, kind);
  }

private:
  int16_t _id;
};

class Metadata : public Obj {
public:
  Metadata() : Obj("Metadata") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(1);
    if (id == 11 && kind == G) return Give(r, new Descriptor(QorPdmDb().Descriptor(a.Text(0).ToUtf8())));
    if (id == 19 && kind == G) {
      // An unknown class id or name gives a null object and no fault, so a caller can probe for a
      // class. The new object gets the id alone, not the pointer to the database's entry.
      const QorPdmClass* c = QorPdmDb().ClassById(a.I2(0));
      return Give(r, c ? new ClassObj(c->id) : nullptr);
    }
    if (id == 20 && kind == G) {
      const QorPdmClass* c = QorPdmDb().ClassByName(a.Text(0).ToUtf8());
      return Give(r, c ? new ClassObj(c->id) : nullptr);
    }
    NoMember(id, kind);
  }
};

// Reads and writes configuration values by path. They live in the database and not in this object,
// so two Config objects see the same values.
class Config : public Obj {
public:
  Config() : Obj("Config") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 2 && kind == P) {
      a.Expect(1);
      _ini = a.Text(0).ToUtf8();
      SetHeld(_ini.size());
      return;
    }
    if (id == 16 && kind == G) {
      a.Expect(1);
      return QorSetResult(r, QorUnicodeString(QorPdmStandInConfigValue(a.Text(0).ToUtf8())));
    }
    if (id == 16 && kind == P) {
      a.Expect(2);
      std::string path = a.Text(0).ToUtf8();
      QorPdmDb().config[path] = a.Text(1).ToUtf8();
      // Raises the edit count that OnInvoke compares; without it the new value would stay in
      // memory and not be written by this call.
      QorPdmDb().TouchConfig(path);
      return;
    }
    NoMember(id, kind);
  }

private:
  std::string _ini;
};

// Its texts are counted as they are put: a column 32 bytes and its name, a cell 64 bytes, its column's name and text.
class RecordList : public Obj {
public:
  RecordList() : Obj("RecordList") {}
  size_t RowCount() const { return _rows.size(); }
  const std::vector<std::string>& ColumnNames() const { return _columns; }
  // Tells a cell that was put from one that is missing, which TextAt and NumberAt cannot: they
  // answer "" and 0 for both.
  bool HasCell(const std::string& column, size_t row) const { return Find(column, int32_t(row)) != nullptr; }
  int32_t NumberAt(const std::string& column, size_t row) const
  {
    const CellValue* v = Find(column, int32_t(row));
    return v ? v->number : 0;
  }
  std::string TextAt(const std::string& column, size_t row) const
  {
    const CellValue* v = Find(column, int32_t(row));
    return v ? v->text : std::string();
  }
  // A row equal to RowCount() appends a row, which is how Cad's members 6 and 7 add their results;
  // a row beyond that raises a fault.
  void SetText(const std::string& column, size_t row, const std::string& text) { PutText(column, int32_t(row), text); }
  void SetNumber(const std::string& column, size_t row, int32_t n) { Cell(column, int32_t(row)).number = n; }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // The comma form, used throughout these classes, checks the argument count first and then
    // returns the void result of the setter, ending the call in one line.
    if (id == 14 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(_rows.size()));
    if (id == 15 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(_columns.size()));
    if (id == 20 && kind == M) {
      a.Expect(3);
      std::string name = a.Text(0).ToUtf8();
      // The second and third arguments are read only so that their types are checked; a column
      // here has a name and nothing else. Adding a column that exists already changes nothing.
      a.I2(1);
      a.I4(2);
      AddColumn(name);
      return;
    }
    // A name that is not a column is answered with -1, not with a fault, unlike the index given to
    // member 55.
    if (id == 54 && kind == G) return a.Expect(1), QorSetResult(r, int32_t(Column(a.Text(0).ToUtf8())));
    if (id == 55 && kind == G) {
      a.Expect(1);
      int32_t i = a.I4(0);
      if (i < 0 || size_t(i) >= _columns.size()) throw QorDispatchFault(DISP_E_BADINDEX, "no such column");
      return QorSetResult(r, QorUnicodeString(_columns[size_t(i)]));
    }
    if (id == 17 && kind == P) {
      a.Expect(3);
      int32_t c = a.I4(0);
      if (c < 0 || size_t(c) >= _columns.size()) throw QorDispatchFault(DISP_E_BADINDEX, "no such column");
      // The value is read before Cell is called, because Cell may append a row: an argument that
      // raises a fault then leaves the list as it was.
      int16_t n = a.I2(2);
      Cell(_columns[size_t(c)], a.I4(1)).number = n;
      return;
    }
    if ((id == 18 || id == 59) && kind == G) {
      a.Expect(2);
      std::string col = a.Text(0).ToUtf8();
      int32_t row = a.I4(1);
      // Reading is lenient where writing is strict: a missing row, column or cell reads as 0 or an
      // empty text and adds nothing to the list.
      const CellValue* v = Find(col, row);
      if (id == 18) return QorSetResult(r, int32_t(v ? v->number : 0));
      return QorSetResult(r, QorUnicodeString(v ? v->text : std::string()));
    }
    if (id == 18 && kind == P) {
      a.Expect(3);
      int32_t n = a.I4(2);
      Cell(a.Text(0).ToUtf8(), a.I4(1)).number = n;
      return;
    }
    if ((id == 59 && kind == P) || (id == 94 && kind == P)) {
      // Both members put a text by column and row. Member 94 has one more text, in third place,
      // which is checked and dropped, so its value comes fourth.
      a.Expect(id == 59 ? 3 : 4);
      if (id == 94) a.Text(2);
      std::string text = a.Text(id == 59 ? 2 : 3).ToUtf8();
      PutText(a.Text(0).ToUtf8(), a.I4(1), std::move(text));
      return;
    }
    NoMember(id, kind);
  }

private:
  // One cell keeps a number and a text side by side, and putting one leaves the other as it was.
  // Cad's Save takes the text when there is one, and else a number other than 0.
  struct CellValue {
    int32_t number = 0;
    std::string text;
  };
  // A linear search giving the position in the order added, or -1; AddColumn uses it to keep the
  // names unique.
  int Column(const std::string& name) const
  {
    for (size_t i = 0; i < _columns.size(); ++i)
      if (_columns[i] == name) return int(i);
    return -1;
  }
  const CellValue* Find(const std::string& col, int32_t row) const
  {
    // The negative test comes first because a negative row turned into size_t would become a huge
    // number.
    if (row < 0 || size_t(row) >= _rows.size()) return nullptr;
    auto it = _rows[size_t(row)].find(col);
    return it == _rows[size_t(row)].end() ? nullptr : &it->second;
  }
  void AddColumn(const std::string& name)
  {
    if (Column(name) >= 0) return;
    _columns.push_back(name);
    SetHeld(HeldBytes() + name.size() + 32);
  }
  CellValue& Cell(const std::string& col, int32_t row)
  {
    // Equality is allowed so that a list grows by one row at a time: with 2 rows, row 2 makes the
    // third and row 3 raises a fault. The check precedes AddColumn, so a refused row leaves no new
    // column behind.
    if (row < 0 || size_t(row) > _rows.size()) throw QorDispatchFault(DISP_E_BADINDEX, "row beyond the end");
    // `col` may refer to an element of _columns itself, as in member 17. That is sound because the
    // name is then found and nothing is pushed; a push could move the elements and leave the
    // reference dangling.
    AddColumn(col);
    if (size_t(row) == _rows.size()) _rows.emplace_back();
    // A row holds only the cells that were put, and the cost of a cell is charged once, when it is
    // made.
    auto [it, made] = _rows[size_t(row)].try_emplace(col);
    if (made) SetHeld(HeldBytes() + col.size() + 64);
    return it->second;
  }
  void PutText(const std::string& col, int32_t row, std::string text)
  {
    CellValue& cell = Cell(col, row);
    // Only the difference is charged: replacing "abc" by "hello" adds 2 bytes. The sizes must be
    // read before the move below empties `text`.
    SetHeld(HeldBytes() - cell.text.size() + text.size());
    cell.text = std::move(text);
  }
  std::vector<std::string> _columns;
  std::vector<std::map<std::string, CellValue>> _rows;
};

// The object each registry offers from the start under its built-in name. Its one member checks
// the argument types and answers TRUE.
class Utility : public Obj {
public:
  Utility() : Obj("Utility") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 13 && kind == M) {
      a.Expect(3);
      a.Dispatch(0);
      a.Dispatch(1);
      a.Bool(2);
      return QorSetResultBool(r, true);
    }
    NoMember(id, kind);
  }
};

// The services of a session. An object that keeps the session alive (the session itself, its CAD
// interface) is held weakly: holding it would make a cycle that outlives every client. What an entry keeps
// (its name, and what an object held by it holds, as it grows) is charged to the caller that made it: it stays
// counted for that caller's connection after the caller released the object. The entries a connection made go
// when it closes, with what they hold: a cycle through them (the registry registered in itself, or two sessions'
// registries holding each other's session) does not outlive the connection.
class Registry : public Obj {
public:
  explicit Registry(const Obj* session) : Obj("Registry"), _session(session)
  {
    // The built-in entry is tied to no caller, so it stays until the registry goes. Its creation
    // reference is the one the destructor releases.
    _services.emplace_back();
    _services.back().name = "VzxUtil";
    _services.back().strong = new Utility;
  }
  ~Registry() override
  {
    for (Entry& e : _services) {
      // The object may live on with a client after its entry is gone; if the charge were still
      // among its keepers, its next growth would write into freed memory.
      if (auto* own = dynamic_cast<Obj*>(e.strong)) own->Unkept(&e.object);
      if (e.strong) e.strong->Release();
    }
  }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 0 && kind == G) {
      a.Expect(1);
      std::string name = a.Text(0).ToUtf8();
      // The first entry of the name decides, even if it is a weak one whose object has gone: the
      // answer is then null and later entries of that name are not tried.
      for (Entry& e : _services)
        if (e.name == name) return QorSetResult(r, e.strong ? e.strong : e.alive.expired() ? nullptr : e.weak);
      return QorSetResult(r, static_cast<IDispatch*>(nullptr));
    }
    if (id == 1 && kind == M) {
      a.Expect(2);
      std::string name = a.Text(0).ToUtf8();
      IDispatch* object = a.Dispatch(1);
      Entry& e = _services.emplace_back();
      // A list iterator stays valid while other entries come and go, so the callback below can
      // name exactly this entry even when several share its name. A vector would not keep it
      // valid.
      auto at = std::prev(_services.end());
      e.name = std::move(name);
      // No reference is taken yet: the pointer either moves to `weak` below, without one, or is
      // referenced in the other branch. Both the destructor and Drop release whatever is left in
      // `strong`.
      e.strong = object;
      e.own = QorCallerCharge::OfCaller();
      e.own.Set(kEntryBytes + e.name.size());
      e.own.UntilCallerLeaves([this, at] { Drop(at); });
      e.object = QorCallerCharge::OfCaller();
      auto* own = dynamic_cast<Obj*>(e.strong);
      // True for the session itself and for a Cad that holds it. With a counted reference,
      // session, registry and object would each keep the next alive; `alive` tells later whether
      // the bare pointer may still be used.
      if (own && own->Keeps(_session)) {
        e.weak = std::exchange(e.strong, nullptr);
        e.alive = own->Alive();
      } else if (e.strong) {
        e.strong->AddRef();
        // From here on what the object holds counts for the caller that registered it, on top of
        // the entry's own cost of 64 bytes and its name.
        if (own) own->KeptBy(&e.object);
      }
      return QorSetResult(r, int32_t(0));
    }
    NoMember(id, kind);
  }

private:
  static constexpr size_t kEntryBytes = 64;
  struct Entry {
    std::string name;
    IDispatch* strong = nullptr; // a reference held
    IDispatch* weak = nullptr;   // no reference: valid while `alive` has not expired
    std::weak_ptr<char> alive;
    QorCallerCharge own;    // the entry and its name
    QorCallerCharge object; // what the object held holds
  };
  // Removes an entry, then releases its object: the last thing done, as that may end this registry.
  void Drop(std::list<Entry>::iterator at)
  {
    // The order matters: the pointer is taken out and the keeper removed while the entry still
    // exists, then the entry goes. No member of the registry may be used after the release.
    IDispatch* strong = std::exchange(at->strong, nullptr);
    if (auto* own = dynamic_cast<Obj*>(strong)) own->Unkept(&at->object);
    _services.erase(at);
    if (strong) strong->Release();
  }
  // Used only for comparing addresses in Keeps, never dereferenced, so it carries no reference;
  // the session owns the registry, not the other way round.
  const Obj* _session;
  std::list<Entry> _services; // in the order registered: a name registered twice is found as first registered
};

// Hands the caller the PDM object of a document.
void GiveDocumentObject(VARIANT* r, const QorPdmDocument& d);

class Selection : public Obj {
public:
  Selection() : Obj("Selection") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // The list is read from the database at each call, so a Selection object follows changes of
    // the selection made after it was handed out.
    const std::vector<std::string>& files = QorPdmDb().selection;
    if (id == 1 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(files.size()));
    if (id == 0 && kind == G) {
      a.Expect(1);
      int32_t i = a.I4(0);
      // An index outside the list and a selected file that the database does not know both give a
      // null object, so the count may be higher than the number of objects obtained.
      QorPdmDocument* d = i >= 0 && size_t(i) < files.size() ? QorPdmDb().Document(files[size_t(i)]) : nullptr;
      if (!d) return Give(r, nullptr);
      return GiveDocumentObject(r, *d);
    }
    NoMember(id, kind);
  }
};

int32_t CopyFromVault(const Collection& objects, RecordList& result);

class Query : public Obj {
public:
  // The second and fourth arguments are only checked for their type. The answer is CopyFromVault's
  // 1 or 0, while a wrong kind of collection or result list raises a fault.
  static int32_t Copy(const QorDispatchArgs& a)
  {
    auto* objects = dynamic_cast<Collection*>(a.Dispatch(0));
    a.Dispatch(1);
    auto* result = dynamic_cast<RecordList*>(a.Dispatch(2));
    a.Bool(3);
    if (!objects || !result) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "collection and record lists expected");
    return CopyFromVault(*objects, *result);
  }
  Query() : Obj("Query") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // Three member numbers lead to the same thing, a new empty collection; the integer passed is
    // checked and not used.
    if ((id == 0x60020005 || id == 8 || id == 7) && kind == M) return a.Expect(1), a.I4(0), Give(r, new Collection);
    if (id == 4 && kind == M) return a.Expect(0), Give(r, new Selection);
    if (id == 14 && kind == M) return a.Expect(4), QorSetResult(r, Copy(a));
    NoMember(id, kind);
  }
};

// Lends one Query for as long as it lives, so repeated gets return the same object.
class GuiServices : public Obj {
public:
  GuiServices() : Obj("GuiServices") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (id == 11 && kind == G) return Lend(r, _query.Get());
    NoMember(id, kind);
  }

private:
  Held<Query> _query;
};

// The attributes of a PDM object read by member 46: integers and texts of its document.
class AttributeRecord : public Obj {
public:
  // The values are a copy taken when the record was asked for; later changes of the document do
  // not show, and a client has to ask for a new record.
  explicit AttributeRecord(std::map<std::string, std::string> values) : Obj("AttributeRecord"), _values(std::move(values)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (kind != G) NoMember(id, kind);
    // Member 30 takes a second text, which is checked and not used; the other members take the
    // name only.
    if (id == 30) a.Expect(2), a.Text(1);
    else a.Expect(1);
    auto it = _values.find(a.Text(0).ToUtf8());
    std::string value = it == _values.end() ? std::string() : it->second;
    // atol stops at the first character that is not part of a number: "12 mm" gives 12, while a
    // text without a leading number, or an absent attribute, gives 0.
    if (id == 7) return QorSetResult(r, int32_t(std::atol(value.c_str())));
    if (id == 19 || id == 30) return QorSetResult(r, QorUnicodeString(value));
    NoMember(id, kind);
  }

private:
  std::map<std::string, std::string> _values;
};

// A class id and an object id with no link to a document. The document is searched by object id
// when member 6 asks for attributes, so putting another id with member 18 makes the next record
// describe another document.
class PdmObject : public Obj {
public:
  explicit PdmObject(int16_t classId, int32_t id = int32_t(0x80000001)) : Obj("PdmObject"), _class(classId), _id(id) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 18 && kind == G) return a.Expect(0), QorSetResult(r, _id);
    if (id == 18 && kind == P) return a.Expect(1), void(_id = a.I4(0));
    if (id == 20 && kind == G) return a.Expect(0), QorSetResult(r, _class);
    if (id == 4 && kind == M) return a.Expect(1), void(a.Text(0));
    if ((id == 3 || id == 46) && kind == M) return a.Expect(0);
    if (id == 6 && kind == G) {
      a.Expect(0);
      // Stays empty when no document has the id, and the record then answers 0 and empty texts for
      // each name.
      std::map<std::string, std::string> values;
      for (auto& [name, d] : QorPdmDb().documents)
        if (d.objectId == _id) {
          // The stored attributes are copied first, so the values derived below replace stored
          // ones of the same name.
          values = d.attributes;
          // "/work/p/a.prt" gives the directory "/work/p" and the name "a.prt"; without a
          // separator the directory is empty and the name is the whole text.
          size_t cut = name.find_last_of("/\\");
          values["DIRECTORY"] = cut == std::string::npos ? std::string() : name.substr(0, cut);
          values["FILE_NAME"] = values["CAD_REF_FILE_NAME"] = name.substr(cut == std::string::npos ? 0 : cut + 1);
          values["STATE"] = std::to_string(d.state);
        }
      return Give(r, new AttributeRecord(values));
    }
    NoMember(id, kind);
  }

  bool PdmId(int32_t& out) const override
  {
    // Answered for any id, even one that no document has; CopyFromVault passes over such ids.
    out = _id;
    return true;
  }

private:
  int16_t _class;
  int32_t _id;
};

void GiveDocumentObject(VARIANT* r, const QorPdmDocument& d)
{
  // Does by hand what Obj::Give does, as that is a protected member and this is a free function.
  // It is declared ahead of Selection, which needs it before PdmObject is defined.
  auto* o = new PdmObject(d.classId, d.objectId);
  QorSetResult(r, static_cast<IDispatch*>(o));
  o->Release();
}

// Copies the objects' documents into the copy folder: 1 and "DIRECTORY" of row 0 of the result, else 0.
int32_t CopyFromVault(const Collection& objects, RecordList& result)
{
  QorPdmDatabase& db = QorPdmDb();
  if (db.copies.empty()) return 0;
  // An id without a document is passed over and does not count as a failure, so an empty
  // collection answers 1 as well. The first file that cannot be read or written ends the work with
  // 0; files copied before it stay in the folder.
  for (int32_t id : objects.Ids())
    for (auto& [name, d] : db.documents) {
      if (d.objectId != id) continue;
      std::string bytes;
      if (!QorPdmReadDocumentFile(name, bytes) ||
          QorWriteFileAtomically(db.copies + "/" + name.substr(name.find_last_of("/\\") + 1), bytes, 0600) != 0)
        return 0;
    }
  // Written only after each copy succeeded, so a result of 0 leaves the list untouched. An empty
  // list gets its first row here.
  result.SetText("DIRECTORY", 0, db.copies);
  return 1;
}

// A lookup object: its text (get 1, or method 2 with FALSE) and its id (get 4).
class Lookup : public Obj {
public:
  // `textMember` says by which member the text may be asked for: 1 as a property, 2 as a method
  // with a flag, 0 not at all, for a lookup found by its text where only the id is wanted.
  Lookup(int32_t id, std::string text, int textMember) : Obj("Lookup"), _id(id), _text(std::move(text)), _textMember(textMember) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 1 && kind == G && _textMember == 1) return a.Expect(0), QorSetResult(r, QorUnicodeString(_text));
    if (id == 2 && kind == M && _textMember == 2) return a.Expect(1), a.Bool(0), QorSetResult(r, QorUnicodeString(_text));
    if (id == 4 && kind == G) return a.Expect(0), QorSetResult(r, _id);
    NoMember(id, kind);
  }

private:
  int32_t _id;
  std::string _text;
  int _textMember;
};

class Factory : public Obj {
public:
  Factory() : Obj("Factory") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 8 && kind == M) return a.Expect(0), Give(r, new Collection);
    if (id == 18 && kind == M) return a.Expect(1), Give(r, new PdmObject(a.I2(0)));
    auto& lookups = QorPdmDb().lookups;
    if ((id == 20 || id == 22) && kind == M) {
      a.Expect(id == 20 ? 2 : 3);
      // The key is the pair of class and id, so the same id in two classes names two texts.
      // Members 20 and 22 search alike and differ in how the resulting object gives its text.
      auto it = lookups.find({a.I2(0), a.I4(1)});
      if (id == 22) a.I2(2);
      if (it == lookups.end()) return Give(r, nullptr);
      return Give(r, new Lookup(it->first.second, it->second, id == 20 ? 1 : 2));
    }
    if (id == 21 && kind == M) {
      a.Expect(2);
      int16_t cls = a.I2(0);
      std::string text = a.Text(1).ToUtf8();
      // The map is ordered by class and then id, so of several equal texts in a class the one with
      // the lowest id is found. The comparison is exact, including case.
      for (auto& [key, value] : lookups)
        if (key.first == cls && value == text) return Give(r, new Lookup(key.second, value, 0));
      return Give(r, nullptr);
    }
    NoMember(id, kind);
  }
};

// Owns one metadata, configuration, factory and registry object, each made when first asked for
// and lent after that. What a client registers is thus found again through the same session.
class Session : public Obj {
public:
  Session() : Obj("Session") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 6 && kind == M) {
      a.Expect(3);
      a.Text(0);
      a.Text(1);
      a.Bool(2);
      _open = true;
      // Member 6 answers with this same session; the result takes a further reference, and no new
      // object is made.
      return Lend(r, this);
    }
    a.Expect(0);
    if (kind == G) {
      if (id == 9) return Lend(r, _metadata.Get());
      if (id == 10) return Lend(r, _config.Get());
      if (id == 12) return Lend(r, _factory.Get());
      // The registry gets the session's address to recognise objects that keep this session alive;
      // the argument matters only on the first call, which makes the registry.
      if (id == 15) return Lend(r, _registry.Get(this));
    }
    NoMember(id, kind);
  }

private:
  bool _open = false;
  Held<Metadata> _metadata;
  Held<Config> _config;
  Held<Factory> _factory;
  Held<Registry> _registry;
};

// ---- settings catalogue and the application's file types

class LinkObj : public Obj {
public:
  // Names an application and one of its file types. Linking takes two calls: putting property 1
  // notes a class in this object, and method 3 stores it in the database.
  LinkObj(std::string app, std::string fileType) : Obj("FileTypeLink"), _app(std::move(app)), _type(std::move(fileType)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 1 && kind == P) {
      a.Expect(1);
      auto* c = dynamic_cast<ClassObj*>(a.Dispatch(0));
      if (!c) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "class expected");
      _class = c->Id();
      return;
    }
    if (id == 2 && kind == P) return a.Expect(1), void(_flag = a.Bool(0));
    if (id == 3 && kind == M) {
      a.Expect(0);
      auto it = QorPdmDb().applications.find(_app);
      // Class id 0 means that no class was put, so calling method 3 first raises a fault. So does
      // an application the database does not know; none is made here.
      if (it == QorPdmDb().applications.end() || !_class) throw QorDispatchFault(DISP_E_EXCEPTION, "nothing to store");
      it->second.classOf[_type] = _class;
      QorPdmDb().TouchApplication(_app);
      return;
    }
    if (id == 1 && kind == G) {
      a.Expect(0);
      // Reads the stored link and not the class noted in this object: after putting a class
      // without calling method 3, this still answers the earlier link or null. The same goes for a
      // link whose class no longer exists.
      int16_t cls = 0;
      auto it = QorPdmDb().applications.find(_app);
      if (it != QorPdmDb().applications.end()) {
        auto c = it->second.classOf.find(_type);
        if (c != it->second.classOf.end()) cls = c->second;
      }
      return Give(r, cls && QorPdmDb().ClassById(cls) ? new ClassObj(cls) : nullptr);
    }
    NoMember(id, kind);
  }

private:
  std::string _app, _type;
  int16_t _class = 0;
  bool _flag = false;
};

// Carries the application name along with the type name, so that Catalogue's member 8 can make the
// link object from this object alone.
class FileTypeObj : public Obj {
public:
  FileTypeObj(std::string app, std::string name) : Obj("FileType"), _app(std::move(app)), _name(std::move(name)) {}
  const std::string& App() const { return _app; }
  const std::string& TypeName() const { return _name; }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (id == 2 && kind == G) return Give(r, new Text("FileTypeName", _name, 2));
    if (id == 8 && kind == G) return Give(r, new LinkObj(_app, _name));
    NoMember(id, kind);
  }

private:
  std::string _app, _name;
};

class FileTypes : public Obj {
public:
  explicit FileTypes(std::string app) : Obj("FileTypes"), _app(std::move(app)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // Fetched anew at each call, so types stored through an AppEntry in the meantime are counted
    // and found; an index kept by a client refers to the present list.
    std::vector<std::string> types = QorPdmStandInApplicationFileTypes(_app);
    if (id == 4 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(types.size()));
    if (id == 3 && kind == G) {
      a.Expect(1);
      int32_t i = a.I4(0);
      return Give(r, i >= 0 && size_t(i) < types.size() ? new FileTypeObj(_app, types[size_t(i)]) : nullptr);
    }
    if (id == 1 && kind == M) {
      a.Expect(1);
      std::string name = a.Text(0).ToUtf8();
      for (auto& t : types)
        if (t == name) return Give(r, new FileTypeObj(_app, name));
      return Give(r, nullptr);
    }
    NoMember(id, kind);
  }

private:
  std::string _app;
};

// ---- title blocks: definitions → list (one entry) → mapping collection → mapping → field list → entry → field
class TbField : public Obj {
public:
  // The field is copied from object to object along the chain, so one that a client already holds
  // keeps its values when the database's list changes.
  explicit TbField(QorPdmTitleField f) : Obj("TitleField"), _f(std::move(f)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (kind != G) NoMember(id, kind);
    if (id == 5) return QorSetResult(r, QorUnicodeString(_f.column));
    if (id == 2) return QorSetResult(r, int16_t(257));
    if (id == 3) return QorSetResult(r, int16_t(1));
    if (id == 11) return QorSetResult(r, _f.lookupClass);
    NoMember(id, kind);
  }

private:
  QorPdmTitleField _f;
};

class TbFieldEntry : public Obj {
public:
  explicit TbFieldEntry(QorPdmTitleField f) : Obj("TitleFieldEntry"), _f(std::move(f)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (kind != G) NoMember(id, kind);
    if (id == 2) return Give(r, new TbField(_f));
    // Whether a field takes part in saving is answered here, whether it takes part in loading by
    // the mapping's member 3; both come from the same field description.
    if (id == 3) return QorSetResultBool(r, _f.atSave);
    if (id == 5) return QorSetResult(r, _f.maxLength);
    NoMember(id, kind);
  }

private:
  QorPdmTitleField _f;
};

class TbFieldList : public Obj {
public:
  explicit TbFieldList(QorPdmTitleField f) : Obj("TitleFieldList"), _f(std::move(f)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 1 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(1));
    // The list has exactly one entry, so index 0 gives it and any other index a null object, in
    // line with the count of 1 above.
    if (id == 2 && kind == G) return a.Expect(1), Give(r, a.I4(0) == 0 ? new TbFieldEntry(_f) : nullptr);
    NoMember(id, kind);
  }

private:
  QorPdmTitleField _f;
};

class TbMapping : public Obj {
public:
  // One mapping pairs a document property, given by member 1, with a PDM field, which is reached
  // through the field list of member 5.
  explicit TbMapping(QorPdmTitleField f) : Obj("TitleMapping"), _f(std::move(f)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (kind != G) NoMember(id, kind);
    if (id == 1) return QorSetResult(r, QorUnicodeString(_f.property));
    if (id == 3) return QorSetResultBool(r, _f.atLoad);
    if (id == 5) return Give(r, new TbFieldList(_f));
    NoMember(id, kind);
  }

private:
  QorPdmTitleField _f;
};

// A collection answering count (1) and items (2, by a VARIANT index) of a list of fields.
class TbCollection : public Obj {
public:
  // One class plays two parts: with `ofMappings` it lists the mappings of the document class,
  // without it the outer list whose single entry leads to them.
  TbCollection(const char* kind, std::string documentClass, bool ofMappings)
    : Obj(kind), _class(std::move(documentClass)), _mappings(ofMappings)
  {
  }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // The [] operator would add an empty list for a class the map lacks; definitions are handed
    // out by TbDefinitions only for classes that have one, so it normally finds an entry.
    const auto& fields = QorPdmDb().titleBlocks[_class];
    if (id == 1 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(_mappings ? fields.size() : 1));
    if (id == 2 && kind == G) {
      a.Expect(1);
      int32_t i = a.I4(0);
      if (!_mappings) return Give(r, i == 0 ? new TbEntry(_class) : nullptr);
      return Give(r, i >= 0 && size_t(i) < fields.size() ? new TbMapping(fields[size_t(i)]) : nullptr);
    }
    NoMember(id, kind);
  }

private:
  // The list's one entry: member 4 gives the mapping collection.
  class TbEntry : public Obj {
  public:
    // TbEntry and TbCollection make each other: the outer list gives an entry, and that gives a
    // collection of mappings. Defining one inside the other lets both bodies see the complete
    // types.
    explicit TbEntry(std::string documentClass) : Obj("TitleEntry"), _class(std::move(documentClass)) {}
    void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
    {
      if (id == 4 && kind == G) return a.Expect(0), Give(r, new TbCollection("TitleMappings", _class, true));
      NoMember(id, kind);
    }

  private:
    std::string _class;
  };
  std::string _class;
  bool _mappings;
};

// The step between a document class and its list; it holds the class name only, so the fields are
// read when the list is asked.
class TbDefinition : public Obj {
public:
  explicit TbDefinition(std::string documentClass) : Obj("TitleDefinition"), _class(std::move(documentClass)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 4 && kind == G) return a.Expect(0), Give(r, new TbCollection("TitleList", _class, false));
    NoMember(id, kind);
  }

private:
  std::string _class;
};

class TbDefinitions : public Obj {
public:
  TbDefinitions() : Obj("TitleBlocks") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 2 && kind == M) {
      a.Expect(1);
      std::string cls = a.Text(0).ToUtf8();
      // A document class without a title block gives a null object. Title blocks are kept by
      // document class alone, so the answer is the same for each application.
      return Give(r, QorPdmDb().titleBlocks.count(cls) ? new TbDefinition(cls) : nullptr);
    }
    NoMember(id, kind);
  }
};

// Settings of one application. The file types depend on its name; the title block definitions do
// not, and so are made without it.
class AppSettings : public Obj {
public:
  explicit AppSettings(std::string app) : Obj("AppSettings"), _app(std::move(app)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (id == 15 && kind == G) return Give(r, new FileTypes(_app));
    if (id == 1 && kind == G) return Give(r, new TbDefinitions);
    NoMember(id, kind);
  }

private:
  std::string _app;
};

// Registers an application in two steps: method 6 gathers file types in this object, method 4
// merges them into the database. Dropping the object before method 4 leaves the database
// unchanged.
class AppEntry : public Obj {
public:
  explicit AppEntry(std::string app) : Obj("AppEntry"), _app(std::move(app)) {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 6 && kind == M) {
      a.Expect(1);
      _types.push_back(a.Text(0).ToUtf8());
      return SetHeld(HeldBytes() + _types.back().size() + 32);
    }
    if (id == 4 && kind == M) {
      a.Expect(0);
      // The [] operator makes the application if it is new, even when no types were gathered; from
      // then on the catalogue knows it.
      QorPdmApplication& app = QorPdmDb().applications[_app];
      // Known types keep their place and duplicates are skipped: with "a" and "b" stored,
      // gathering "b", "c" and "c" gives "a", "b", "c". The inner loop sees types added just
      // before, which is what drops the second "c".
      for (auto& t : _types) {
        bool known = false;
        for (auto& k : app.fileTypes) known = known || k == t;
        if (!known) app.fileTypes.push_back(t);
      }
      QorPdmDb().TouchApplication(_app);
      return;
    }
    NoMember(id, kind);
  }

private:
  std::string _app;
  std::vector<std::string> _types;
};

// The way into application settings: tells whether an application is known, starts a registration,
// and gives the settings or links of known ones.
class Catalogue : public Obj {
public:
  Catalogue() : Obj("Catalogue") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    auto& apps = QorPdmDb().applications;
    if (id == 13 && kind == M) return a.Expect(1), QorSetResultBool(r, apps.count(a.Text(0).ToUtf8()) > 0);
    if (id == 12 && kind == M) {
      a.Expect(2);
      a.Text(1);
      // Only makes the entry object; the application stays unknown to member 13 until the entry's
      // method 4 has been called.
      return Give(r, new AppEntry(a.Text(0).ToUtf8()));
    }
    if (id == 8 && kind == M) {
      a.Expect(1);
      // An object that is not one of this module's file types gives a null link and no fault.
      auto* t = dynamic_cast<FileTypeObj*>(a.Dispatch(0));
      return Give(r, t ? new LinkObj(t->App(), t->TypeName()) : nullptr);
    }
    if (id == 10 && kind == G) {
      a.Expect(1);
      std::string app = a.Text(0).ToUtf8();
      return Give(r, apps.count(app) ? new AppSettings(app) : nullptr);
    }
    NoMember(id, kind);
  }
};

// Accepts a text and a number, checks their types and changes nothing.
class PropertiesManager : public Obj {
public:
  PropertiesManager() : Obj("PropertiesManager") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT*) override
  {
    if (id == 10 && kind == M) return a.Expect(2), a.Text(0), void(a.I4(1));
    NoMember(id, kind);
  }
};

// Members 1 and 9 accept a text and change nothing; member 2 hands out a new properties manager.
class Administration : public Obj {
public:
  Administration() : Obj("Administration") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if ((id == 1 || id == 9) && kind == M) return a.Expect(1), void(a.Text(0));
    if (id == 2 && kind == G) return a.Expect(0), Give(r, new PropertiesManager);
    NoMember(id, kind);
  }
};

// The CAD interface of one session, on which documents are saved, moved between states and linked
// to children. Most members take a RecordList whose last row describes the document and answer 0
// for done or 1 for refused, so a refusal is a normal result and not a fault.
class Cad : public Obj {
public:
  // Set takes a reference of its own, so the session lives at least as long as this object, even
  // after the client has released it.
  explicit Cad(Session* session) : Obj("CAD") { _session.Set(session); }
  // Makes the registry hold this object weakly: session to registry to CAD object and back to the
  // session would otherwise be a cycle of references.
  bool Keeps(const Obj* session) const override { return Obj::Keeps(session) || _session.Peek() == session; }
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 1 && kind == M) {
      a.Expect(1);
      _app = a.Text(0).ToUtf8();
      SetHeld(_app.size());
      _open = true;
      return QorSetResult(r, int16_t(0));
    }
    if (id == 2 && kind == M) return a.Expect(0), void(_open = false);
    if (id == 35 && kind == M) {
      a.Expect(3);
      a.Text(0);
      a.Text(1);
      a.Text(2);
      return QorSetResult(r, int16_t(0));
    }
    if (id == 3 && kind == G) return a.Expect(0), Lend(r, _session.Peek());
    if (id == 30 && kind == G) return a.Expect(0), Give(r, new Catalogue);
    if (id == 31 && kind == G) return a.Expect(0), Give(r, new Administration);
    if (kind != M) NoMember(id, kind);
    QorPdmDatabase& db = QorPdmDb();
    // Lets a fixture dictate an answer for a member and a file, such as a refused check-in. The
    // match is on the last row's FILE_NAME, and the member then does none of its work. The type is
    // tested on the raw value because members 25 and 26 have a number first. Members 1, 2 and 35
    // returned above and are not affected.
    if (!db.forced.empty() && a.Count() > 0 && a.Raw(0).vt == VT_DISPATCH) {
      if (auto* record = dynamic_cast<RecordList*>(a.Raw(0).pdispVal); record && record->RowCount() > 0) {
        auto it = db.forced.find({int(id), record->TextAt("FILE_NAME", record->RowCount() - 1)});
        if (it != db.forced.end()) return QorSetResult(r, it->second);
      }
    }
    switch (id) {
    case 33: // save of the document the user asked for
      a.Expect(3);
      a.RefI2(1);
      a.I2(2);
      return QorSetResult(r, Save(Record(a, 0)));
    case 10: return a.Expect(1), QorSetResult(r, Save(Record(a, 0)));
    // Each life-cycle member is one Transition with a fixed target state: 13 leads to 1, 15 to 2,
    // 16 to 5 and 18 to 9, while 14 and 17 lead to 0 and also hand out a file.
    case 13: return a.Expect(1), QorSetResult(r, Transition(Record(a, 0), 1, false));
    case 15: return a.Expect(1), QorSetResult(r, Transition(Record(a, 0), 2, false));
    case 16: return a.Expect(1), QorSetResult(r, Transition(Record(a, 0), 5, false));
    case 18: return a.Expect(1), QorSetResult(r, Transition(Record(a, 0), 9, false));
    case 14: return a.Expect(1), QorSetResult(r, Transition(Record(a, 0), 0, true));
    case 17: return a.Expect(1), QorSetResult(r, Transition(Record(a, 0), 0, true));
    case 20:
    case 32: return a.Expect(1), Record(a, 0), QorSetResult(r, int16_t(0));
    case 21: {
      a.Expect(3);
      QorPdmDocument* d = Described(Record(a, 0));
      // Both references are taken before the document is tested, so wrong argument types are
      // reported even for an unknown document; the caller's variables stay unchanged when the
      // answer is 1.
      int32_t& object = a.RefI4(1);
      int16_t& cls = a.RefI2(2);
      if (!d) return QorSetResult(r, int16_t(1));
      object = d->objectId;
      cls = d->classId;
      return QorSetResult(r, int16_t(0));
    }
    case 22: {
      a.Expect(1);
      QorPdmDocument* d = Described(Record(a, 0));
      // The state is the answer itself, and -1 stands for a document the database does not know.
      return QorSetResult(r, int16_t(d ? d->state : -1));
    }
    case 6:
    case 7: {
      a.Expect(2);
      QorPdmDocument* d = Described(Record(a, 0));
      RecordList& out = Record(a, 1);
      if (!d) return QorSetResult(r, int16_t(1));
      for (const std::string& child : id == 6 ? d->treeChildren : d->generalChildren) {
        // Taken before SetText appends the row, so that the child's name and its state land in the
        // same row. Rows already in the list are kept. A child without a document of its own is
        // listed with state -1.
        size_t row = out.RowCount();
        out.SetText("FILE_NAME", row, child);
        QorPdmDocument* c = db.Document(child);
        out.SetNumber("STATE", row, c ? c->state : -1);
      }
      return QorSetResult(r, int16_t(0));
    }
    case 8:
    case 9: {
      a.Expect(id == 8 ? 2 : 3);
      QorPdmDocument* d = Described(Record(a, 0));
      if (id == 9) Record(a, 1);
      RecordList& children = Record(a, id == 8 ? 1 : 2);
      if (!d) return QorSetResult(r, int16_t(1));
      // The record's rows replace the whole list of children, so an empty record removes them all.
      // The children need not be known documents.
      std::vector<std::string> names;
      for (size_t row = 0; row < children.RowCount(); ++row) names.push_back(children.TextAt("FILE_NAME", row));
      (id == 8 ? d->treeChildren : d->generalChildren) = names;
      db.Touch(*d);
      return QorSetResult(r, int16_t(0));
    }
    case 25:
    case 26: {
      a.Expect(2);
      // Both members store a pair of numbers and differ only in the target. The pair belongs to no
      // document, so TouchMeta marks it for writing.
      int32_t* slot = id == 25 ? db.defaultProject : db.defaultParent;
      slot[0] = a.I4(0);
      slot[1] = a.I2(1);
      db.TouchMeta();
      return QorSetResult(r, int16_t(0));
    }
    default: NoMember(id, kind);
    }
  }

private:
  static RecordList& Record(const QorDispatchArgs& a, unsigned i)
  {
    // A null pointer or an object of another class fails the cast and raises a fault, so callers
    // may use the reference without a test.
    auto* list = dynamic_cast<RecordList*>(a.Dispatch(i));
    if (!list) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "record list expected");
    return *list;
  }
  // The document the record's last row describes (null when the PDM does not know it or the record is empty).
  static QorPdmDocument* Described(const RecordList& record)
  {
    if (record.RowCount() == 0) return nullptr;
    // The last row counts because clients may pass a list with several rows. The pointer leads
    // into the database's map, so changes through it are changes of the stored document.
    return QorPdmDb().Document(record.TextAt("FILE_NAME", record.RowCount() - 1));
  }
  // Saves the described document: made when unknown (state 0), its CN_* attributes kept.
  static int16_t Save(const RecordList& record)
  {
    if (record.RowCount() == 0) return 1;
    size_t row = record.RowCount() - 1;
    std::string file = record.TextAt("FILE_NAME", row);
    if (file.empty()) return 1;
    QorPdmDatabase& db = QorPdmDb();
    QorPdmDocument* d = db.Document(file);
    if (!d) {
      QorPdmDocument made;
      made.fileName = file;
      // Checked before the document enters the map: when no id is left, the answer is 1 and the
      // database is unchanged.
      if (!db.NewObjectId(made.objectId)) return 1;
      const QorPdmClass* c = db.ClassByName(record.TextAt("CLASS_NAME", row));
      // The class is searched by CLASS_NAME and then by FILE_TYPE; if neither names a known class
      // the document is still made, with class id 0.
      if (!c) c = db.ClassByName(record.TextAt("FILE_TYPE", row));
      made.classId = c ? c->id : int16_t(0);
      made.state = 0;
      // `d` must point at the copy in the map, as the attributes are written through it next;
      // `made` ends with this block.
      d = &(db.documents[file] = made);
    }
    // Every other column of the row is an attribute of the document (a number when no text was put).
    for (const std::string& column : record.ColumnNames()) {
      // The three naming columns serve to find or make the document and are not stored as
      // attributes. A column without a cell in this row is skipped, so an attribute saved earlier
      // keeps its value.
      if (column == "FILE_NAME" || column == "FILE_TYPE" || column == "CLASS_NAME" || !record.HasCell(column, row)) continue;
      std::string text = record.TextAt(column, row);
      int32_t number = record.NumberAt(column, row);
      // A text wins over a number. A cell with number 7 and no text is stored as "7"; one with
      // number 0 and no text is stored as an empty text.
      d->attributes[column] = text.empty() && number ? std::to_string(number) : text;
    }
    db.Touch(*d);
    NoteState(d->fileName, d->state);
    return 0;
  }
  // A life-cycle step: the new state; check-out and new release also write the vault path of the file into
  // the record's row 0.
  static int16_t Transition(RecordList& record, int16_t state, bool writesVaultPath)
  {
    // An unknown document is refused and, unlike in Save, not made. Nothing checks the present
    // state, so a step is allowed from any state.
    QorPdmDocument* d = Described(record);
    if (!d) return 1;
    QorPdmDatabase& db = QorPdmDb();
    // A check-in keeps the document's file in the vault, in a folder of its own (documents of one file name in
    // several folders stay apart): written whole (a temporary file renamed) before the state changes, so the
    // vault holds a whole old or new version.
    if (state == 2 && !db.vault.empty()) {
      std::string bytes;
      // A file that cannot be read or kept refuses the check-in with 1, and the document stays in
      // its former state.
      if (!QorPdmReadDocumentFile(d->fileName, bytes) || !QorPdmVaultWrite(db, *d, bytes)) return 1;
    }
    // The file handed out is chosen before the state changes: a vault entry refused leaves the document as it was.
    std::string handed = d->fileName;
    // Without a vault the document's own file name is handed out. The call fills `handed` with the
    // path in the vault otherwise.
    if (writesVaultPath && !db.vault.empty() && !QorPdmVaultCheckOutFile(db, *d, handed)) return 1;
    // The steps that can answer 1 lie above this line, so a refused transition leaves the state
    // alone and marks nothing for writing.
    d->state = state;
    db.Touch(*d);
    NoteState(d->fileName, d->state);
    if (writesVaultPath) record.SetText("FILE_NAME", 0, handed);
    return 0;
  }

public:

private:
  Held<Session> _session;
  std::string _app;
  bool _open = false;
};

// Describes the engine's single database entry with two fixed texts.
class Entry : public Obj {
public:
  Entry() : Obj("EngineEntry") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    a.Expect(0);
    if (id == 1 && kind == G) return QorSetResult(r, QorUnicodeString("standin"));
    if (id == 7 && kind == G) return QorSetResult(r, QorUnicodeString("standin-db"));
    NoMember(id, kind);
  }
};

class Engine : public Obj {
public:
  Engine() : Obj("Engine") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    // There is one entry, at index 0; any other index gives a null object, which ends a client's
    // loop over the entries.
    if (id == 2 && kind == G) return a.Expect(1), a.I4(0) == 0 ? Give(r, new Entry) : Give(r, nullptr);
    // Each call makes a session of its own, with its own registry, while the database behind the
    // sessions is shared. The two texts are checked for their type only.
    if (id == 5 && kind == M) return a.Expect(2), a.Text(0), a.Text(1), Give(r, new Session);
    NoMember(id, kind);
  }
};

// The root object a client creates first. It lends one engine and makes record lists, GUI services
// and CAD interfaces, the last two only for a session of this module.
class Application : public Obj {
public:
  Application() : Obj("Application") {}
  void Serve(DISPID id, WORD kind, const QorDispatchArgs& a, VARIANT* r) override
  {
    if (id == 1 && kind == G) return a.Expect(0), Lend(r, _engine.Get());
    if ((id == 2) && kind == M) return a.Expect(1), void(a.Dispatch(0));
    // The session is checked but not kept: the services object works on the shared database and
    // does not depend on it.
    if (id == 3 && kind == M) return a.Expect(1), SessionOf(a), Give(r, new GuiServices);
    if (id == 4 && kind == M) return a.Expect(0), Give(r, new RecordList);
    if (id == 8 && kind == M) return a.Expect(0);
    // Only sets a flag for other code to act on. The edit count does not move, so this call writes
    // nothing to the store.
    if (id == 10 && kind == M) return a.Expect(0), void(QorPdmDb().quitRequested = true);
    // The Cad takes its own reference to the session, so the client may release the session
    // afterwards.
    if (id == 11 && kind == M) return a.Expect(1), Give(r, new Cad(SessionOf(a)));
    // Test member of the stand-in (not the PDM's): its objects alive in this process.
    if (id == 1000 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(QorPdmStandInLiveObjects()));
    // Test member: microseconds spent serving calls in this process.
    if (id == 1001 && kind == G) return a.Expect(0), QorSetResult(r, int32_t(QorPdmStandInServeNanoseconds() / 1000));
    NoMember(id, kind);
  }

private:
  static Session* SessionOf(const QorDispatchArgs& a)
  {
    // Gives a pointer without a reference, valid while the caller's argument is; an object that
    // needs the session longer must take its own.
    auto* s = dynamic_cast<Session*>(a.Dispatch(0));
    if (!s) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "session expected");
    return s;
  }
  Held<Engine> _engine;
};

} // namespace

HRESULT QorPdmStandInCreate(const CLSID& clsid, IDispatch** out)
{
  if (!out) return E_POINTER;
  // Called for its effect: the first use makes the database and opens its store, so the failure
  // tested below is known by then.
  QorPdmDb();
  *out = nullptr;
  // No object is served over a store that could not be opened (the reason went to standard error).
  if (!QorPdmStoreFailure().empty()) return E_FAIL;
  if (clsid == CLSID_QorPdmStandInApplication) *out = new Application;
  else if (clsid == CLSID_QorPdmStandInCad) {
    // A CAD interface made directly has no session from the client, so it gets a new one. After
    // the release below the Cad holds the only reference, and the session goes with it.
    auto* s = new Session;
    *out = new Cad(s);
    s->Release();
  } else if (clsid == CLSID_QorPdmStandInGuiServices) *out = new GuiServices;
  else if (clsid == CLSID_QorPdmStandInConfig) *out = new Config;
  else if (clsid == CLSID_QorPdmStandInRecordList) *out = new RecordList;
  else return REGDB_E_CLASSNOTREG;
  // On success the caller owns the creation reference of the object and has to release it; on the
  // failures after the pointer check, `out` was set to null above.
  return S_OK;
}

int QorPdmStandInLiveObjects() { return gLive.load(); }
long long QorPdmStandInServeNanoseconds() { return gServeNs.load(); }

QOR_EXPORT HRESULT QorAutomationCreateObject(const CLSID* clsid, IDispatch** out)
{
  if (!clsid) return E_POINTER;
  // Only the class id pointer is tested here; a null `out` is caught by the function called.
  return QorPdmStandInCreate(*clsid, out);
}
