// Document files: round trips, refusal of damaged or foreign files, atomic saving.
#include "QorTestSupport.h"
#include "Kernbase/QorCrc32.h"
#include "SpecTestSupport.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorSpecInternal.h"
#include "QorSpecStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

std::string DumpDocument(QorDocument* d)
{
  std::ostringstream os;
  QorDocData* dd = d->Data();
  os << "document " << dd->type.ToUtf8() << "\n";
  for (QorSpecContainer* c : dd->containers) {
    os << "container " << c->GetLateType() << " catalogues=";
    for (auto& cat : c->catalogs) os << cat.first.ToUtf8() << ";";
    os << "\n";
    for (auto& m : c->members) os << QorSpm::DumpText(m.second);
  }
  os << "roots:";
  for (auto& r : dd->roots) os << " " << QorSpm::AsObj(r.Ptr())->Data()->name.ToUtf8();
  os << "\n";
  return os.str();
}

namespace {
std::string ReadFile(const std::string& p)
{
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& p, const std::string& bytes)
{
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> Entries(const std::string& dir)
{
  std::vector<std::string> r;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") r.push_back(e->d_name);
    closedir(d);
  }
  std::sort(r.begin(), r.end());
  return r;
}

// The message key of the refusal of a file ("" when it loads).
std::string OpenRefusal(const std::string& path)
{
  try {
    QorDocument* d = QorDocumentServices::Open(QorUnicodeString(path));
    QorDocumentServices::Close(d);
  } catch (QorInputError* e) {
    std::string k = e->GetMsgId();
    EXPECT_FALSE(e->GetNLSMessage().IsEmpty());
    e->Flush();
    return k;
  } catch (QorError* e) {
    std::string k = std::string("other:") + e->GetMsgId();
    e->Flush();
    return k;
  }
  return "";
}
}  // namespace

class PersistenceTest : public SpecTest {
protected:

  // A part with every attribute kind, links, lists, owned trees, descendants, early records,
  // instance copies, flags and a link to a product document.
  // At least 5 features: the third is deleted, the fifth copied.
  QorDocument* BuildPart(int features, QorDocument* product)
  {
    QorIContainer_var c;
    QorDocument* d = NewPart(c);
    QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(c));
    QorBaseUnknown* lit = cm->OpenCatalog("Literals.feat", "QorIContainer");
    if (lit) lit->Release();
    // A root of its own: mechanical types get the part modeler's builds when its library is installed.
    QorISpecObject_var base = StartUp(c, "SpmBase");
    Add(base, "ResultIN", tk_specobject, QorAttrIn);
    Add(base, "ResultOUT", tk_specobject, QorAttrOut);
    Add(base, "i", tk_integer, QorAttrIn);
    Add(base, "d", tk_double);
    Add(base, "b", tk_boolean);
    Add(base, "s", tk_string);
    Add(base, "o", tk_octet);
    Add(base, "blob", tk_blob);
    Add(base, "ext", tk_external);
    Add(base, "comp", tk_component, QorAttrIn);
    Add(base, "early", tk_component);
    AddList(base, "refs", tk_specobject, QorAttrIn);
    AddList(base, "reals", tk_double);
    AddList(base, "names", tk_string);
    QorISpecObject_var derived = StartUp(c, "SpmDerived", "SpmBase");
    Add(derived, "extra", tk_specobject, QorAttrOut);
    Attr(derived, "d")->SetQuality(QorAttrOut);
    derived->MakeDefinitionReady();
    QorISpecObject_var pocket = StartUp(c, "SpmOther");  // a third type, with few attributes
    Add(pocket, "ResultIN", tk_specobject, QorAttrIn);
    Add(pocket, "ResultOUT", tk_specobject, QorAttrOut);
    pocket->MakeDefinitionReady();

    QorISpecObject_var productRoot;
    if (product) productRoot = QorISpecObject_var(product->GetRoots()[1].Ptr());
    QorEarlyFeatContainer ec(c);
    std::vector<QorISpecObject_var> all;
    for (int k = 0; k < features; ++k) {
      QorISpecObject_var f = New(k % 7 == 3 ? pocket : (k % 2 ? derived : base), c);
      if (!Attr(f, "i")) {  // pockets: a few attributes of their own
        Add(f, "i", tk_integer, QorAttrIn);
        AddList(f, "refs", tk_specobject, QorAttrIn);
      } else {
        Attr(f, "d")->SetDouble(k * 0.1 - 3.0, 0);
        Attr(f, "b")->SetBoolean(k % 3 == 0, 0);
        Attr(f, "s")->SetString(QorUnicodeString(("Feature \xc3\xa9\xe2\x82\xac " + std::to_string(k)).c_str()), 0);
        Attr(f, "o")->SetOctet(k % 256, 0);
        unsigned char bytes[5] = {0, 1, 2, 255, static_cast<unsigned char>(k)};
        if (k % 5 == 0) Attr(f, "blob")->SetBlob("QorBody", bytes, sizeof bytes);
        QorListValdouble reals{double(k), -0.0, 1e300, 1.0 / 3.0};
        Attr(f, "reals")->SetListDouble(reals);
        Attr(f, "names")->SetString("a", 0);
        Attr(f, "names")->SetString("", 0);
        QorISpecObject_var comp = New(base, c);
        Attr(f, "comp")->SetSpecObject(comp, 0, 0, 0);
        QorISpecObject_var sub = New(base, c);
        Attr(comp, "comp")->SetSpecObject(sub, 0, 0, 0);
        Attr(sub, "refs")->SetSpecObject(f, 0, 0, 0);
        if (productRoot && k % 10 == 1) Attr(f, "ext")->SetExternal(productRoot);
        if (k % 9 == 2) {
          auto* e = new QorSpmTestEarly("SpmRec", &ec);
          QorIEarlySpec_var es(static_cast<QorBaseUnknown*>(e));
          es->SetSpecObject(comp, 1, 0, 0);
          es->SetSpecObject(f, 2, 0, 0);
          es->SetDouble(k + 0.5, 1);
          es->SetInteger(-k, 1);
          es->SetBoolean(1, 1);
          Attr(f, "early")->SetSpecObject(e, 0, 0, 0);
          e->Release();
        }
        Attr(f, "refs")->SetAttrFlag(k);
        Attr(f, "s")->SetBehaviour(k % 2);
      }
      Attr(f, "i")->SetInteger(k * 1000 - 7, 0);
      if (!all.empty()) {
        Attr(f, "refs")->SetSpecObject(all.back(), 0, 0, 0);
        if (k % 4 == 0) Attr(f, "refs")->SetSpecObject(all.front(), 0, 0, 0);
      }
      if (k % 11 == 5 && Attr(f, "extra")) Attr(f, "extra")->Link(Attr(all[size_t(k / 2)], "ResultOUT"), 0);
      if (k % 13 == 6) {
        Add(f, "instanceOnly", tk_integer)->SetInteger(k, 0);
        QorINewDescendants_var(static_cast<QorBaseUnknown*>(f))->AddChild(New(base, c));
      }
      if (!all.empty()) Attr(f, "ResultIN")->Link(Attr(all.back(), "ResultOUT"), 0);
      all.push_back(f);
    }
    // A deleted feature leaves a gap in the tags; an instance copy of a feature with its tree.
    QorListValQorBaseUnknown_var del;
    del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(all[2])));
    EXPECT_EQ(QorSpecDelete(del), S_OK);
    Obj(QorSpecInstantiateReference(all[4], c, "Instance"));
    return d;
  }

  TempDir tmp;  // removed with its content after the documents are closed
  const std::string dir = tmp.Path();
};

TEST_F(PersistenceTest, ADocumentRoundTripsWithNothingLost)
{
  QorDocument* product = QorDocumentServices::New("QorProduct");
  std::string productPath = dir + "/Pipe.QorProduct";
  QorDocumentServices::SaveAs(product, QorUnicodeString(productPath));
  QorDocument* part = BuildPart(300, product);
  std::string path = dir + "/Part1.QorPart";
  EXPECT_TRUE(part->IsModified());
  QorDocumentServices::SaveAs(part, QorUnicodeString(path));
  EXPECT_TRUE(part->IsSaved());
  EXPECT_FALSE(part->IsModified());
  EXPECT_EQ(part->GetStorageName().ToUtf8(), path);
  std::string before = DumpDocument(part);
  uint32_t nextTag = part->Data()->containers[0]->nextTag;

  // A fresh session: the pointed product document is found at its path.
  Reset();
  QorDocument* loaded = QorDocumentServices::Open(QorUnicodeString(path));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(DumpDocument(loaded), before);
  EXPECT_FALSE(loaded->IsModified());
  EXPECT_TRUE(loaded->IsSaved());
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 2);
  EXPECT_TRUE(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(productPath)));
  // Opening it again answers the loaded document.
  EXPECT_EQ(QorDocumentServices::Open(QorUnicodeString(path)), loaded);

  // Saving the loaded document again gives the same bytes.
  std::string again = dir + "/Again.QorPart";
  QorDocumentServices::SaveAs(loaded, QorUnicodeString(again));
  EXPECT_EQ(ReadFile(again), ReadFile(path));

  // The loaded model works: links read through, updates run, new tags follow the old ones.
  QorIContainer_var c(loaded->GetSpecContainer());
  static_cast<QorIContainer*>(c)->Release();
  QorISpecObject_var f10 = Obj(c->FindMemberByName("SpmDerived.2"));
  ASSERT_TRUE(f10);
  EXPECT_TRUE(Obj(Attr(f10, "ResultIN")->GetLinkedAttribute()));
  EXPECT_EQ(f10->Update(QorIDomain_var()), 0);
  QorISpecObject_var base = Obj(FindStartUp("QorISpecObject", "SpmBase", "SpmBase", c));
  QorISpecObject_var fresh = New(base, c);
  EXPECT_EQ(QorMfGetDiezele(fresh), nextTag);
}

// A copy written elsewhere leaves the document as it was (path, name, modified state, change count, undo log,
// the documents it points to) and opens as a hidden document: the same content, found by its path, listed
// nowhere, pointing to the documents already loaded and loading none.
TEST_F(PersistenceTest, ACopyIsWrittenAsideAndOpensHidden)
{
  QorDocument* product = QorDocumentServices::New("QorProduct");
  const std::string productPath = dir + "/Pipe.QorProduct";
  QorDocumentServices::SaveAs(product, QorUnicodeString(productPath));
  QorDocument* part = BuildPart(40, product);
  const std::string path = dir + "/Part1.QorPart";
  QorDocumentServices::SaveAs(part, QorUnicodeString(path));
  const std::string saved = ReadFile(path);
  QorIContainer_var c(part->GetSpecContainer());
  static_cast<QorIContainer*>(c)->Release();
  Attr(New(StartUp(c, "SpmBase"), c), "i")->SetInteger(5, 0);  // changed since saved
  ASSERT_TRUE(part->IsModified());
  const uint64_t changes = part->GetChangeCount();
  const long entries = QorUndoLog::GetEntryCount();
  const std::vector<QorUnicodeString> pointed = part->Data()->pointed;
  const std::string copyPath = dir + "/copy.QorPart";

  QorDocumentServices::WriteCopy(part, QorUnicodeString(copyPath));
  EXPECT_EQ(part->GetStorageName().ToUtf8(), path);
  EXPECT_EQ(part->GetName().ToUtf8(), "Part1.QorPart");
  EXPECT_TRUE(part->IsModified());
  EXPECT_EQ(part->GetChangeCount(), changes);
  EXPECT_EQ(QorUndoLog::GetEntryCount(), entries);
  EXPECT_EQ(part->Data()->pointed, pointed);
  EXPECT_EQ(ReadFile(path), saved);
  // Refused: onto the file of an open document (its own included), into no folder.
  for (const std::string& at : {path, productPath})
    EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::WriteCopy(part, QorUnicodeString(at)); }),
              "SpmSaveOpenElsewhere") << at;
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::WriteCopy(part, QorUnicodeString(dir + "/no/P.QorPart")); }),
            "SpmSaveWrite");
  EXPECT_EQ(ReadFile(path), saved);

  QorDocument* copy = QorDocumentServices::OpenHidden(QorUnicodeString(copyPath));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, part);
  EXPECT_TRUE(copy->IsHidden());
  EXPECT_FALSE(part->IsHidden());
  EXPECT_EQ(DumpDocument(copy), DumpDocument(part));
  QorSession* session = QorSession::GetPtrSession();
  EXPECT_EQ(session->GetDocumentCount(), 2);
  EXPECT_EQ(session->GetDocument(1), product);
  EXPECT_EQ(session->GetDocument(2), part);
  EXPECT_EQ(session->GetDocument(3), nullptr);
  for (QorDocument* d : session->ListDocuments()) EXPECT_NE(d, copy);
  EXPECT_EQ(session->FindDocument(copy->GetStorageName()), copy);
  // A hidden open never answers a loaded document.
  QorDocument* none = nullptr;
  QorUnicodeString message;
  EXPECT_EQ(QorDocumentServices::OpenHidden(QorUnicodeString(path), none, &message), E_FAIL);
  EXPECT_FALSE(none);
  EXPECT_FALSE(message.IsEmpty());
  EXPECT_EQ(QorDocumentServices::Close(copy), S_OK);
  EXPECT_EQ(session->FindDocument(QorUnicodeString(copyPath)), nullptr);

  // Alone in a new session, the copy loads none of the documents it points to.
  Reset();
  copy = QorDocumentServices::OpenHidden(QorUnicodeString(copyPath));
  ASSERT_TRUE(copy);
  EXPECT_EQ(session->FindDocument(QorUnicodeString(productPath)), nullptr);
  EXPECT_EQ(session->GetDocumentCount(), 0);
}

TEST_F(PersistenceTest, DamagedTruncatedAndForeignFilesAreRefused)
{
  QorDocument* part = BuildPart(40, nullptr);
  std::string path = dir + "/Good.QorPart";
  QorDocumentServices::SaveAs(part, QorUnicodeString(path));
  Reset();
  std::string good = ReadFile(path);
  ASSERT_GT(good.size(), 100u);
  std::string bad = dir + "/Bad.QorPart";

  struct Case {
    std::string bytes;
    const char* key;
  };
  std::vector<Case> cases;
  for (size_t n : {size_t(0), size_t(7), size_t(39), size_t(40), good.size() / 2, good.size() - 1})
    cases.push_back({good.substr(0, n), n < 8 ? "SpmFileNotDocument" : "SpmFileTruncated"});
  for (size_t pos : {size_t(12), size_t(20), size_t(45), good.size() / 3, good.size() - 2}) {
    std::string b = good;
    b[pos] = char(b[pos] ^ 0x5A);
    cases.push_back({b, "SpmFileCorrupted"});
  }
  cases.push_back({"solid\nfacet normal 0 0 1\n", "SpmFileNotDocument"});
  cases.push_back({good + "trailing", "SpmFileDamaged"});
  {  // a newer format
    std::string b = good;
    b[8] = char(QorSpm::kFormatMajor + 1);
    uint32_t crc = QorCrc32(b.data(), 36);
    for (int i = 0; i < 4; ++i) b[size_t(36 + i)] = char((crc >> (8 * i)) & 0xFF);
    cases.push_back({b, "SpmFileVersion"});
  }
  {  // a record this version does not know, checksums intact
    std::string body = good.substr(40);
    std::string end = body.substr(body.size() - 2);  // the end record: tag and empty length
    body = body.substr(0, body.size() - 2) + std::string("\x4D\x01\x00", 3) + end;
    cases.push_back({QorSpm::FrameFile(body, 0), "SpmFileUnknownField"});
  }
  for (auto& k : cases) {
    WriteFile(bad, k.bytes);
    EXPECT_EQ(OpenRefusal(bad), k.key) << "size " << k.bytes.size();
    EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 0);
  }
  EXPECT_EQ(OpenRefusal(dir + "/missing.QorPart"), "SpmFileOpen");
  EXPECT_EQ(OpenRefusal(dir), "SpmFileOpen");
}

TEST_F(PersistenceTest, MutatedBodiesWithValidChecksumsAreRefusedWithoutCrashing)
{
  QorDocument* part = BuildPart(12, nullptr);
  std::string path = dir + "/Fuzz.QorPart";
  QorDocumentServices::SaveAs(part, QorUnicodeString(path));
  Reset();
  std::string good = ReadFile(path);
  std::string body = good.substr(40);
  std::mt19937 rng(20240612);
  int refused = 0, loaded = 0;
  for (int round = 0; round < 400; ++round) {
    std::string b = body;
    int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      size_t pos = rng() % b.size();
      switch (rng() % 3) {
        case 0: b[pos] = char(rng()); break;
        case 1: b[pos] = char(0xFF); break;
        default: b.erase(pos, 1 + rng() % 4); break;
      }
    }
    WriteFile(path, QorSpm::FrameFile(b, 0));
    std::string r = OpenRefusal(path);
    if (r.empty()) ++loaded;
    else {
      EXPECT_TRUE(r.rfind("Spm", 0) == 0) << r;
      ++refused;
    }
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(refused + loaded, 400);
}

TEST_F(PersistenceTest, SavingIsAtomicAndRespectsReadOnly)
{
  QorDocument* part = BuildPart(20, nullptr);
  std::string path = dir + "/Atomic.QorPart";
  EXPECT_TRUE(Raises<QorInputError>([&] { QorDocumentServices::Save(part); }) == "SpmSaveNeverSaved");
  QorDocumentServices::SaveAs(part, QorUnicodeString(path));
  std::string saved = ReadFile(path);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Atomic.QorPart"}));

  // More content, then a full disk during the save: the former file stays, no temporary is left.
  QorIContainer_var c(part->GetSpecContainer());
  static_cast<QorIContainer*>(c)->Release();
  QorISpecObject_var base = Obj(FindStartUp("QorISpecObject", "SpmBase", "SpmBase", c));
  for (int i = 0; i < 200; ++i) Attr(New(base, c), "s")->SetString("filler filler filler filler", 0);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = saved.size();
  setrlimit(RLIMIT_FSIZE, &small);
  std::string key = Raises<QorInputError>([&] { QorDocumentServices::Save(part); });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(key, "SpmSaveWrite");
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Atomic.QorPart"}));
  EXPECT_TRUE(part->IsModified());

  // A path that cannot be replaced: nothing is written.
  ::mkdir((dir + "/Folder.QorPart").c_str(), 0755);
  ::close(::open((dir + "/Folder.QorPart/x").c_str(), O_CREAT | O_WRONLY, 0644));
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::SaveAs(part, QorUnicodeString(dir + "/Folder.QorPart")); }),
            "SpmSaveWrite");
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::SaveAs(part, QorUnicodeString(dir + "/no/such/dir/P.QorPart")); }),
            "SpmSaveWrite");
  ::unlink((dir + "/Folder.QorPart/x").c_str());
  ::rmdir((dir + "/Folder.QorPart").c_str());

  QorDocumentServices::Save(part);
  EXPECT_FALSE(part->IsModified());
  part->SetReadOnly(true);
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::Save(part); }), "SpmSaveReadOnly");
  QorUnicodeString message;
  EXPECT_EQ(QorDocumentServices::Save(part, &message), E_FAIL);
  EXPECT_FALSE(message.IsEmpty());
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Atomic.QorPart"}));
}

TEST_F(PersistenceTest, ACatalogueFileProvidesItsStartups)
{
  QorIContainer_var c;
  QorDocument* d = NewPart(c);
  QorISpecObject_var t = StartUp(c, "FileType", "MechanicalFormFeature");
  Add(t, "fromFile", tk_double);
  // Only startups go into a catalogue file.
  for (auto& r : d->GetRoots()) {
    QorListValQorBaseUnknown_var del;
    del.Append(r);
    EXPECT_EQ(QorSpecDelete(del), S_OK);
  }
  d->Data()->roots.RemoveAll();
  QorDocumentServices::SaveAs(d, QorUnicodeString(dir + "/SpmFile.feat"));
  Reset();
  setenv("QOR_CATALOG_PATH", dir.c_str(), 1);
  QorIContainer_var c2;
  NewPart(c2);
  QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(c2));
  QorBaseUnknown* cat = cm->OpenCatalog("SpmFile.feat", "QorIContainer");
  unsetenv("QOR_CATALOG_PATH");
  ASSERT_TRUE(cat);
  cat->Release();
  QorISpecObject_var fromFile = Obj(FindStartUp("QorISpecObject", "FileType", "FileType", c2));
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(Attr(New(fromFile, c2), "fromFile"));
  EXPECT_EQ(fromFile->IsSubTypeOf("MechanicalShapeFeature"), 1);
}

TEST_F(PersistenceTest, LinksToOtherDocumentsSurviveClosingAndLoading)
{
  QorDocument* product = QorDocumentServices::New("QorProduct");
  std::string productPath = dir + "/Pipe.QorProduct";
  QorDocumentServices::SaveAs(product, QorUnicodeString(productPath));
  QorISpecObject_var target(product->GetRoots()[1].Ptr());
  QorIContainer_var c;
  QorDocument* part = NewPart(c);
  QorISpecObject_var su = StartUp(c, "SpmLinker");
  Add(su, "ext", tk_external);
  Add(su, "ref", tk_specobject);
  QorISpecObject_var f = New(su, c, "Linker");
  Attr(f, "ext")->SetExternal(target);
  Attr(f, "ref")->SetSpecObject(target, 0, 0, 0);
  QorIDocLinks_var links(static_cast<QorBaseUnknown*>(part));
  QorListValQorUnicodeString linked = links->ListLinkedDocuments();
  ASSERT_EQ(linked.Size(), 1);
  EXPECT_EQ(linked[1].ToUtf8(), productPath);
  QorListValQorUnicodeString pointing;
  QorIDocLinks_var(static_cast<QorBaseUnknown*>(product))->IsPointedBy(pointing);
  EXPECT_EQ(pointing.Size(), 1);

  // Closing the pointed document leaves unresolved links that are saved as they are. The holder's change
  // stamp stays; the link epoch moves, so what was read through the links is read again.
  const unsigned long long stamp = QorSpecGetChangeStamp(f.Ptr()), epoch = QorSpecGetLinkEpoch();
  QorDocumentServices::Close(product);
  target = QorISpecObject_var();
  EXPECT_EQ(QorSpecGetChangeStamp(f.Ptr()), stamp);
  EXPECT_GT(QorSpecGetLinkEpoch(), epoch);
  EXPECT_EQ(Obj(Attr(f, "ref")->GetSpecObject(0)), QorISpecObject_var());
  EXPECT_EQ(Attr(f, "ext")->GetExternal(), nullptr);
  std::string partPath = dir + "/Linker.QorPart";
  QorDocumentServices::SaveAs(part, QorUnicodeString(partPath));
  Reset();

  // Loading the pointing document loads the pointed one from its path and resolves the links.
  QorDocument* loaded = QorDocumentServices::Open(QorUnicodeString(partPath));
  QorDocument* loadedProduct = QorSession::GetPtrSession()->FindDocument(QorUnicodeString(productPath));
  ASSERT_TRUE(loadedProduct);
  QorIContainer_var lc(loaded->GetSpecContainer());
  static_cast<QorIContainer*>(lc)->Release();
  QorISpecObject_var lf = Obj(lc->FindMemberByName("Linker"));
  QorISpecObject_var root(loadedProduct->GetRoots()[1].Ptr());
  EXPECT_EQ(Obj(Attr(lf, "ref")->GetSpecObject(0)), root);
  QorBaseUnknown* ext = Attr(lf, "ext")->GetExternal();
  ASSERT_TRUE(ext);
  EXPECT_EQ(ext->GetImpl(), static_cast<QorBaseUnknown*>(root)->GetImpl());
  ext->Release();

  // Without the pointed file the document still loads; opening the pointed one later resolves.
  Reset();
  std::string moved = dir + "/Moved.QorProduct";
  ::rename(productPath.c_str(), moved.c_str());
  loaded = QorDocumentServices::Open(QorUnicodeString(partPath));
  lc = QorIContainer_var(loaded->GetSpecContainer());
  static_cast<QorIContainer*>(lc)->Release();
  lf = Obj(lc->FindMemberByName("Linker"));
  EXPECT_EQ(Attr(lf, "ext")->GetExternal(), nullptr);
  ::rename(moved.c_str(), productPath.c_str());
  const unsigned long long unresolved = QorSpecGetLinkEpoch();
  loadedProduct = QorDocumentServices::Open(QorUnicodeString(productPath));
  EXPECT_GT(QorSpecGetLinkEpoch(), unresolved);
  root = QorISpecObject_var(loadedProduct->GetRoots()[1].Ptr());
  EXPECT_EQ(Obj(Attr(lf, "ref")->GetSpecObject(0)), root);
}

// A chain of documents (part -> part -> product) loads through its links whether the pointed files are
// read ahead or not: a damaged file deeper in the chain stays unloaded and leaves its links unresolved, and
// a file changed between two opens loads as it is now.
TEST_F(PersistenceTest, PointedDocumentsLoadAsTheirFilesAreNow)
{
  QorDocument* product = QorDocumentServices::New("QorProduct");
  std::string productPath = dir + "/Chain.QorProduct", middlePath = dir + "/Middle.QorPart",
              topPath = dir + "/Top.QorPart";
  QorDocumentServices::SaveAs(product, QorUnicodeString(productPath));
  QorISpecObject_var root(product->GetRoots()[1].Ptr());
  auto linker = [&](const std::string& path, QorBaseUnknown* target, double length) {
    QorIContainer_var c;
    QorDocument* part = NewPart(c);
    QorISpecObject_var su = StartUp(c, "SpmChained");
    Add(su, "ext", tk_external);
    Add(su, "length", tk_double);
    QorISpecObject_var f = New(su, c, "Chained");
    Attr(f, "ext")->SetExternal(target);
    Attr(f, "length")->SetDouble(length, 0);
    QorDocumentServices::SaveAs(part, QorUnicodeString(path));
    return f;
  };
  QorISpecObject_var middle = linker(middlePath, root, 1.0);
  linker(topPath, middle, 2.0);
  middle = root = QorISpecObject_var();
  Reset();
  auto chained = [](const std::string& path) {
    QorDocument* d = QorSession::GetPtrSession()->FindDocument(QorUnicodeString(path));
    if (!d) return QorISpecObject_var();
    QorIContainer_var c(d->GetSpecContainer());
    static_cast<QorIContainer*>(c)->Release();
    return Obj(c->FindMemberByName("Chained"));
  };
  auto linked = [](const QorISpecObject_var& f) {
    QorBaseUnknown* t = Attr(f, "ext")->GetExternal();
    if (t) t->Release();
    return t != nullptr;
  };

  const std::string good = ReadFile(productPath);
  std::string damaged = good;
  damaged[good.size() / 2] = char(damaged[good.size() / 2] ^ 0x5A);
  WriteFile(productPath, damaged);
  QorDocumentServices::Open(QorUnicodeString(topPath));
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 2);
  EXPECT_FALSE(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(productPath)));
  ASSERT_TRUE(chained(middlePath));
  EXPECT_TRUE(linked(chained(topPath)));
  EXPECT_FALSE(linked(chained(middlePath)));
  Reset();

  // Repaired, and the middle part saved again with another length: both are read as they are now.
  WriteFile(productPath, good);
  QorDocumentServices::Open(QorUnicodeString(middlePath));
  Attr(chained(middlePath), "length")->SetDouble(5.0, 0);
  QorDocumentServices::Save(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(middlePath)));
  Reset();
  QorDocumentServices::Open(QorUnicodeString(topPath));
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 3);
  EXPECT_TRUE(linked(chained(topPath)));
  EXPECT_TRUE(linked(chained(middlePath)));
  EXPECT_EQ(Attr(chained(middlePath), "length")->GetDouble(0), 5.0);
}

// An ownership chain of any depth saves and loads in time linear in its length; objects that own one
// another in a cycle are refused.
TEST_F(PersistenceTest, DeepOwnershipChainsLoadAndCyclesAreRefused)
{
  QorIContainer_var c;
  QorDocument* d = NewPart(c);
  QorISpecObject_var su = StartUp(c, "SpmNode");
  Add(su, "comp", tk_component);
  const int depth = 200000;
  // Made from the bottom up: each new father has no ancestor to check.
  QorISpecObject_var top = New(su, c);
  for (int i = 1; i < depth; ++i) {
    QorISpecObject_var father = New(su, c, i + 1 == depth ? "Top" : "");
    Attr(father, "comp")->SetSpecObject(top, 0, 0, 0);
    top = father;
  }
  std::string path = dir + "/Deep.QorPart";
  QorDocumentServices::SaveAs(d, QorUnicodeString(path));
  top = QorISpecObject_var();
  Reset();
  QorDocument* loaded = QorDocumentServices::Open(QorUnicodeString(path));
  QorIContainer_var lc(loaded->GetSpecContainer());
  static_cast<QorIContainer*>(lc)->Release();
  QorSpm::Obj* o = QorSpm::AsObj(Obj(lc->FindMemberByName("Top")));
  ASSERT_TRUE(o);
  int length = 1;
  while (QorSpm::Slot* s = QorSpm::GetSlot(o, QorSpm::NameId(QorUnicodeString("comp")))) {
    QorSpm::Obj* child = s->value.ObjPtr();
    if (!child) break;
    EXPECT_EQ(child->Data()->father, o);
    o = child;
    ++length;
  }
  EXPECT_EQ(length, depth);

  // Two objects owning each other (made behind the modeler's back) are refused at load.
  Reset();
  QorIContainer_var c2;
  QorDocument* d2 = NewPart(c2);
  QorISpecObject_var su2 = StartUp(c2, "SpmNode");
  Add(su2, "comp", tk_component);
  QorISpecObject_var a = New(su2, c2, "A"), b = New(su2, c2, "B");
  Attr(a, "comp")->SetSpecObject(b, 0, 0, 0);
  QorSpm::GetSlot(QorSpm::AsObj(b), QorSpm::NameId(QorUnicodeString("comp")))->value =
      QorSpm::Value::MakeObj(QorSpm::AsObj(a));
  std::string cyclic = dir + "/Cyclic.QorPart";
  // Its save is refused (the file written is read back first) and leaves no file.
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::SaveAs(d2, QorUnicodeString(cyclic)); }),
            "SpmSaveUnreadable");
  EXPECT_TRUE(ReadFile(cyclic).empty());
  // Written all the same, as the writer writes it.
  QorSpm::SaveScope scope;
  scope.doc = d2->Data();
  scope.policy = QorSpm::SaveScope::Foreign;
  uint32_t records = 0;
  const std::string body = QorSpm::WriteBody(scope, records);
  WriteFile(cyclic, QorSpm::FrameFile(body, records));
  QorSpm::GetSlot(QorSpm::AsObj(b), QorSpm::NameId(QorUnicodeString("comp")))->value = QorSpm::Value();
  Reset();
  EXPECT_EQ(OpenRefusal(cyclic), "SpmFileDamaged");
}

TEST_F(PersistenceTest, OpeningADocumentResolvesTheLinksOfEveryHolderInTheSession)
{
  QorDocument* product = QorDocumentServices::New("QorProduct");
  std::string productPath = dir + "/Held.QorProduct";
  QorDocumentServices::SaveAs(product, QorUnicodeString(productPath));
  QorISpecObject_var target(product->GetRoots()[1].Ptr());
  // Holders in two documents; one of them deleted while the product is closed, then brought back.
  QorIContainer_var ca, cb;
  NewPart(ca);
  NewPart(cb);
  auto linker = [&](const QorIContainer_var& c, const char* name) {
    QorISpecObject_var su = Obj(FindStartUp("QorISpecObject", "SpmHolder", "SpmHolder", c));
    if (!su) {
      su = StartUp(c, "SpmHolder");
      Add(su, "ext", tk_external);
    }
    QorISpecObject_var f = New(su, c, name);
    Attr(f, "ext")->SetExternal(target);
    return f;
  };
  QorISpecObject_var kept = linker(ca, "Kept"), deleted = linker(ca, "Deleted"), other = linker(cb, "Other");
  QorUndoLog::Commit();
  QorDocumentServices::Close(product);
  target = QorISpecObject_var();
  QorUndoLog::Begin();
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(deleted)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  QorUndoLog::End();
  auto resolved = [&](const QorISpecObject_var& f) {
    QorBaseUnknown* ext = Attr(f, "ext")->GetExternal();
    if (ext) ext->Release();
    return ext != nullptr;
  };
  for (auto& f : {kept, deleted, other}) EXPECT_FALSE(resolved(f));

  product = QorDocumentServices::Open(QorUnicodeString(productPath));
  EXPECT_TRUE(resolved(kept));
  EXPECT_TRUE(resolved(other));
  EXPECT_FALSE(resolved(deleted));  // out of its container meanwhile

  // Back in its container, it resolves when the product comes again.
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_FALSE(resolved(deleted));
  QorDocumentServices::Close(product);
  product = QorDocumentServices::Open(QorUnicodeString(productPath));
  QorISpecObject_var root(product->GetRoots()[1].Ptr());
  for (auto& f : {kept, deleted, other}) {
    QorBaseUnknown* ext = Attr(f, "ext")->GetExternal();
    ASSERT_TRUE(ext) << f->GetName().ToUtf8();
    EXPECT_EQ(ext->GetImpl(), static_cast<QorBaseUnknown*>(root)->GetImpl());
    ext->Release();
  }
}

// A file without write permission (whoever runs the test) opens read-only and is never replaced; a
// temporary left by a writer killed mid-save, even one that had this process's pid, neither blocks the
// next save nor stays.
TEST_F(PersistenceTest, ReadOnlyFilesAreKeptAndStaleTemporariesRemoved)
{
  QorDocument* part = BuildPart(10, nullptr);
  std::string path = dir + "/Kept.QorPart";
  std::string left = "." + std::string("Kept.QorPart") + ".tmp-" + std::to_string(::getpid()) + "-1";
  WriteFile(dir + "/" + left, "half a document");
  QorDocumentServices::SaveAs(part, QorUnicodeString(path));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Kept.QorPart"}));
  std::string saved = ReadFile(path);

  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  Reset();
  QorDocument* loaded = QorDocumentServices::Open(QorUnicodeString(path));
  EXPECT_TRUE(loaded->IsReadOnly());
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::Save(loaded); }), "SpmSaveReadOnly");
  // Read-only set aside by the caller, the file itself still refuses, and so does a save-as onto it.
  loaded->SetReadOnly(false);
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::Save(loaded); }), "SpmSaveReadOnly");
  QorDocument* other = BuildPart(5, nullptr);
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::SaveAs(other, QorUnicodeString(dir + "/Kept.QorPart")); }),
            "SpmSaveOpenElsewhere");
  QorDocumentServices::Close(loaded);
  EXPECT_EQ(Raises<QorInputError>([&] { QorDocumentServices::SaveAs(other, QorUnicodeString(path)); }),
            "SpmSaveReadOnly");
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Kept.QorPart"}));

  // Writable again: it opens for writing.
  Reset();
  loaded = QorDocumentServices::Open(QorUnicodeString(path));
  EXPECT_FALSE(loaded->IsReadOnly());
  QorDocumentServices::Save(loaded);
}

// Instance copies of a feature holding early records (a single component and a list) are records of
// the same class with the same values, made again on synchronisation, and the document opens again.
TEST_F(PersistenceTest, InstanceCopiesOfEarlyRecordsKeepTheirClassAndOpenAgain)
{
  QorIContainer_var c;
  QorDocument* d = NewPart(c);
  QorISpecObject_var prod = StartUp(c, "SpmProd");
  Add(prod, "early", tk_component);
  AddList(prod, "records", tk_component);
  QorISpecObject_var R = New(prod, c, "Ref"), target = New(prod, c, "Target");
  QorEarlyFeatContainer ec(c);
  auto record = [&](double v) {
    auto* e = new QorSpmTestEarly("SpmRec", &ec);
    QorISpecObject_var s(static_cast<QorBaseUnknown*>(e));
    e->Release();
    QorIEarlySpec_var es(static_cast<QorBaseUnknown*>(s));
    es->SetDouble(v, 1);
    es->SetInteger(int(v * 10), 1);
    es->SetSpecObject(target, 2, 0, 0);
    return s;
  };
  QorISpecObject_var single = record(1.5);
  Attr(R, "early")->SetSpecObject(single, 0, 0, 0);
  Attr(R, "records")->SetSpecObject(record(2.5), 0, 0, 0);
  ASSERT_TRUE(Obj(QorSpecInstantiateReference(R, c, "I1")));
  ASSERT_TRUE(Obj(QorSpecInstantiateReference(R, c, "I2")));
  Attr(R, "records")->SetSpecObject(record(3.5), 0, 0, 0);
  EXPECT_EQ(R->SynchronizeAllInstances(nullptr, nullptr), S_OK);

  // Each early value of the instance: a record of the test class, not the reference's own, same values.
  auto check = [&](const QorIContainer_var& in, const char* name) {
    SCOPED_TRACE(name);
    QorISpecObject_var inst = Obj(in->FindMemberByName(name));
    QorISpecObject_var tgt = Obj(in->FindMemberByName("Target"));
    ASSERT_TRUE(inst && tgt);
    std::vector<std::pair<QorISpecObject_var, double>> got{{Obj(Attr(inst, "early")->GetSpecObject(0)), 1.5}};
    ASSERT_EQ(Attr(inst, "records")->Size(), 2);
    got.emplace_back(Obj(Attr(inst, "records")->GetSpecObject(1)), 2.5);
    got.emplace_back(Obj(Attr(inst, "records")->GetSpecObject(2)), 3.5);
    for (auto& [rec, v] : got) {
      ASSERT_TRUE(rec);
      EXPECT_NE(rec, single);
      EXPECT_TRUE(dynamic_cast<QorSpmTestEarly*>(QorSpecObjectImpl::From(rec)));
      EXPECT_EQ(Obj(rec->GetFather()), inst);
      QorIEarlySpec_var es(static_cast<QorBaseUnknown*>(rec));
      ASSERT_TRUE(es);
      EXPECT_EQ(es->GetDouble(1), v);
      EXPECT_EQ(es->GetInteger(1), int(v * 10));
      EXPECT_EQ(Obj(es->GetSpecObject(2)), tgt);
    }
  };
  check(c, "I1");
  check(c, "I2");

  std::string path = dir + "/Instances.QorPart";
  QorDocumentServices::SaveAs(d, QorUnicodeString(path));
  Reset();
  QorDocument* loaded = nullptr;
  ASSERT_EQ(OpenRefusal(path), "");
  loaded = QorDocumentServices::Open(QorUnicodeString(path));
  ASSERT_TRUE(loaded);
  QorIContainer_var lc(loaded->GetSpecContainer());
  static_cast<QorIContainer*>(lc)->Release();
  check(lc, "I1");
  check(lc, "I2");
  QorISpecObject_var lr = Obj(lc->FindMemberByName("Ref"));
  EXPECT_EQ(lr->SynchronizeAllInstances(nullptr, nullptr), S_OK);
  check(lc, "I1");
  QorListValQorISpecObject_var* copies = QorSpecListAllInstances(Obj(Attr(lr, "early")->GetSpecObject(0)));
  EXPECT_TRUE(copies) << "no instances after reload";
  delete copies;
}

// A holder noted again and again (each unresolved value it receives) keeps a short pending list, and
// its links still resolve when the pointed document opens.
TEST_F(PersistenceTest, HoldersNotedManyTimesStayFewAndStillResolve)
{
  QorDocument* product = QorDocumentServices::New("QorProduct");
  std::string productPath = dir + "/Noted.QorProduct";
  QorDocumentServices::SaveAs(product, QorUnicodeString(productPath));
  QorISpecObject_var target(product->GetRoots()[1].Ptr());
  QorIContainer_var c;
  QorDocument* part = NewPart(c);
  QorISpecObject_var su = StartUp(c, "SpmNoted");
  Add(su, "ext", tk_external);
  QorISpecObject_var a = New(su, c, "A"), b = New(su, c, "B");
  for (auto& f : {a, b}) Attr(f, "ext")->SetExternal(target);
  QorDocumentServices::Close(product);
  target = QorISpecObject_var();

  auto& pending = part->Data()->pendingLinks;
  uint32_t name = QorSpm::FindNameId(QorUnicodeString(productPath));
  ASSERT_NE(name, 0u);
  ASSERT_EQ(pending.count(name), 1u);
  QorSpm::Unresolved u;
  u.document = name;
  for (int i = 0; i < 10000; ++i) QorSpm::NotePending(QorSpm::AsObj(i % 2 ? a : b), u);
  EXPECT_LE(pending[name].size(), 200u);

  product = QorDocumentServices::Open(QorUnicodeString(productPath));
  QorISpecObject_var root(product->GetRoots()[1].Ptr());
  for (auto& f : {a, b}) {
    QorBaseUnknown* ext = Attr(f, "ext")->GetExternal();
    ASSERT_TRUE(ext) << f->GetName().ToUtf8();
    EXPECT_EQ(ext->GetImpl(), static_cast<QorBaseUnknown*>(root)->GetImpl());
    ext->Release();
  }
  EXPECT_EQ(pending.count(name), 0u);
}

// Members are found by tag whether their tags follow one another or lie far apart (as a file may give
// them), in tag order, and no more once erased.
TEST_F(PersistenceTest, MembersAreFoundByTagWhereverTheirTagsLie)
{
  QorIContainer_var c;
  NewPart(c);
  QorISpecObject_var su = StartUp(c, "SpmTagged");
  std::vector<QorISpecObject_var> objs;
  for (int i = 0; i < 6; ++i) objs.push_back(New(su, c));
  std::vector<QorSpm::Obj*> o;
  for (auto& x : objs) o.push_back(QorSpm::AsObj(x));
  QorSpm::TagIndex index;
  const std::vector<uint32_t> tags = {1, 2, 3000000000u, 7, 70000, 4};
  for (size_t i = 0; i < tags.size(); ++i) index.Set(tags[i], o[i]);
  for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(index.Find(tags[i]), o[i]) << tags[i];
  for (uint32_t none : {0u, 3u, 5000u, 69999u, 3000000001u}) EXPECT_EQ(index.Find(none), nullptr) << none;
  std::vector<uint32_t> walked;
  for (auto& m : index) walked.push_back(m.first);
  EXPECT_EQ(walked, (std::vector<uint32_t>{1, 2, 4, 7, 70000, 3000000000u}));
  // Erased, then set again under other objects; a far tag once the table has grown past it.
  index.Erase(70000);
  index.Erase(2);
  EXPECT_EQ(index.Find(70000), nullptr);
  EXPECT_EQ(index.Find(2), nullptr);
  EXPECT_EQ(index.size(), 4u);
  for (uint32_t t = 100; t < 40000; ++t) index.Set(t, o[5]);
  index.Set(70000, o[1]);
  EXPECT_EQ(index.Find(70000), o[1]);
  EXPECT_EQ(index.Find(3000000000u), o[2]);
  EXPECT_EQ(index.Find(39999), o[5]);
  // The walk merges the table and the far tags in order; members erased during the walk are skipped.
  walked.clear();
  for (auto& m : index) walked.push_back(m.first);
  ASSERT_EQ(walked.size(), index.size());
  EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
  EXPECT_EQ(walked.front(), 1u);
  EXPECT_EQ(walked.back(), 3000000000u);
  size_t visited = 0;
  for (auto it = index.begin(); it != index.end(); ++it, ++visited)
    if (it->first >= 100 && it->first < 40000) index.Erase(it->first + 1);
  EXPECT_EQ(visited, 3u + 19950u + 2u);
  index.Erase(3000000000u);
  EXPECT_EQ(index.Find(3000000000u), nullptr);
}
