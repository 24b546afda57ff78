#pragma once
// Factories of sheet-metal startups and features: the modeler's internal startups, the feature family
// factories (plain and evolutive, from three object definitions and attribute maps) and the adapted
// feature factory. Objects made on the stack for one call.
#pragma GCC visibility push(default)
#include "QorShmAttrMap.h"
#include "QorShmItfTypes.h"
#include "QorShmObjDef.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// Creates the internal startups "ShmRoot", "ShmSubRoot", "ShmEvolutive" (with "ShmRelay" and "ShmTool")
// and "ShmGenerator" in a container, and finds them again.
class QorShmBaseFactory {
public:
  virtual ~QorShmBaseFactory();
  int CreateSU(const QorIContainer_var& iContainer, const QorUnicodeString& iName, const QorUnicodeString& iType,
               QorISpecObject_var& oStartUp);
  int FindSU(const QorIContainer_var& iContainer, const QorUnicodeString& iName, const QorUnicodeString& iType,
             QorISpecObject_var& oStartUp);
  int CreateRootSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp);
  int CreateSubRootSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp);
  int CreateEvolutiveSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp);
  int CreateGeneratorSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp);
  int CreateRelaySU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp);
  int CreateToolSU(const QorIContainer_var& iContainer, QorISpecObject_var& oStartUp);
};

// Turns a family's definitions and attribute maps into startups and then into a feature with its
// components, bound by references.
class QorShmFactory {
public:
  QorShmFactory();
  virtual ~QorShmFactory();
  virtual int SetInternalConsistencyReference(const QorBaseUnknown_var& iFolded, const QorBaseUnknown_var& iFlat) = 0;
  virtual int SetExternalConsistencyReference(const QorISpecObject_var& iFeature) = 0;
  virtual int CheckObjDefs(const QorShmObjDef& iFeature, const QorShmObjDef& iFolded, const QorShmObjDef& iFlat) = 0;
  virtual int CheckAttrMaps(const QorListValQorShmAttrMap& iMaps) = 0;
  virtual void GetBaseAttrMaps(QorListValQorShmAttrMap& oMaps) = 0;

  int CreateSU(const QorIContainer_var& iContainer, const QorShmObjDef& iFeature, const QorShmObjDef& iFolded,
               const QorShmObjDef& iFlat, const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature,
               QorISpecObject_var& oFolded, QorISpecObject_var& oFlat);
  int FindSU(const QorIContainer_var& iContainer, const QorShmObjDef& iFeature, const QorShmObjDef& iFolded,
             const QorShmObjDef& iFlat, QorISpecObject_var& oFeature, QorISpecObject_var& oFolded,
             QorISpecObject_var& oFlat);
  int GetApplicativeStartUps(const QorIContainer_var& iContainer, const QorShmObjDef& iFeature,
                             const QorShmObjDef& iFolded, const QorShmObjDef& iFlat,
                             const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature,
                             QorISpecObject_var& oFolded, QorISpecObject_var& oFlat);
  void AddAttribute(const QorShmAttrMap& iMap, const QorBaseUnknown_var& iFeature, const QorBaseUnknown_var& iFolded,
                    const QorBaseUnknown_var& iFlat);
  void AddAttribute(QorISpecAttribute_var& oAttribute, const QorBaseUnknown_var& iObject, const QorUnicodeString& iName,
                    int iKind, int iElementKind, int iQuality);
  int AddReference(const QorShmAttrMap& iMap, const QorBaseUnknown_var& iFeature, const QorBaseUnknown_var& iFolded,
                   const QorBaseUnknown_var& iFlat);
  int SetComponents(const QorISpecObject_var& iFeature, const QorISpecObject_var& iFolded,
                    const QorISpecObject_var& iFlat);
  int CreateFeature(const QorIContainer_var& iContainer, const QorBaseUnknown_var& iDestination,
                    const QorShmObjDef& iFeature, const QorShmObjDef& iFolded, const QorShmObjDef& iFlat,
                    const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature);
  void AddAttributeDefinitionView(const QorISpecObject_var& iFeature);

protected:
  void SetFlags(const QorShmObjDef& iFolded, const QorShmObjDef& iFlat);
  int _flatPresent;
  int _foldedPresent;
  QorShmViewKind _definitionView;
};

// A plain feature: folded and flat-pattern components, defined in one view (4 while startups are made).
class QorShmFeatureFactory : public QorShmFactory {
public:
  explicit QorShmFeatureFactory(QorShmViewKind iDefinitionView);
  int SetInternalConsistencyReference(const QorBaseUnknown_var& iFolded, const QorBaseUnknown_var& iFlat) override;
  int SetExternalConsistencyReference(const QorISpecObject_var& iFeature) override;
  int CheckObjDefs(const QorShmObjDef& iFeature, const QorShmObjDef& iFolded, const QorShmObjDef& iFlat) override;
  int CheckAttrMaps(const QorListValQorShmAttrMap& iMaps) override;
  void GetBaseAttrMaps(QorListValQorShmAttrMap& oMaps) override;
};

// An automatic feature: one generator component whose results pass through a generated tool.
class QorShmEvolutiveFeatureFactory : public QorShmFactory {
public:
  QorShmEvolutiveFeatureFactory();
  int SetInternalConsistencyReference(const QorBaseUnknown_var& iGenerator, const QorBaseUnknown_var& iFlat) override;
  int SetExternalConsistencyReference(const QorISpecObject_var& iFeature) override;
  int CheckObjDefs(const QorShmObjDef& iFeature, const QorShmObjDef& iGenerator, const QorShmObjDef& iFlat) override;
  int CheckAttrMaps(const QorListValQorShmAttrMap& iMaps) override;
  void GetBaseAttrMaps(QorListValQorShmAttrMap& oMaps) override;
};

// A part-design feature made to live in a sheet-metal part: one object without components.
class QorShmAdaptedFeatureFactory {
public:
  virtual ~QorShmAdaptedFeatureFactory();
  int Create(const QorIContainer_var& iContainer, const QorBaseUnknown_var& iDestination,
             const QorShmObjDef& iDefinition, QorShmViewKind iDefinitionView, QorISpecObject_var& oFeature);
  int CreateSU(const QorIContainer_var& iContainer, const QorShmObjDef& iDefinition, QorISpecObject_var& oStartUp);
  int FindSU(const QorIContainer_var& iContainer, const QorShmObjDef& iDefinition, QorISpecObject_var& oStartUp);
  void SetDefinitionView(const QorISpecObject_var& iFeature, QorShmViewKind iDefinitionView);
};
#pragma GCC visibility pop
