#pragma once
// Fixture and helpers of the modeler's tests.
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorEarlyData.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh session per test.
class SpecTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset()
  {
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }

  // A new part document and its feature container.
  QorDocument* NewPart(QorIContainer_var& cont)
  {
    QorDocument* d = QorDocumentServices::New("QorPart");
    QorIContainer* c = d->GetSpecContainer();
    cont = c;
    c->Release();
    return d;
  }

  static QorISpecObject_var StartUp(const QorIContainer_var& c, const char* name, const char* parent = "")
  {
    QorISpecObject_var p;
    if (*parent) {
      QorISpecObject* ps = FindStartUp("QorISpecObject", parent, parent, c);
      p = ps;
      if (ps) ps->Release();
    }
    QorISpecObject* s = CreateStartUp(name, name, "QorISpecObject", c, parent, p);
    QorISpecObject_var r(s);
    if (s) s->Release();
    return r;
  }

  static QorISpecObject_var New(const QorISpecObject_var& startup, const QorIContainer_var& c, const char* name = "")
  {
    QorISpecObject* f = startup->Instanciate(name, c, 0);
    QorISpecObject_var r(f);
    if (f) f->Release();
    return r;
  }

  static QorISpecAttribute_var Attr(const QorISpecObject_var& o, const char* name)
  {
    QorISpecAttribute* a = o->GetAttribute(name);
    QorISpecAttribute_var r(a);
    if (a) a->Release();
    return r;
  }

  static QorISpecAttribute_var Add(const QorISpecObject_var& o, const char* name, int kind, int quality = 0)
  {
    QorISpecAttribute* a = o->AddAttribute(name, kind, quality);
    QorISpecAttribute_var r(a);
    if (a) a->Release();
    return r;
  }

  static QorISpecAttribute_var AddList(const QorISpecObject_var& o, const char* name, int elem, int quality = 0)
  {
    QorISpecAttribute* a = o->AddAttribute(name, tk_list, elem, quality);
    QorISpecAttribute_var r(a);
    if (a) a->Release();
    return r;
  }

  static QorISpecObject_var Obj(QorISpecObject* p)
  {
    QorISpecObject_var r(p);
    if (p) p->Release();
    return r;
  }

  static QorIContainer_var Obj(QorIContainer* p)
  {
    QorIContainer_var r(p);
    if (p) p->Release();
    return r;
  }

  static QorISpecAttribute_var Obj(QorISpecAttribute* p)
  {
    QorISpecAttribute_var r(p);
    if (p) p->Release();
    return r;
  }

  static std::vector<std::string> AttrNames(const QorISpecObject_var& o)
  {
    std::vector<std::string> r;
    QorListValQorISpecAttribute_var* l = o->ListAttributes();
    for (auto& a : *l) r.push_back(a->GetName().ToUtf8());
    delete l;
    return r;
  }

  static std::string Name(const QorISpecObject_var& o) { return o ? o->GetName().ToUtf8() : std::string("<null>"); }

  // Catches a platform error of class E raised by f; answers its message key ("" when none).
  template <class E, class F>
  static std::string Raises(F f)
  {
    try {
      f();
    } catch (E* e) {
      std::string k = e->GetMsgId();
      e->Flush();
      return k.empty() ? std::string("raised") : k;
    } catch (QorError* e) {
      std::string k = std::string("other:") + e->IsA();
      e->Flush();
      return k;
    }
    return "";
  }
};


// The early record "SpmRec" of the tests (two feature links, a real, an integer, a flag) and its
// early class "QorSpmTestEarly", both found again by name through their creation extensions.
class QorSpmTestEarly : public QorEarlySpecAttr {
  QOR_DECLARE_CLASS(QorSpmTestEarly)
public:
  QorSpmTestEarly() = default;
  QorSpmTestEarly(const QorUnicodeString& t, QorEarlyFeatContainer* c) : QorEarlySpecAttr(t, c) {}
  QorSpmTestEarly(const QorSpmTestEarly& o) : QorEarlySpecAttr(o) {}
  QorEarlySpecAttr* Copy() override { return new QorSpmTestEarly(*this); }
};

// The text form of every object of a document (in container and tag order).
std::string DumpDocument(QorDocument* d);
