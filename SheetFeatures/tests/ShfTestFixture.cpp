#include "ShfTestFixture.h"

#include "QorShmTraces.h"

#include "Kernbase/QorError.h"

#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorSketcher.h"

std::string RaisedKey(const std::function<void()>& iCall)
{
  try {
    iCall();
  } catch (QorError* error) {
    std::string key = error->GetMsgId();
    error->Flush();
    return key.empty() ? "error" : key;
  }
  return "";
}

void ShfPartTest::SetUp()
{
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::New("QorPart"));
}

void ShfPartTest::TearDown() { QorSession::GetPtrSession()->CloseAll(); }

void ShfPartTest::Bind(QorDocument* iDocument)
{
  doc = iDocument;
  cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
  part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
  factory = QorIShfFactory_var(static_cast<QorBaseUnknown*>(cont));
  startUps = QorIShfStartUpFactory_var(static_cast<QorBaseUnknown*>(cont));
}

QorISpecObject_var ShfPartTest::MakeShePart()
{
  QorISpecObject_var shePart;
  EXPECT_EQ(factory->CreateShePart(part, shePart), 1);
  return shePart;
}

QorISpecObject_var ShfPartTest::Held(const QorISpecObject_var& iFeature, const char* iName)
{
  return QorShmHeld(QorShmAttr(iFeature, iName));
}

QorIRweParm_var ShfPartTest::Parm(const QorISpecObject_var& iFeature, const char* iName)
{
  return QorIRweParm_var(static_cast<QorBaseUnknown*>(Held(iFeature, iName)));
}

double ShfPartTest::Stored(const QorISpecObject_var& iFeature, const char* iName)
{
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(Held(iFeature, iName)));
  return stored ? stored->GetStoredValue() : -1e300;
}

std::vector<std::string> ShfPartTest::AttributesAmong(const QorISpecObject_var& iStartUp,
                                                      const std::vector<std::string>& iNames)
{
  std::vector<std::string> names;
  QorListValQorISpecAttribute_var* attributes = iStartUp->ListAttributes();
  for (int i = 1; attributes && i <= attributes->Size(); ++i) {
    std::string name = (*attributes)[i]->GetName().ToUtf8();
    for (const std::string& n : iNames)
      if (n == name) names.push_back(name);
  }
  delete attributes;
  return names;
}

QorISpecObject_var ShfPartTest::StartUp(const char* iName)
{
  return QorISpecObject_var(FindStartUp("QorISpecObject", iName, iName, cont), QorAdopt);
}

int ShfPartTest::MemberCount()
{
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  int count = members ? members->Size() : 0;
  delete members;
  return count;
}

QorISpecObject_var ShfPartTest::DrawSketch(const QorMathPoint& iOrigin, const QorMathDirection& iH,
                                           const QorMathDirection& iV, const std::function<void(QorISketch*)>& iDraw)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var sketch = sketches->CreateSketch(iOrigin, iH, iV, QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  iDraw(static_cast<QorISketch*>(edit.operator->()));
  edit->CloseEdition(0);
  sketch->Update(QorIDomain_var());
  return sketch;
}
