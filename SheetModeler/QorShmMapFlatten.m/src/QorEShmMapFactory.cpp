// The map factory on the feature container: the startups of the stored transformations and their instances.
#include "QorShmMapTrace.h"

#include "QorIShmMapFactory.h"
#include "QorIShmMapStartUpFactory.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorIShmMapFactoryTie.h"
#include "QorIShmMapStartUpFactoryTie.h"

namespace {
// The same interface name goes to FindStartUp and to CreateStartUp, so a startup made here is
// found again by later searches.
const char* const kSpecObject = "QorISpecObject";
const char* const kListTransfo = "MapListTransfo";
const char* const kTransfo = "MapTransfo";
// CreateTransfo fills each of these attributes with a geometry instance. The names must match the
// rows in CreateTransfoSweptStartUp: a key whose attribute is not found is skipped without an
// error.
const char* const kSweptKeys[] = {"_FormGuide", "_FlatGuide", "_FormProfile", "_FormSpline", "_FlatSpline"};

// Attribute kinds.
enum { kDouble = 7, kFeature = 23, kList = 25, kAggregated = 26, kInteger = 28 };

// One attribute to add to a startup. For a list, element holds the kind of its items: {"_matrix",
// kList, kDouble} gives kind 25 with element 7, a list of doubles, while {"_BendAngle", kDouble,
// 0} is one double.
struct AttributeRow {
  const char* name;
  int kind;
  int element;  // 0: a single value
};
}  // namespace

class QorEShmMapFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmMapFactory)
public:
  virtual QorISpecObject_var CreateListTransfo(const QorIContainer_var& iContainer);
  virtual QorISpecObject_var CreateTransfo(const QorIContainer_var& iContainer, QorShmMapTransfoType iType);
  virtual QorISpecObject_var CreateListTransfoStartUp();
  virtual QorISpecObject_var CreateTransfoStartUp(QorShmMapTransfoType iType);

private:
  // The class is registered below as a data extension of "QorFeatCont", so the container is the
  // extended object itself, queried for its container interface.
  QorIContainer_var Container() const { return QorIContainer_var(GetImpl()); }
  // Finds the startup, else creates it with its attributes (dumped when asked) and closes its definition.
  QorISpecObject_var FindOrCreate(const char* iName, const QorISpecObject_var& iSuper,
                                  std::initializer_list<AttributeRow> iRows);
  QorISpecObject_var CreateTransfoRigStartUp(const QorISpecObject_var& iSuper);
  QorISpecObject_var CreateTransfoCylStartUp(const QorISpecObject_var& iSuper);
  QorISpecObject_var CreateTransfoSweptStartUp(const QorISpecObject_var& iSuper);
  template <class F> QorISpecObject_var Protected(F&& iBody);
};

QOR_IMPLEMENT_CLASS(QorEShmMapFactory, QorExtensionAdapter, QorKindDataExtension, "QorFeatCont", "SheetModeler")
QOR_TIE(QorIShmMapFactory, QorEShmMapFactory)
QOR_TIE(QorIShmMapStartUpFactory, QorEShmMapFactory)

template <class F>
QorISpecObject_var QorEShmMapFactory::Protected(F&& iBody)
{
  // Runs the body of a public method so that a QorError does not leave it: the error is flushed
  // and the caller gets a null object. A null result can therefore mean a caught error as well as
  // a type or startup that could not be resolved. Other exception types pass through.
  try {
    return iBody();
  } catch (QorError* error) {
    error->Flush();
    return QorISpecObject_var();
  }
}

QorISpecObject_var QorEShmMapFactory::FindOrCreate(const char* iName, const QorISpecObject_var& iSuper,
                                                   std::initializer_list<AttributeRow> iRows)
{
  QorIContainer_var container = Container();
  QorISpecObject_var found(FindStartUp(kSpecObject, iName, iName, container), QorAdopt);
  // A startup that is already in the container is returned as it stands: iSuper and iRows are then
  // ignored, so a change to the rows does not reach containers that already hold the startup.
  if (found) return found;
  // A null iSuper gives an empty type name, which is how the two base startups are created without
  // a parent.
  const QorUnicodeString super = iSuper ? iSuper->GetType() : QorUnicodeString();
  QorISpecObject_var startUp(CreateStartUp(iName, iName, kSpecObject, container, super, QorISpecObject_var()),
                             QorAdopt);
  if (!startUp) return startUp;
  for (const AttributeRow& row : iRows) {
    // The element kind selects the AddAttribute call: rows with one, such as the lists, use the
    // four-argument form, and single values use the three-argument form.
    if (row.element)
      QorISpecAttribute_var(startUp->AddAttribute(row.name, row.kind, row.element, 0), QorAdopt);
    else
      QorISpecAttribute_var(startUp->AddAttribute(row.name, row.kind, 0), QorAdopt);
  }
  if (QorShmMapDumpAsked()) startUp->Dump();
  // The definition is closed last, once all rows have been added; an attribute added to a startup
  // belongs before this call.
  startUp->MakeDefinitionReady();
  return startUp;
}

QorISpecObject_var QorEShmMapFactory::CreateTransfoRigStartUp(const QorISpecObject_var& iSuper)
{
  return FindOrCreate("MapTransfoRig", iSuper, {{"_matrix", kList, kDouble}});
}

QorISpecObject_var QorEShmMapFactory::CreateTransfoCylStartUp(const QorISpecObject_var& iSuper)
{
  return FindOrCreate("MapTransfoCyl", iSuper,
                      {{"_FDAxis", kList, kDouble},
                       {"_FPAxis", kList, kDouble},
                       {"_BendAngle", kDouble, 0},
                       {"_BendLength", kDouble, 0}});
}

QorISpecObject_var QorEShmMapFactory::CreateTransfoSweptStartUp(const QorISpecObject_var& iSuper)
{
  return FindOrCreate("MapTransfoSwept", iSuper,
                      {{"_ViewDir", kList, kDouble},
                       {"_ThickDir", kList, kDouble},
                       {"_FormGuide", kFeature, 0},
                       {"_FlatGuide", kFeature, 0},
                       {"_FormProfile", kFeature, 0},
                       {"_FormSpline", kFeature, 0},
                       {"_FlatSpline", kFeature, 0}});
}

QorISpecObject_var QorEShmMapFactory::CreateListTransfoStartUp()
{
  // The list holds aggregated objects, so its items belong to the list instance, unlike the plain
  // feature references used by the transformations.
  return Protected([&] { return FindOrCreate(kListTransfo, QorISpecObject_var(), {{"_listTransfo", kList, kAggregated}}); });
}

QorISpecObject_var QorEShmMapFactory::CreateTransfoStartUp(QorShmMapTransfoType iType)
{
  return Protected([&] {
    // The base startup is found or created before the type is looked at, because each concrete
    // startup takes its type as parent and so inherits "_transfoType" and "_linkedFeature". An
    // unknown type still creates the base, then returns null.
    QorISpecObject_var base =
        FindOrCreate(kTransfo, QorISpecObject_var(), {{"_transfoType", kInteger, 0}, {"_linkedFeature", kFeature, 0}});
    switch (iType) {
    case QorShmTransfoRigid: return CreateTransfoRigStartUp(base);
    case QorShmTransfoCylindric: return CreateTransfoCylStartUp(base);
    case QorShmTransfoSwept: return CreateTransfoSweptStartUp(base);
    default: return QorISpecObject_var();
    }
  });
}

QorISpecObject_var QorEShmMapFactory::CreateListTransfo(const QorIContainer_var& iContainer)
{
  return Protected([&] {
    QorISpecObject_var startUp(FindStartUp(kSpecObject, kListTransfo, kListTransfo, iContainer), QorAdopt);
    if (!startUp) {
      // The startup is searched for in iContainer, but its creation goes through this object's own
      // startup interface, which works on the extended container. That call is itself protected,
      // so a QorError in it arrives here as a null startup.
      QorIShmMapStartUpFactory_var self(static_cast<QorBaseUnknown*>(this));
      if (self) startUp = self->CreateListTransfoStartUp();
    }
    if (!startUp) return QorISpecObject_var();
    QorISpecObject_var list(startUp->Instanciate(QorUnicodeString(), iContainer, 0), QorAdopt);
    if (list && QorShmMapDumpAsked()) list->Dump();
    return list;
  });
}

QorISpecObject_var QorEShmMapFactory::CreateTransfo(const QorIContainer_var& iContainer, QorShmMapTransfoType iType)
{
  return Protected([&] {
    // These names must stay equal to those given to FindOrCreate by the three concrete startup
    // methods, or the search would miss existing startups. For another type the name is "None"; if
    // no such startup is found, CreateTransfoStartUp also returns null and so does this method.
    const char* name = iType == QorShmTransfoRigid       ? "MapTransfoRig"
                       : iType == QorShmTransfoCylindric ? "MapTransfoCyl"
                       : iType == QorShmTransfoSwept     ? "MapTransfoSwept"
                                                         : "None";
    QorISpecObject_var startUp(FindStartUp(kSpecObject, name, name, iContainer), QorAdopt);
    if (!startUp) {
      QorIShmMapStartUpFactory_var self(static_cast<QorBaseUnknown*>(this));
      if (self) startUp = self->CreateTransfoStartUp(iType);
    }
    if (!startUp) return QorISpecObject_var();
    QorISpecObject_var transfo(startUp->Instanciate(QorUnicodeString(), iContainer, 0), QorAdopt);
    // Only a swept transformation needs sub-objects: it gets five separate geometry instances, one
    // for each key, in the same container as the transformation itself.
    if (transfo && iType == QorShmTransfoSwept) {
      for (const char* key : kSweptKeys) {
        QorISpecObject_var geom(FindStartUp(kSpecObject, MfSolidGeom(), MfSolidGeom(), iContainer), QorAdopt);
        // Without the geometry startup no reference can be filled, so the whole creation is given
        // up instead of returning a half-filled object. The throw happens inside Protected, which
        // turns a QorError into a null result.
        if (!geom) (new QorMfErrNullPointerAccess(" in QorEShmMapFactory "))->Throw(__FILE__, __LINE__);
        QorISpecObject_var sub(geom->Instanciate(QorUnicodeString(), iContainer, 0), QorAdopt);
        QorISpecAttribute_var a(transfo->GetAttribute(key), QorAdopt);
        if (a && sub) a->SetSpecObject(sub.Ptr(), 0, 0, 0);
      }
    }
    // The dump comes after the loop so that the trace shows the geometry references already set.
    if (transfo && QorShmMapDumpAsked()) transfo->Dump();
    return transfo;
  });
}
