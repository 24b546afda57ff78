/*
 * Gives each knowledge test an empty session, a current part document and a parameter factory,
 * then helpers to build parameters and formulas and to observe them. SetUp resets the session-wide
 * state, creates the document and takes both the container and the factory from it, so the helpers
 * work only after SetUp has succeeded. Reset runs on both sides of a test, so nothing passes from
 * one to the next. EventCounter stands apart from the fixture and subscribes to one parameter for
 * as long as it lives.
 */
#pragma once
// Fixture of the knowledge tests: a fresh session with one part document and its parameter factory.
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorError.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class KweTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    Reset();
    doc = QorDocumentServices::New("QorPart");
    // A fatal failure here makes gtest skip the test body, so tests may use doc, cont and factory
    // unchecked.
    ASSERT_NE(doc, nullptr);
    cont = Own(doc->GetSpecContainer());
    factory = QorIRweParmFactory_var(cont);
    ASSERT_TRUE(factory);
    QorEditorContext::SetCurrentDocument(doc);
  }
  void TearDown() override { Reset(); }
  static void Reset()
  {
    // The session must not keep a current document that CloseAll is about to close. The undo log
    // is cleared again afterwards to drop whatever the closing may have logged.
    QorEditorContext::SetCurrentDocument(nullptr);
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }

  static QorIContainer_var Own(QorIContainer* p)
  {
    QorIContainer_var v(p);
    // Gives up the reference that came with p, leaving v to hold the object. Pass only pointers
    // whose reference the caller has to release; a borrowed one would be released once too often.
    if (p) p->Release();
    return v;
  }
  static QorISpecObject_var Own(QorISpecObject* p)
  {
    QorISpecObject_var v(p);
    if (p) p->Release();
    return v;
  }

  // A text file in the test's temporary folder (removed at the end).
  std::string WriteFile(const std::string& name, const std::string& text)
  {
    tmp.Write(name, text);
    return tmp.File(name);
  }

  QorIRweParm_var Length(const char* name, double si) { return factory->CreateLength(name, si); }
  QorIRweParm_var Angle(const char* name, double si) { return factory->CreateAngle(name, si); }
  QorIRweParm_var Real(const char* name, double v) { return factory->CreateReal(name, v); }

  QorIRweRelationExp_var Formula(const char* name, QorIRweParm* out, std::vector<QorIRweParm*> ins,
                                 const char* body)
  {
    // The arguments reach the formula in the order of ins.
    QorListValQorBaseUnknown_var list;
    for (QorIRweParm* p : ins) list.Append(QorBaseUnknown_var(p));
    return factory->CreateFormula(name, "", "", out, list, body, nullptr, QorRwe::False);
  }

  static double Stored(QorBaseUnknown* p) { return QorIParmAsStored_var(p)->GetStoredValue(); }
  static void SetStored(QorBaseUnknown* p, double v) { QorIParmAsStored_var(p)->SetStoredValue(v); }
  static std::string Name(QorBaseUnknown* p) { return p ? QorISpecObject_var(p)->GetName().ToUtf8() : "<null>"; }

  // Members of the feature container (startups excluded).
  int MemberCount()
  {
    QorListValQorBaseUnknown_var* l = cont->ListMembers("QorISpecObject");
    int n = 0;
    for (auto& m : *l)
      if (!QorISpecObject_var(m.Ptr())->IsStartUp()) ++n;
    // ListMembers hands over a heap-allocated list that the caller deletes.
    delete l;
    return n;
  }

  // Catches a platform error of class E raised by f; answers its message (empty when none).
  template <class E, class F>
  static std::string Raises(F f)
  {
    try {
      f();
    } catch (E* e) {
      // The message is copied before Flush disposes of the error. The handler for E stands first
      // because handlers are tried in order.
      std::string m = e->GetNLSMessage().ToUtf8();
      e->Flush();
      // An error without text answers "raised", since an empty string means that f raised nothing.
      return m.empty() ? std::string("raised") : m;
    } catch (QorError* e) {
      std::string m = std::string("other error: ") + e->GetNLSMessage().ToUtf8();
      e->Flush();
      return m;
    }
    return std::string();
  }

  // Not owned through this pointer: Reset closes the document by closing the whole session.
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorIRweParmFactory_var factory;
  TempDir tmp;  // removed with its content after the documents are closed
};

// Counts the value-change events of a parameter.
struct EventCounter {
  explicit EventCounter(QorBaseUnknown* parm) : publisher(parm->GetImpl())
  {
    subscriber = new QorEventSubscriber;
    const char* name = QorIParmEvents_var(parm)->GetChangeNotification();
    // The callback captures this, so a counter must stay at the address where it was built.
    id = QorAddCallback(subscriber, publisher, name,
                        [this](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                          ++count;
                          // Other notifications are counted too but leave the last old and new
                          // values as they were.
                          if (auto* v = dynamic_cast<QorKweValueChange*>(n)) {
                            oldValue = v->GetOldValue();
                            newValue = v->GetNewValue();
                          }
                          if (onEvent) onEvent();
                        },
                        nullptr);
  }
  ~EventCounter()
  {
    // Unsubscribes while publisher and subscriber both exist, so the parameter must outlive the
    // counter.
    QorRemoveCallback(publisher, id);
    subscriber->Release();
  }
  QorBaseUnknown* publisher;
  QorEventSubscriber* subscriber;
  QorCallback id;
  int count = 0;
  double oldValue = 0, newValue = 0;
  std::function<void()> onEvent;
};
