// Tolerancing events: class information, copies and delivery to subscribers.
#include "QorTPSInterfaces/QorTPSCmdTTRSAvailableEvent.h"
#include "QorTPSInterfaces/QorTPSErrorEvent.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each delivery as one string, so that a test can compare the number, order and content of
// the deliveries in a single expectation.
class QorTPSErrorSpy : public QorEventSubscriber {
public:
  std::vector<std::string> seen;  // "<event name>:<code>:<text>"
  void OnEvent(QorCallbackEvent name, void*, QorNotification* n, void* data, QorCallback)
  {
    // The cast gives null for a notification that is not an error event, and "-" then stands for
    // code and text. The subscriber's label comes first: "error:QorTPSErrorEvent:1:..." for code
    // 1.
    auto* error = dynamic_cast<QorTPSErrorEvent*>(n);
    seen.push_back(std::string(static_cast<const char*>(data)) + ":" + name + ":" +
                   (error ? std::to_string(error->GetErrorCode()) + ":" + error->GetErrorText().ToUtf8() : "-"));
  }
};

// A subscription under a base event's name also receives the events derived from it, while one
// under a sibling's name stays silent.
TEST(TPSEvents, ErrorEventReachesItsSubscribers)
{
  QorCallbackManager* layout = new QorCallbackManager;
  QorTPSErrorSpy* spy = new QorTPSErrorSpy;
  // The last argument comes back as data in OnEvent, where it serves as the label; the cast drops
  // the literal's const, which OnEvent puts back before reading it.
  spy->AddCallback(layout, QorTPSErrorEvent::ClassName(), &QorTPSErrorSpy::OnEvent, (void*)"error");
  spy->AddCallback(layout, QorTPSEvent::ClassName(), &QorTPSErrorSpy::OnEvent, (void*)"any");
  spy->AddCallback(layout, QorTPSCmdTTRSAvailableEvent::ClassName(), &QorTPSErrorSpy::OnEvent, (void*)"ttrs");

  // As the data administrator raises it.
  QorTPSErrorEvent* event = new QorTPSErrorEvent(1, QorUnicodeString("Error in Vsx Tolerancing Browser"));
  ASSERT_TRUE(event->IsAKindOf(QorTPSEvent::ClassName()));
  layout->DispatchCallbacks(QorTPSErrorEvent::ClassName(), event, nullptr);

  // The "ttrs" subscription is missing from the expected list because QorTPSErrorEvent does not
  // derive from that event.
  EXPECT_EQ(spy->seen, (std::vector<std::string>{"error:QorTPSErrorEvent:1:Error in Vsx Tolerancing Browser",
                                                 "any:QorTPSErrorEvent:1:Error in Vsx Tolerancing Browser"}));
  spy->seen.clear();
  layout->DispatchCallbacks(QorTPSCmdTTRSAvailableEvent::ClassName(), new QorTPSCmdTTRSAvailableEvent, nullptr);
  // Here "any" comes before "ttrs", the order in which they subscribed, although "ttrs" names the
  // event's own class.
  EXPECT_EQ(spy->seen, (std::vector<std::string>{"any:QorTPSCmdTTRSAvailableEvent:-",
                                                 "ttrs:QorTPSCmdTTRSAvailableEvent:-"}));
  spy->Release();
  layout->Release();
}

TEST(TPSEvents, ClassInformationAndCopies)
{
  struct Row {
    const char* name;
    const char* base;
  };
  const Row rows[] = {{"QorTPSEvent", "QorNotification"},
                      {"QorTPSErrorEvent", "QorTPSEvent"},
                      {"QorTPSCmdTTRSAvailableEvent", "QorTPSEvent"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(QorCreateObjectByName(nullptr, r.name), nullptr);  // never created by name
  }
  // Direct creation through the class gives null, just as creation by name does.
  EXPECT_EQ(QorTPSErrorEvent::CreateItself(), nullptr);
  EXPECT_STREQ(QorTPSErrorEvent::MetaObject()->GetBaseMetaObject()->IsA(), "QorTPSEvent");
  EXPECT_STREQ(QorTPSEvent::MetaObject()->GetBaseMetaObject()->IsA(), "QorNotification");
  EXPECT_STREQ(QorTPSCmdTTRSAvailableEvent::MetaObject()->GetFWname(), "QorTPSInterfaces");

  QorTPSErrorEvent* a = new QorTPSErrorEvent(7, QorUnicodeString("first"));
  EXPECT_STREQ(a->IsA(), "QorTPSErrorEvent");
  EXPECT_TRUE(a->IsAKindOf("QorNotification"));
  EXPECT_FALSE(a->IsAKindOf("QorTPSCmdTTRSAvailableEvent"));
  QorTPSErrorEvent* b = new QorTPSErrorEvent(*a);
  EXPECT_EQ(b->GetErrorCode(), 7);
  EXPECT_EQ(b->GetErrorText(), QorUnicodeString("first"));
  QorTPSErrorEvent* c = new QorTPSErrorEvent(2, QorUnicodeString("second"));
  *b = *c;
  EXPECT_EQ(b->GetErrorCode(), 2);
  EXPECT_EQ(b->GetErrorText(), QorUnicodeString("second"));
  // The original keeps its text after the assignment to its copy, so the two do not share a
  // changeable text.
  EXPECT_EQ(a->GetErrorText(), QorUnicodeString("first"));
  EXPECT_EQ(b->GetRefCount(), 1u);  // a copy is a new object
  a->Release();
  b->Release();
  c->Release();
}

}  // namespace
