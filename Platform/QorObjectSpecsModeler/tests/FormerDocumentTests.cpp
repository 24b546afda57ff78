// The format version of document files, and the files of former versions: a newer format is refused naming
// it; what an undo and a redo of a former version wrote twice is repaired when such a file is opened.
#include "QorTestSupport.h"
#include "SpecTestSupport.h"
#include "Kernbase/QorCrc32.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorSpecInternal.h"
#include "QorSpecStorage.h"

#include <fstream>
#include <functional>

namespace {
std::string ReadBytes(const std::string& p)
{
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& p, const std::string& bytes)
{
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> Texts(const std::vector<QorUnicodeString>& texts)
{
  std::vector<std::string> r;
  for (const QorUnicodeString& t : texts) r.push_back(t.ToUtf8());
  return r;
}

// What opening a file gave: the document, or the key and parameters of its refusal.
struct Opened {
  QorDocument* doc = nullptr;
  std::string refusal;
  std::vector<std::string> parameters;
};

Opened OpenFile(const std::string& path)
{
  Opened r;
  try {
    r.doc = QorDocumentServices::Open(QorUnicodeString(path));
  } catch (QorError* e) {
    r.refusal = e->GetMsgId();
    r.parameters = Texts(e->GetNLSParameters());
    e->Flush();
  }
  return r;
}

// The key and the parameters of a document's open warning (empty when it has none).
std::vector<std::string> Warning(QorDocument* d)
{
  QorInputError* w = d->GetOpenWarning();
  if (!w) return {};
  std::vector<std::string> r{w->GetMsgId()};
  for (const std::string& p : Texts(w->GetNLSParameters())) r.push_back(p);
  w->Flush();
  return r;
}

// The header's version and flags set, its checksum made right.
std::string Versioned(std::string file, uint16_t major, uint16_t minor, uint32_t flags = 0)
{
  auto put = [&](size_t at, uint64_t v, int size) {
    for (int i = 0; i < size; ++i) file[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
  };
  put(8, major, 2);
  put(10, minor, 2);
  put(12, flags, 4);
  put(36, QorCrc32(file.data(), 36), 4);
  return file;
}

QorSpm::Obj* O(const QorISpecObject_var& o) { return QorSpm::AsObj(o); }
QorSpm::Slot* SlotOf(QorSpm::Obj* o, const char* name)
{
  return QorSpm::GetSlot(o, QorSpm::NameId(QorUnicodeString(name)));
}
}  // namespace

class FormerDocumentTest : public SpecTest {
protected:
  // The document as its writer writes it, framed with that version.
  std::string Written(QorDocument* d, QorSpm::FormatVersion version, const std::string& name)
  {
    QorSpm::SaveScope scope;
    scope.doc = d->Data();
    scope.policy = QorSpm::SaveScope::Foreign;
    uint32_t records = 0;
    const std::string body = QorSpm::WriteBody(scope, records);
    const std::string path = dir + "/" + name;
    WriteBytes(path, QorSpm::FrameFile(body, records, version));
    return path;
  }

  static QorISpecObject_var Member(QorDocument* d, const char* name)
  {
    QorIContainer_var c(d->GetSpecContainer());
    static_cast<QorIContainer*>(c)->Release();
    return Obj(c->FindMemberByName(name));
  }

  static size_t MemberCount(QorDocument* d) { return d->Data()->containers[0]->members.size(); }

  TempDir tmp;
  const std::string dir = tmp.Path();
};

TEST_F(FormerDocumentTest, EveryFileCarriesTheFormatVersionAndANewerOneIsRefusedNamingIt)
{
  QorIContainer_var c;
  QorDocument* d = NewPart(c);
  QorISpecObject_var su = StartUp(c, "SpmNode");
  Add(su, "s", tk_string);
  Attr(New(su, c, "Node"), "s")->SetString("kept", 0);
  const std::string path = dir + "/Part.QorPart";
  QorDocumentServices::SaveAs(d, QorUnicodeString(path));
  const std::string saved = ReadBytes(path);
  ASSERT_GT(saved.size(), 40u);
  EXPECT_EQ(saved.substr(8, 8), std::string("\x02\x00\x01\x00\x00\x00\x00\x00", 8));  // 2.1, no flags
  Reset();

  struct Case {
    uint16_t major, minor;
    uint32_t flags;
    const char* refusedAs;  // the version the refusal names; null: the file opens
  };
  const Case cases[] = {
      {1, 0, 0, nullptr},  // the former versions' files
      {1, 7, 0, nullptr},
      {2, 0, 0, nullptr},  // the files written before stored data took its 2.1 meaning
      {2, 1, 0, nullptr},
      {2, 2, 0, "2.2"},  // a newer minor version may give a field another meaning
      {3, 0, 0, "3.0"},
      {65535, 65535, 0, "65535.65535"},
      {0, 9, 0, "0.9"},
      {2, 1, 1, "2.1 (flags 1)"},
  };
  for (const Case& k : cases) {
    const std::string file = dir + "/Versioned.QorPart";
    WriteBytes(file, Versioned(saved, k.major, k.minor, k.flags));
    Opened o = OpenFile(file);
    if (!k.refusedAs) {
      ASSERT_TRUE(o.doc) << k.major << "." << k.minor << ": " << o.refusal;
      QorISpecObject_var node = Member(o.doc, "Node");
      ASSERT_TRUE(node);
      EXPECT_EQ(Attr(node, "s")->GetString(0).ToUtf8(), "kept");
      EXPECT_TRUE(Warning(o.doc).empty());
    } else {
      EXPECT_EQ(o.refusal, "SpmFileVersion") << k.refusedAs;
      ASSERT_EQ(o.parameters.size(), 3u) << k.refusedAs;
      EXPECT_EQ(o.parameters[1], k.refusedAs);
      EXPECT_EQ(o.parameters[2], "2.1");
      EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 0);
    }
    Reset();
  }
}

// A part saved by the version before the sheet-metal pieces after an undo and a redo (data/former-undo-redo.qor
// says how): its sketch holds its signature twice. It opens with the copy the sketch used, says so once, and
// saves as a file of this format that opens as it is.
TEST_F(FormerDocumentTest, APartSavedAfterAnUndoAndARedoOpensRepairedAndSavesWhole)
{
  const std::string former = ReadBytes(QOR_SPM_TEST_DATA "/former-undo-redo.QorPart");
  ASSERT_EQ(former.substr(8, 4), std::string("\x01\x00\x00\x00", 4));
  const std::string path = dir + "/Former.QorPart";
  WriteBytes(path, former);

  // The same file said to be of this format is damaged: only a former writer's repeats are repaired.
  const std::string current = dir + "/Current.QorPart";
  WriteBytes(current, Versioned(former, 2, 0));
  Opened refused = OpenFile(current);
  EXPECT_EQ(refused.refusal, "SpmFileDamaged");
  ASSERT_EQ(refused.parameters.size(), 2u);
  EXPECT_EQ(refused.parameters[1], "an object has two attributes of one name");

  QorDocument* doc = nullptr;
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path), doc, &message), S_OK);
  ASSERT_TRUE(doc);
  const std::string storage = doc->GetStorageName().ToUtf8();
  EXPECT_EQ(Warning(doc),
            (std::vector<std::string>{"SpmFileRepaired", storage, "1 attribute", "attribute _MfSig of Sketch.3"}));
  QorInputError* warning = doc->GetOpenWarning();
  ASSERT_TRUE(warning);
  EXPECT_EQ(message.ToUtf8(), warning->GetNLSMessage().ToUtf8());
  EXPECT_NE(message.ToUtf8().find("_MfSig of Sketch.3"), std::string::npos) << message.ToUtf8();
  warning->Flush();
  EXPECT_TRUE(doc->IsModified());  // the file still holds the repeat
  // Opened again while loaded: nothing read, nothing said.
  QorDocument* again = nullptr;
  QorUnicodeString second;
  EXPECT_EQ(QorDocumentServices::Open(QorUnicodeString(path), again, &second), S_OK);
  EXPECT_EQ(again, doc);
  EXPECT_TRUE(second.IsEmpty());

  // Every object of the part; the sketch with each of its attributes once, its signature read as the sketch's.
  EXPECT_EQ(MemberCount(doc), 16u);
  QorISpecObject_var sketch = Member(doc, "Sketch.3");
  ASSERT_TRUE(sketch);
  EXPECT_EQ(AttrNames(sketch), (std::vector<std::string>{"_Axis", "Support", "_SkData", "_UsedBy", "_MfSig",
                                                         "_MfResult", "_MfScope", "_MfScopeTag"}));
  EXPECT_EQ(Attr(sketch, "_MfSig")->GetString(0).ToUtf8().rfind("PRTSketch|_Axis:25:0=[0,0,0,1,0,0,0,1,0,];", 0), 0u);
  EXPECT_EQ(SlotOf(O(sketch), "_UsedBy")->value.ObjPtr(), O(Member(doc, "Pocket")));

  // Saved, it is a file of this format, and opens as it is, with nothing said.
  const std::string savedPath = dir + "/Saved.QorPart";
  QorDocumentServices::SaveAs(doc, QorUnicodeString(savedPath));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(Warning(doc).empty());
  const std::string repaired = DumpDocument(doc);  // with what the saving hooks wrote
  EXPECT_EQ(ReadBytes(savedPath).substr(8, 4), std::string("\x02\x00\x01\x00", 4));
  EXPECT_EQ(ReadBytes(path), former);
  Reset();
  QorDocument* reopened = nullptr;
  message = QorUnicodeString();
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(savedPath), reopened, &message), S_OK);
  EXPECT_TRUE(message.IsEmpty()) << message.ToUtf8();
  EXPECT_TRUE(Warning(reopened).empty());
  EXPECT_FALSE(reopened->IsModified());
  EXPECT_EQ(DumpDocument(reopened), repaired);
}

// An attribute a former writer wrote twice: the object read and wrote the first copy only (attributes are
// found by name, the first first, in a short object as in one indexed by name), so the later copy is dropped
// whatever it holds: its value, the object it owned, its link.
TEST_F(FormerDocumentTest, AnAttributeWrittenTwiceKeepsItsFirstCopy)
{
  for (int fillers : {0, 20}) {
    SCOPED_TRACE(fillers);
    QorIContainer_var c;
    QorDocument* d = NewPart(c);
    QorISpecObject_var su = StartUp(c, "SpmNode");
    Add(su, "s", tk_string);
    Add(su, "comp", tk_component);
    AddList(su, "refs", tk_specobject);
    Add(su, "n", tk_integer);
    for (int i = 0; i < fillers; ++i) Add(su, ("f" + std::to_string(i)).c_str(), tk_integer);
    QorISpecObject_var holder = New(su, c, "Holder"), first = New(su, c, "First"), later = New(su, c, "Later");
    QorISpecObject_var source = New(su, c, "Source");
    d->AddRoot(holder);
    Attr(holder, "s")->SetString("read", 0);
    Attr(holder, "comp")->SetSpecObject(first, 0, 0, 0);
    Attr(holder, "refs")->SetSpecObject(source, 0, 0, 0);
    Attr(holder, "n")->SetInteger(1, 0);
    // The later copies, written behind the modeler's back: one right after its first copy, the others last.
    QorSpm::Obj* h = O(holder);
    auto copy = [&](const char* name, QorSpm::Value v, QorSpm::Obj* link = nullptr) {
      const QorSpm::Slot* first = SlotOf(h, name);
      QorSpm::Slot s;
      s.name = first->name;
      s.kind = first->kind;
      s.elem = first->elem;
      s.quality = first->quality;
      if (s.IsList())
        s.list = std::make_unique<std::vector<QorSpm::Value>>(1, v);
      else
        s.value = v;
      s.linkObj = link;
      s.linkName = link ? QorSpm::NameId(QorUnicodeString("n")) : 0;
      return s;
    };
    QorSpm::Slot stale = copy("s", QorSpm::Value::MakeStr(QorUnicodeString("stale")));
    QorSpm::Slot owning = copy("comp", QorSpm::Value::MakeObj(O(later)));
    QorSpm::Slot listing = copy("refs", QorSpm::Value::MakeObj(O(later)));
    QorSpm::Slot linked = copy("n", QorSpm::Value::MakeInt(2), O(source));
    auto& slots = h->Data()->slots;
    const size_t written = slots.size();
    slots.insert(slots.begin() + 1, std::move(stale));
    slots.push_back(std::move(owning));
    slots.push_back(std::move(listing));
    slots.push_back(std::move(linked));
    const std::string former = Written(d, {1, 0}, "Former.QorPart");
    const std::string current = Written(d, {2, 0}, "Current.QorPart");
    slots.erase(slots.begin() + 1);
    slots.resize(written);
    Reset();

    EXPECT_EQ(OpenFile(current).refusal, "SpmFileDamaged");
    Opened o = OpenFile(former);
    ASSERT_TRUE(o.doc) << o.refusal;
    EXPECT_EQ(Warning(o.doc),
              (std::vector<std::string>{"SpmFileRepaired", o.doc->GetStorageName().ToUtf8(), "4 attributes",
                                        "attribute s of Holder, attribute comp of Holder, "
                                        "attribute refs of Holder, attribute n of Holder"}));
    QorISpecObject_var read = Member(o.doc, "Holder");
    std::vector<std::string> names{"s", "comp", "refs", "n"};
    for (int i = 0; i < fillers; ++i) names.push_back("f" + std::to_string(i));
    EXPECT_EQ(AttrNames(read), names);
    QorSpm::Obj* r = O(read);
    EXPECT_EQ(Attr(read, "s")->GetString(0).ToUtf8(), "read");
    EXPECT_EQ(SlotOf(r, "comp")->value.ObjPtr(), O(Member(o.doc, "First")));
    EXPECT_EQ(O(Member(o.doc, "First"))->Data()->father, r);
    EXPECT_EQ(O(Member(o.doc, "Later"))->Data()->father, nullptr);
    ASSERT_TRUE(SlotOf(r, "refs")->list);
    EXPECT_EQ(SlotOf(r, "refs")->list->size(), 1u);
    EXPECT_EQ(SlotOf(r, "refs")->list->front().ObjPtr(), O(Member(o.doc, "Source")));
    EXPECT_EQ(SlotOf(r, "n")->value.i, 1);
    EXPECT_FALSE(SlotOf(r, "n")->linkObj);
    Reset();
  }
}

// Two features of one name a former writer wrote: a redo attached again an object the rebuild after the undo
// had made anew under its name, and the document went on with one of them. The one the document reaches from
// its roots is kept, whichever was written first; when it reaches neither, the first; when it reaches both,
// the file stays refused.
TEST_F(FormerDocumentTest, TwoObjectsOfOneNameKeepTheOneTheDocumentReaches)
{
  struct Parts {
    QorISpecObject_var holder, first, later, unreached, child;
  };
  struct Case {
    const char* what;
    std::function<void(Parts&)> make;
    const char* kept;  // "First", "Later", or null: refused
  };
  auto set = [](const QorISpecObject_var& o, const char* name, const QorISpecObject_var& v) {
    Attr(o, name)->SetSpecObject(v, 0, 0, 0);
  };
  const Case cases[] = {
      {"the later one reached", [&](Parts& p) { set(p.holder, "next", p.later); }, "Later"},
      {"the first one reached", [&](Parts& p) { set(p.holder, "next", p.first); }, "First"},
      {"neither reached", [&](Parts&) {}, "First"},
      {"both reached",
       [&](Parts& p) {
         set(p.holder, "next", p.first);
         set(p.holder, "comp", p.later);
       },
       nullptr},
      {"reached as an owned object", [&](Parts& p) { set(p.holder, "comp", p.later); }, "Later"},
      {"reached through a link", [&](Parts& p) { Attr(p.holder, "in")->Link(Attr(p.later, "out"), 0); }, "Later"},
      {"reached through an object reached",
       [&](Parts& p) {
         set(p.holder, "next", p.child);
         set(p.child, "next", p.later);
       },
       "Later"},
      {"the other held by an object nothing reaches",
       [&](Parts& p) {
         set(p.holder, "next", p.later);
         set(p.unreached, "next", p.first);
       },
       "Later"},
      {"the other owning an object",
       [&](Parts& p) {
         set(p.holder, "next", p.later);
         set(p.first, "comp", p.child);
       },
       "Later"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QorIContainer_var c;
    QorDocument* d = NewPart(c);
    QorISpecObject_var su = StartUp(c, "SpmNode");
    Add(su, "next", tk_specobject);
    Add(su, "comp", tk_component);
    Add(su, "in", tk_integer);
    Add(su, "out", tk_integer);
    Parts p;
    p.holder = New(su, c, "Holder");
    p.first = New(su, c, "Twin");
    p.unreached = New(su, c, "Unreached");
    p.child = New(su, c, "Child");
    p.later = New(su, c, "Later");
    d->AddRoot(p.holder);
    Attr(p.first, "out")->SetInteger(1, 0);
    Attr(p.later, "out")->SetInteger(2, 0);
    k.make(p);
    const size_t members = MemberCount(d);
    // Named as the first one behind the modeler's back while written.
    O(p.later)->Data()->name = QorUnicodeString("Twin");
    const std::string former = Written(d, {1, 0}, "Former.QorPart");
    const std::string current = Written(d, {2, 0}, "Current.QorPart");
    O(p.later)->Data()->name = QorUnicodeString("Later");
    p = Parts();
    Reset();

    Opened refused = OpenFile(current);
    EXPECT_EQ(refused.refusal, "SpmFileDamaged");
    ASSERT_EQ(refused.parameters.size(), 2u);
    EXPECT_EQ(refused.parameters[1], "two objects of a container have the same name");
    Opened o = OpenFile(former);
    if (!k.kept) {
      EXPECT_EQ(o.refusal, "SpmFileDamaged");
      ASSERT_EQ(o.parameters.size(), 2u);
      EXPECT_EQ(o.parameters[1], refused.parameters[1]);
      EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 0);
      Reset();
      continue;
    }
    ASSERT_TRUE(o.doc) << o.refusal;
    EXPECT_EQ(Warning(o.doc), (std::vector<std::string>{"SpmFileRepaired", o.doc->GetStorageName().ToUtf8(), "1 object",
                                                        "object Twin"}));
    EXPECT_TRUE(o.doc->IsModified());
    EXPECT_EQ(MemberCount(o.doc), members - 1);
    QorISpecObject_var twin = Member(o.doc, "Twin");
    ASSERT_TRUE(twin);
    EXPECT_EQ(Attr(twin, "out")->GetInteger(0), std::string(k.kept) == "First" ? 1 : 2);
    // Nothing holds the dropped one: what held it holds nothing, what it owned has no father.
    QorSpm::Obj* holder = O(Member(o.doc, "Holder"));
    QorSpm::Obj* t = O(twin);
    for (const char* name : {"Holder", "Unreached", "Child"}) {
      QorSpm::Obj* x = O(Member(o.doc, name));
      for (const char* a : {"next", "comp"}) {
        QorSpm::Obj* held = SlotOf(x, a)->value.ObjPtr();
        EXPECT_TRUE(!held || held == t || held == O(Member(o.doc, "Child"))) << name << "." << a;
      }
    }
    EXPECT_EQ(O(Member(o.doc, "Child"))->Data()->father,
              SlotOf(holder, "comp")->value.ObjPtr() == O(Member(o.doc, "Child")) ? holder : nullptr);
    if (QorSpm::Obj* linked = SlotOf(holder, "in")->linkObj.Get()) {
      EXPECT_EQ(linked, t);
    }
    // Saved again, it opens as it is.
    const std::string repaired = DumpDocument(o.doc);
    const std::string saved = dir + "/Saved.QorPart";
    QorDocumentServices::SaveAs(o.doc, QorUnicodeString(saved));
    Reset();
    Opened back = OpenFile(saved);
    ASSERT_TRUE(back.doc) << back.refusal;
    EXPECT_TRUE(Warning(back.doc).empty());
    EXPECT_EQ(DumpDocument(back.doc), repaired);
    Reset();
  }
}
