/*
 * Opens a fresh part document around each test and gives the tests short ways to create features,
 * look up start-ups and read back attribute links. SetUp binds the document's container, root part
 * and factories to the fixture's fields, and the creating and querying helpers work on those
 * fields, so they need a bound document.
 */
#include "ShmTestFixture.h"

// An empty result means that the call threw no QorError pointer; an exception of another type
// passes through to the caller. The key is copied into a string before the error is flushed.
std::string RaisedKey(const std::function<void()>& iCall)
{
  try {
    iCall();
  } catch (QorError* error) {
    std::string key = error->GetMsgId();
    error->Flush();
    return key;
  }
  return "";
}

QorShmObjDef Def(const char* iName, const char* iParent) { return QorShmObjDef(iName, iName, iParent, iParent); }
QorShmObjDef NoDef() { return QorShmObjDef("None", "None", "None", "None"); }
QorShmAttrMap RefMap(int iFirstPlace, const char* iFirst, int iSecondPlace, const char* iSecond)
{
  return QorShmAttrMap(23, 23, iFirstPlace, iFirst, 0, iSecondPlace, iSecond, 0);
}

void ShmPartTest::SetUp()
{
  // Documents still open from earlier are closed first, so the new part is not created beside
  // them.
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::New("QorPart"));
}

void ShmPartTest::TearDown() { QorSession::GetPtrSession()->CloseAll(); }

void ShmPartTest::Bind(QorDocument* iDocument)
{
  // The container must be set before the two factories, since both are obtained from it.
  doc = iDocument;
  cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
  part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
  factory = QorIShmFactory_var(static_cast<QorBaseUnknown*>(cont));
  startUps = QorIShmStartUpFactory_var(static_cast<QorBaseUnknown*>(cont));
}

QorISpecObject_var ShmPartTest::CreateWall(int iView, const QorListValQorShmAttrMap& iMaps)
{
  QorISpecObject_var wall;
  // A failed creation is recorded without stopping the test, so callers still receive the handle
  // and should check it.
  EXPECT_EQ(factory->CreateFeature(part, iView, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"),
                                   Def("Wall_FP", "ShmSubRoot"), iMaps, wall),
            S_OK);
  return wall;
}

QorISpecObject_var ShmPartTest::CreateAuto()
{
  QorISpecObject_var feature;
  EXPECT_EQ(factory->CreateEvolutiveFeature(part, Def("AutoBend", "ShmEvolutive"), Def("AutoBendGen", "ShmGenerator"),
                                            QorListValQorShmAttrMap(), feature),
            S_OK);
  return feature;
}

QorISpecObject_var ShmPartTest::StartUp(const char* iName)
{
  return QorISpecObject_var(FindStartUp("QorISpecObject", iName, iName, cont), QorAdopt);
}

int ShmPartTest::OwnStartUpCount()
{
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  int count = 0;
  // The list may be null, which counts as zero, and its indices start at 1.
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var((*members)[i])->IsStartUp()) ++count;
  delete members;
  return count;
}

// Gives "missing" without the attribute and "none" without a link. A link to attribute X reads
// "self.X" within the same feature, otherwise the owner's type replaces "self".
std::string ShmPartTest::LinkOf(const QorISpecObject_var& iFeature, const char* iName)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return "missing";
  QorISpecAttribute_var source = QorISpecAttribute_var(a->GetLinkedAttribute(), QorAdopt);
  if (!source) return "none";
  QorISpecObject_var owner = QorISpecObject_var(source->GetOwner(), QorAdopt);
  std::string who = owner == iFeature ? "self" : owner->GetType().ToUtf8();
  return who + "." + source->GetName().ToUtf8();
}

QorISpecObject_var ShmPartTest::Held(const QorISpecObject_var& iFeature, const char* iName)
{
  return QorShmHeld(QorShmAttr(iFeature, iName));
}
