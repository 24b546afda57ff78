// Legacy models as "model" documents: opened, saved, refused when damaged, closed with their model; the model
// events of their objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "Kernbase/QorFiles.h"
#include "QorTestSupport.h"

namespace {

struct ModelDocument : ::testing::Test {
  TempDir dir;
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override
  {
    QorSession::GetPtrSession()->CloseAll();
    Lgv::Session::Get().CloseAll();
  }
  std::string Sample(const char* name)
  {
    LgvFixture f;
    int32_t set = f.tolSet(f.solid());
    int32_t t = f.ttrs(set, 1, {f.face()});
    f.item(t, 1201).ints({2}).reals({0.05});
    std::string path = dir.File(name);
    EXPECT_EQ(f.save(path), 0);
    Lgv::Session::Get().CloseAll();
    return path;
  }
};

int32_t SlotOfRoot(QorDocument* doc)
{
  QorListValQorBaseUnknown_var roots = doc->GetRoots();
  if (roots.Size() != 1) return 0;
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(roots[1]->GetImpl());
  return orvex && orvex->GetJele() == 1 ? orvex->GetSlot() : 0;
}

TEST_F(ModelDocument, OpenSaveAndClose)
{
  std::string path = Sample("part.model");
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), doc, &message), S_OK) << message.ToUtf8();
  EXPECT_EQ(doc->GetDocumentType().ToUtf8(), "model");
  EXPECT_EQ(doc->GetName().ToUtf8(), "part.model");
  int32_t slot = SlotOfRoot(doc);
  ASSERT_NE(slot, 0);
  EXPECT_EQ(QorIAModel::GetCurrent()->Slot(), slot) << "opening makes the model current";
  // The master is the document's linkable root.
  QorILinkableObject_var link(doc->GetRoots()[1]);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->GetDocument(), doc);
  // And the container of the model's objects, by interface.
  QorIContainer_var container(doc->GetRoots()[1]);
  ASSERT_TRUE(container);
  EXPECT_EQ(container->GetDocument(), doc);
  std::unique_ptr<QorListValQorBaseUnknown_var> all(container->ListMembers("QorImplementationOrvex"));
  EXPECT_EQ(all->Size(), int(Lgv::Session::Get().FindModel(slot)->elements.size()));
  std::unique_ptr<QorListValQorBaseUnknown_var> none(container->ListMembers("QorIContainer"));
  EXPECT_EQ(none->Size(), 1) << "only the master";
  int count = -1;
  QorBaseUnknown** members = nullptr;
  ASSERT_EQ(container->ListMembersHere("QorILinkableObject", count, members), S_OK);
  ASSERT_EQ(count, 1);
  members[0]->Release();
  delete[] members;
  // Opened again: the same document.
  QorDocument* again = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), again, &message), S_OK);
  EXPECT_EQ(again, doc);
  // Saved under another name: the same model text.
  std::string copy = dir.File("copy.model");
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(copy.c_str()), &message), S_OK) << message.ToUtf8();
  std::string a, b;
  ASSERT_EQ(QorReadWholeFile(path, a), 0);
  ASSERT_EQ(QorReadWholeFile(copy, b), 0);
  EXPECT_EQ(a, b);
  // Held objects outlive the document; its model goes with it.
  QorBaseUnknown_var held(QorIABindInterface(2, "QorBaseUnknown", slot), QorAdopt);
  ASSERT_EQ(QorDocumentServices::Close(doc), S_OK);
  EXPECT_EQ(QorIAModel::CheckAdress(slot), 0);
  EXPECT_TRUE(held);
}

TEST_F(ModelDocument, DamagedFilesAreRefusedWithTheirLine)
{
  std::string path = dir.File("broken.model");
  std::ofstream(path) << "QORLGV-MODEL 1\nelement 1 1000 1 0 - -\nrecord 1 5 9 1\nend\n";
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  EXPECT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), doc, &message), E_FAIL);
  EXPECT_NE(message.ToUtf8().find("line 3: integer count 9 exceeds"), std::string::npos) << message.ToUtf8();
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 0);
  EXPECT_EQ(QorIAModel::GetCurrent(), nullptr);
}

TEST_F(ModelDocument, NewModelDocumentHasAnEmptyModel)
{
  QorDocument* doc = QorDocumentServices::New("model");
  ASSERT_NE(doc, nullptr);
  int32_t slot = SlotOfRoot(doc);
  ASSERT_NE(slot, 0);
  EXPECT_EQ(Lgv::Session::Get().FindModel(slot)->elements.size(), 1u);
}

// Model events of bound objects: an object's events reach the objects it is connected to, else its model's
// master (the document's root), each subscriber once; closing the document drops the connections.
TEST_F(ModelDocument, ModelEventsOfBoundObjectsReachTheMaster)
{
  int32_t solid = 0, set = 0, ttrs = 0;
  std::string path = dir.File("events.model");
  {
    LgvFixture f;
    solid = f.solid();
    set = f.tolSet(solid);
    ttrs = f.ttrs(set, 1, {f.face()});
    ASSERT_EQ(f.save(path), 0);
    Lgv::Session::Get().CloseAll();
  }
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), doc, &message), S_OK) << message.ToUtf8();
  const int32_t slot = SlotOfRoot(doc);
  ASSERT_NE(slot, 0);
  auto events = [slot](int32_t element) {
    return QorIModelEvents_var(QorIABindInterface(element, "QorIModelEvents", slot), QorAdopt);
  };
  QorIModelEvents_var master = events(1), setEvents = events(set), ttrsEvents = events(ttrs),
                      solidEvents = events(solid);
  ASSERT_TRUE(master && setEvents && ttrsEvents && solidEvents);
  EXPECT_TRUE(QorIModelEvents_var(doc->GetRoots()[1]));

  int atMaster = 0, atSet = 0;
  auto* spy = new QorEventSubscriber;
  auto count = [spy](QorIModelEvents* iEvents, int& ioCount) {
    QorNotificationDispatcher* d = iEvents->GetDispatcher();
    ASSERT_NE(d, nullptr);
    QorAddCallback(spy, d, d->GetConnexion(),
                   [&ioCount](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++ioCount; }, nullptr);
  };
  count(master, atMaster);
  count(setEvents, atSet);
  auto modify = [](QorIModelEvents* iEvents) { iEvents->Dispatch(new QorModify(iEvents->GetImpl(), QorModify::ClassId(), 1)); };

  // The set displays the TTRS: the TTRS's events go through the set to the master.
  ASSERT_EQ(setEvents->ConnectTo(ttrsEvents), S_OK);
  QorIModelFather_var fathers(ttrsEvents);
  ASSERT_TRUE(fathers);
  std::unique_ptr<QorListValQorBaseUnknown_var> list(fathers->ListFathers());
  ASSERT_EQ(list->Size(), 1);
  EXPECT_EQ((*list)[1]->GetImpl(), setEvents->GetImpl());
  modify(ttrsEvents);
  EXPECT_EQ(atSet, 1);
  EXPECT_EQ(atMaster, 1);
  // An object connected to nothing: straight to the master; the master's own events stop there.
  modify(solidEvents);
  modify(master);
  EXPECT_EQ(atSet, 1);
  EXPECT_EQ(atMaster, 3);
  // Disconnected, the TTRS reaches the master alone.
  ASSERT_EQ(setEvents->DeconnectFrom(ttrsEvents), S_OK);
  list.reset(fathers->ListFathers());
  EXPECT_EQ(list->Size(), 0);
  modify(ttrsEvents);
  EXPECT_EQ(atSet, 1);
  EXPECT_EQ(atMaster, 4);

  // Connections go with the document.
  ASSERT_EQ(setEvents->ConnectTo(ttrsEvents), S_OK);
  ASSERT_EQ(QorDocumentServices::Close(doc), S_OK);
  list.reset(fathers->ListFathers());
  EXPECT_EQ(list->Size(), 0);
  QorRemoveSubscriberCallbacks(spy, nullptr);
  spy->Release();
}

}  // namespace
