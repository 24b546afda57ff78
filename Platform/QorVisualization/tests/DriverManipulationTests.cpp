// Driver calls on handles and select-and-move, played on a headless session.
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorDialogAgent.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorUIDriver/QorUIManipulation.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIArrSelectMove3D.h"
#include "QorVisualization/QorManipulator.h"
#include "QorVisualization/QorVisualization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>& Log()
{
  static std::vector<std::string> l;
  return l;
}

// Records the events of a manipulator and the handle position at each Manipulate.
class DriverRecorder : public QorCommand {
public:
  DriverRecorder() : QorCommand(nullptr, "DriverRecorder") {}
  void Watch(QorManipulator* m)
  {
    for (int e = 0; e < QorManipulator::EventCount; ++e)
      AddAnalyseNotificationCB(m, m->GetNotification(QorManipulator::Event(e)), &DriverRecorder::On,
                               reinterpret_cast<void*>(intptr_t(e)));
  }
  void On(QorCommand* iSender, QorNotification*, void* iData)
  {
    auto e = QorManipulator::Event(reinterpret_cast<intptr_t>(iData));
    std::string line = QorManipulator::GetEventName(e);
    if (e == QorManipulator::Event::Manipulate)
      line += " " + std::to_string(int(std::lround(static_cast<QorManipulator*>(iSender)->GetPosition().GetOrigin().GetX())));
    Log().push_back(line);
  }
};

// The part's root moves: it records the calls and hands one handle manager to the owner.
class VisDriverMovablePart : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(VisDriverMovablePart)
public:
  int Init(QorBaseUnknown* iOwner)
  {
    Log().push_back("Init");
    QorI3DCustomHandleManager_var owner(iOwner);
    if (owner) {
      _manager = new QorBaseUnknown;
      owner->AddHandleManager(_manager);
    }
    return 0;
  }
  int End()
  {
    Log().push_back("End");
    if (_manager) _manager->Release();
    _manager = nullptr;
    return 0;
  }
  int BeginMove(const QorMathTransformation& d) { return Record("BeginMove", d); }
  int Move(const QorMathTransformation& d) { return Record("Move", d); }
  int EndMove(const QorMathTransformation& d) { return Record("EndMove", d); }

private:
  int Record(const char* iWhat, const QorMathTransformation& d)
  {
    Log().push_back(std::string(iWhat) + " " + std::to_string(int(std::lround(d.GetVector().GetZ()))));
    return 0;
  }
  QorBaseUnknown* _manager = nullptr;
};
QOR_IMPLEMENT_CLASS(VisDriverMovablePart, QorExtensionAdapter, QorKindDataExtension, "MechanicalPart",
                    "QorVisDriverTests")
QOR_TIE(QorIArrSelectMove3D, VisDriverMovablePart)

// A workshop whose workbench lists the select-and-move interface in its second custom list.
#define QorIVisDriverWorkshopFactory_OPS(X)
QOR_DECLARE_INTERFACE(QorIVisDriverWorkshopFactory, QorIGenericFactory, QorIVisDriverWorkshopFactory_OPS)
QOR_IMPLEMENT_INTERFACE(QorIVisDriverWorkshopFactory, QorIGenericFactory, "{9C41E7A2-5B3F-4D80-A6E1-2F7C9B4D1E38}",
                        "QorVisDriverTests")

class VisDriverWorkshop : public QorBaseUnknown {
  QOR_DECLARE_CLASS(VisDriverWorkshop)
public:
  void CreateCommands() {}
  QorCmdWorkbench* CreateWorkbench() { return nullptr; }
  const char* GetAddinInterface() { return ""; }
  void GetCustomInterfaces(QorListOfIID*, QorListOfIID* oList2)
  {
    if (oList2) oList2->Append(IID_QorIArrSelectMove3D);
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(VisDriverWorkshop, QorBaseUnknown, QorKindClass, "QorNull", "QorVisDriverTests")
QOR_TIE(QorIPrtWksConfiguration, VisDriverWorkshop)

class VisDriverWorkshopFactory : public QorWorkshopFactory {
  QOR_DECLARE_CLASS(VisDriverWorkshopFactory)
public:
  unsigned char Support(const QorUnicodeString& iName) { return iName == "VisMoveWorkshop" ? 1 : 0; }
  QorBaseUnknown* Create(const QorUnicodeString&)
  {
    auto* w = new VisDriverWorkshop;
    void* p = nullptr;
    w->QueryInterface("QorIPrtWksConfiguration", &p);
    w->Release();
    return static_cast<QorBaseUnknown*>(p);
  }
};
QOR_IMPLEMENT_CLASS(VisDriverWorkshopFactory, QorWorkshopFactory, QorKindDataExtension, "QorApplicationFrame",
                    "QorVisDriverTests")
QOR_TIE_PLAIN(QorIVisDriverWorkshopFactory, VisDriverWorkshopFactory)

std::vector<std::string> Names(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// An agent drawn as a bag with a marker; its manipulator is attached to the first bag it builds, whose
// callbacks it registers once.
class VisDriverHandleAgent : public QorDialogAgent {
  QOR_DECLARE_CLASS(VisDriverHandleAgent)
public:
  VisDriverHandleAgent() : QorDialogAgent("VisDriverHandleAgent", 3, 3)
  {
    manipulator = new Qor3DManipulator(this, "Manip", nullptr, 1, 0);
  }
  ~VisDriverHandleAgent() override { manipulator->Release(); }
  QorRep* BuildBag()
  {
    auto* bag = new Qor3DBagRep;
    bag->AddChild(new Qor3DPointRep(QorMathPointf(1, 1, 1), 3));
    if (!attached) {
      attached = true;
      manipulator->AttachTo(bag);
      AddAnalyseNotificationCB(manipulator, manipulator->GetActivateNotification(), &VisDriverHandleAgent::Activated,
                               nullptr);
      ++registrations;
    }
    return bag;
  }
  void Activated(QorCommand*, QorNotification*, void*) { ++activations; }
  Qor3DManipulator* manipulator;
  bool attached = false;
  int registrations = 0, activations = 0;
};
QOR_IMPLEMENT_CLASS_NOCREATE(VisDriverHandleAgent, QorDialogAgent, QorKindClass, "QorNull", "QorVisDriverTests")

class VisDriverHandleAgentVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(VisDriverHandleAgentVisu)
public:
  QorRep* BuildRep() override
  {
    auto* agent = dynamic_cast<VisDriverHandleAgent*>(GetImpl());
    return agent ? agent->BuildBag() : nullptr;
  }
};
QOR_IMPLEMENT_CLASS(VisDriverHandleAgentVisu, QorExtIVisu, QorKindDataExtension, "VisDriverHandleAgent",
                    "QorVisDriverTests")
QOR_TIE(QorI3DGeoVisu, VisDriverHandleAgentVisu)
} // namespace

// A visible agent is a temporary display object; clicking it reaches its manipulator; its modify signal
// builds a second bag while the manipulator stays on the first, its callbacks registered once.
TEST(Driver, VisibleAgentWithAHandle)
{
  QorUISession s;
  ASSERT_NE(s.NewDocument("QorPart"), nullptr);
  auto* agent = new VisDriverHandleAgent;
  agent->SetVisibility(1);
  QorCSO* iso = QorDiaNoEngine::GetCurrent()->GetISO();
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(iso->GetSize(), 1);
  QorI3DGeoVisu_var visu(agent);
  ASSERT_TRUE(visu);
  QorRep* first = visu->GetRep();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(agent->manipulator->GetRep(), first);
  EXPECT_EQ(QorUIClickRep(s, agent), "");
  EXPECT_EQ(agent->activations, 1);

  agent->OnModify();
  EXPECT_EQ(visu->GiveRep(), nullptr);
  QorRep* second = visu->GetRep();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(agent->manipulator->GetRep(), first);
  EXPECT_EQ(agent->registrations, 1);
  // The new bag is no handle.
  EXPECT_EQ(QorUIClickRep(s, agent), "the representation is no handle");
  EXPECT_EQ(agent->activations, 1);

  agent->SetVisibility(0);
  EXPECT_EQ(iso->GetSize(), 0);
  EXPECT_EQ(QorUIClickRep(s, agent), "the agent is not shown");
  agent->Release();
}

// Clicking a handle (or a part of it) runs the manipulator's click events; a user cannot click what is
// hidden, not pickable or no handle.
TEST(Driver, ClickRepAndDrag)
{
  QorUISession s;
  ASSERT_NE(s.NewDocument("QorPart"), nullptr);
  auto* rec = new DriverRecorder;
  auto* bag = new Qor3DBagRep;
  auto* marker = new Qor3DPointRep(QorMathPointf(0, 0, 0), 3);
  bag->AddChild(marker);
  auto* m = new Qor3DManipulator(rec, "Translator", bag, 1, 0);
  rec->Watch(m);

  Log().clear();
  EXPECT_EQ(QorUIClickRep(s, marker), "");
  EXPECT_EQ(Log(), Names({"Preactivate", "Activate", "EndPreactivate"}));
  Log().clear();
  EXPECT_EQ(QorUIClickManipulator(s, "Translator"), "");
  EXPECT_EQ(Log().size(), 3u);

  // Refusals leave the manipulator untouched.
  auto* loose = new Qor3DPointRep(QorMathPointf(5, 5, 5), 3);
  Log().clear();
  EXPECT_EQ(QorUIClickRep(s, loose), "the representation is no handle");
  EXPECT_EQ(QorUIClickRep(s, nullptr), "nothing to click");
  EXPECT_EQ(QorUIClickManipulator(s, "NoSuch"), "no manipulator NoSuch");
  marker->SetPickMode(0);
  EXPECT_EQ(QorUIClickRep(s, marker), "the representation is not pickable");
  marker->SetPickMode(1);
  bag->SetShowMode(1, 0);
  EXPECT_EQ(QorUIDrag(s, "Translator", {QorMathPoint(1, 0, 0)}), "Translator handle is hidden");
  bag->SetShowMode(0, 0);
  EXPECT_TRUE(Log().empty());

  // A drag along the handle's line: one Manipulate per position, each seeing its own position.
  m->SetTranslationDirection(QorMathDirection(1, 0, 0));
  EXPECT_EQ(QorUIDrag(s, "Translator", {QorMathPoint(3, 9, 9), QorMathPoint(7, -2, 0)}), "");
  EXPECT_EQ(Log(), Names({"BeginManipulate", "Manipulate 3", "Manipulate 7", "EndManipulate"}));
  Log().clear();
  // Distances along the line, from where the handle starts.
  EXPECT_EQ(QorUIDragAlong(s, "Translator", {2.0, -3.0}), "");
  EXPECT_EQ(Log(), Names({"BeginManipulate", "Manipulate 9", "Manipulate 4", "EndManipulate"}));
  EXPECT_EQ(QorUIDragAlong(s, "NoSuch", {1.0}), "no manipulator NoSuch");
  Log().clear();
  EXPECT_EQ(QorUIContext(s, m), "");
  EXPECT_EQ(QorUIEditValue(s, m), "");
  EXPECT_EQ(Log(), Names({"Context", "EndContext", "Edit", "EndEdit"}));

  // Without a handle there is nothing to drag.
  m->DetachFrom();
  EXPECT_EQ(QorUIDrag(s, m, std::vector<QorMathPoint>{QorMathPoint(1, 0, 0)}), "Translator has no handle");
  m->Release();
  rec->Release();
  bag->Destroy();
  loose->Destroy();
}

// Select-and-move asks the selected object for the interface the workbench lists, and moves it.
TEST(Driver, SelectMoveFollowsTheWorkbench)
{
  QorUISession s;
  ASSERT_NE(s.NewDocument("QorPart"), nullptr);
  QorListValQorBaseUnknown_var roots = s.GetDocument()->GetRoots();
  ASSERT_GE(roots.Size(), 1);
  QorPathElement* path = s.PathTo(roots[1].Ptr());
  ASSERT_NE(path, nullptr);
  std::vector<QorMathTransformation> moves;
  for (double z : {1.0, 2.0, 5.0}) moves.push_back(QorMathTransformation(QorMathVector(0, 0, z)));

  Log().clear();
  EXPECT_EQ(QorUISelectMove(s, path, moves), "the workbench offers no select-and-move");
  EXPECT_TRUE(Log().empty());

  ASSERT_EQ(s.EnterWorkbench("VisMoveWorkshop"), "");
  EXPECT_EQ(QorUISelectMove(s, path, moves), "");
  EXPECT_EQ(Log(), Names({"Init", "BeginMove 1", "Move 2", "EndMove 5", "End"}));
  EXPECT_EQ(QorUISelectMove(s, path, {}), "no move given");
  path->Release();
}
