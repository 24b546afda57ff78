#pragma once
// Interfaces of specification objects (features, startups, early spec objects), their attributes,
// containers and documents.
//
// Conventions: a raw interface pointer handed out carries one reference that the caller releases;
// "not found" is a null pointer, never an error; a returned list pointer is a new list the caller
// deletes. Positions in lists are 1-based. Interface names given as text are class names
// ("QorISpecObject", "QorIContainer", "QorBaseUnknown" ...).
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecTypes.h"

// Update scope argument; callers pass an empty handle.
QOR_DECLARE_INTERFACE(QorIDomain, QorBaseUnknown, QOR_NO_OPS)

// A specification object: a startup (feature type), a feature, an early spec object.
#define QorISpecObject_OPS(X)                                                                                    \
  X(QorUnicodeString, GetName, (), (), )                                                                         \
  X(HRESULT, SetName, (const QorUnicodeString& iName), (iName), )                                                \
  X(QorUnicodeString, GetDisplayName, (), (), )                                                                  \
  X(QorUnicodeString, GetType, (), (), )                                                                         \
  X(QorUnicodeString, GetSuperType, (), (), )                                                                    \
  X(int, IsSubTypeOf, (const QorUnicodeString& iType), (iType), )                                                \
  X(int, IsStartUp, (), (), )                                                                                    \
  X(QorISpecObject*, GetStartUp, (), (), )                                                                       \
  X(QorISpecObject*, GetReference, (), (), )                                                                     \
  X(QorIContainer*, GetFeatContainer, (), (), )                                                                  \
  X(QorISpecObject*, GetFather, (), (), )                                                                        \
  X(QorISpecAttribute*, AddAttribute, (const QorUnicodeString& iName, int iKind, int iQuality),                  \
    (iName, iKind, iQuality), )                                                                                  \
  X(QorISpecAttribute*, AddAttribute, (const QorUnicodeString& iName, int iKind, int iElementKind, int iQuality), \
    (iName, iKind, iElementKind, iQuality), )                                                                    \
  X(QorISpecAttribute*, GetAttribute, (const QorUnicodeString& iName), (iName), )                                \
  X(HRESULT, RemoveAttribute, (QorISpecAttribute* iAttribute), (iAttribute), )                                   \
  X(QorListValQorISpecAttribute_var*, ListAttributes, (), (), )                                                  \
  X(HRESULT, MakeDefinitionReady, (), (), )                                                                      \
  X(int, IsDefinitionReady, (), (), )                                                                            \
  X(QorISpecObject*, Instanciate, (const QorUnicodeString& iName, const QorIContainer_var& iContainer, int iFlag), \
    (iName, iContainer, iFlag), )                                                                                \
  X(HRESULT, Remove, (QorISpecObject* iChild), (iChild), )                                                       \
  X(HRESULT, ChangeFather,                                                                                       \
    (const QorUnicodeString& iOldAttribute, QorISpecObject* iNewFather, const QorUnicodeString& iNewAttribute),  \
    (iOldAttribute, iNewFather, iNewAttribute), )                                                                \
  X(QorListValQorISpecAttribute_var*, InverseAttrLink, (const char* iClient, const QorUnicodeString& iName),     \
    (iClient, iName), )                                                                                          \
  X(int, Update, (const QorIDomain_var& iDomain), (iDomain), )                                                   \
  X(int, Build, (), (), )                                                                                        \
  X(int, IsUpToDate, (const QorIDomain_var& iDomain), (iDomain), )                                               \
  X(void, SetUpToDate, (int iUpToDate), (iUpToDate), )                                                           \
  X(QorListValQorBaseUnknown_var*, GetImplementationValue, (const char* iType), (iType), )                       \
  X(HRESULT, SetImplementationValue, (const QorListValQorBaseUnknown_var& iObjects), (iObjects), )               \
  X(HRESULT, SynchronizeAllInstances, (QorListValQorISpecAttribute_var* iAttributes,                             \
                                       QorListValQorISpecObject_var* oInstances),                                \
    (iAttributes, oInstances), )                                                                                 \
  X(HRESULT, Reset, (), (), )                                                                                    \
  X(void, Dump, (), (), )
QOR_DECLARE_INTERFACE(QorISpecObject, QorBaseUnknown, QorISpecObject_OPS)

// One attribute of one specification object. Scalar accessors take a position: 0 is the single
// value (or, on a list, the first element for reads and an append for writes); i >= 1 is list
// element i (i = Size()+1 appends). Writing a value of another kind answers E_FAIL.
#define QorISpecAttribute_OPS(X)                                                                               \
  X(QorUnicodeString, GetName, (), (), )                                                                       \
  X(int, GetKind, (), (), )                                                                                    \
  X(int, GetElementKind, (), (), )                                                                             \
  X(int, GetQuality, (), (), )                                                                                 \
  X(HRESULT, SetQuality, (int iQuality), (iQuality), )                                                         \
  X(QorISpecObject*, GetOwner, (), (), )                                                                       \
  X(int, IsValuated, (), (), )                                                                                 \
  X(HRESULT, Unset, (), (), )                                                                                  \
  X(QorISpecObject*, GetSpecObject, (int iPosition), (iPosition), )                                            \
  X(HRESULT, SetSpecObject, (QorBaseUnknown* iValue, int iPosition, int iFlag1, int iFlag2),                   \
    (iValue, iPosition, iFlag1, iFlag2), )                                                                     \
  X(int, GetInteger, (int iPosition), (iPosition), )                                                           \
  X(HRESULT, SetInteger, (int iValue, int iPosition), (iValue, iPosition), )                                   \
  X(double, GetDouble, (int iPosition), (iPosition), )                                                         \
  X(HRESULT, SetDouble, (double iValue, int iPosition), (iValue, iPosition), )                                 \
  X(int, GetBoolean, (int iPosition), (iPosition), )                                                           \
  X(HRESULT, SetBoolean, (int iValue, int iPosition), (iValue, iPosition), )                                   \
  X(QorUnicodeString, GetString, (int iPosition), (iPosition), )                                               \
  X(HRESULT, SetString, (const QorUnicodeString& iValue, int iPosition), (iValue, iPosition), )                \
  X(int, GetOctet, (int iPosition), (iPosition), )                                                             \
  X(HRESULT, SetOctet, (int iValue, int iPosition), (iValue, iPosition), )                                     \
  X(QorListValdouble*, GetListDouble, (), (), )                                                                \
  X(HRESULT, SetListDouble, (const QorListValdouble& iValues), (iValues), )                                    \
  X(QorListValQorISpecObject_var*, ListValues, (), (), )                                                       \
  X(int, Size, (), (), )                                                                                       \
  X(HRESULT, RemoveAll, (), (), )                                                                              \
  X(HRESULT, RemoveValue, (QorBaseUnknown* iValue), (iValue), )                                                \
  X(HRESULT, RemovePosition, (int iPosition), (iPosition), )                                                   \
  X(HRESULT, InsertSpecObject, (QorBaseUnknown* iValue, int iPosition), (iValue, iPosition), )                 \
  X(int, Locate, (QorBaseUnknown* iValue), (iValue), )                                                         \
  X(HRESULT, Link, (QorISpecAttribute* iSource, int iFlag), (iSource, iFlag), )                                \
  X(QorISpecAttribute*, GetLinkedAttribute, (), (), )                                                          \
  X(HRESULT, SetBehaviour, (int iValue), (iValue), )                                                           \
  X(int, GetBehaviour, (), (), )                                                                               \
  X(HRESULT, SetAttrFlag, (int iValue), (iValue), )                                                            \
  X(int, GetAttrFlag, (), (), )                                                                                \
  X(HRESULT, SetExternal, (QorBaseUnknown* iTarget), (iTarget), )                                              \
  X(QorBaseUnknown*, GetExternal, (), (), )                                                                    \
  X(HRESULT, SetBlob, (const QorString& iType, const void* iData, std::size_t iSize), (iType, iData, iSize), ) \
  X(HRESULT, GetBlob, (QorString& oType, std::vector<unsigned char>& oData), (oType, oData), )
QOR_DECLARE_INTERFACE(QorISpecAttribute, QorBaseUnknown, QorISpecAttribute_OPS)
// Behaviour bit of an attribute an instance holds on its own (a product instance's position, father and
// name): synchronising the instance with its reference keeps it although the reference has none.
const int QorSpecBehaviourInstanceOwn = 0x100;

// Key of an attribute by name; usable on any object that has an attribute of that name.
#define QorISpecAttrKey_OPS(X)            \
  X(QorUnicodeString, GetName, (), (), ) \
  X(int, GetKind, (), (), )              \
  X(int, GetElementKind, (), (), )
QOR_DECLARE_INTERFACE(QorISpecAttrKey, QorBaseUnknown, QorISpecAttrKey_OPS)

// Attribute access by key. A key the object lacks makes reads answer 0/null and writes E_FAIL.
#define QorISpecAttrAccess_OPS(X)                                                                               \
  X(QorISpecAttrKey*, GetAttrKey, (const QorUnicodeString& iName), (iName), )                                   \
  X(QorListValQorISpecAttrKey_var*, ListAttrKeys, (), (), )                                                     \
  X(int, GetKind, (QorISpecAttrKey* iKey), (iKey), )                                                            \
  X(int, GetElementKind, (QorISpecAttrKey* iKey), (iKey), )                                                     \
  X(int, GetQuality, (QorISpecAttrKey* iKey), (iKey), )                                                         \
  X(int, IsValuatedKey, (QorISpecAttrKey* iKey), (iKey), )                                                      \
  X(HRESULT, Unset, (QorISpecAttrKey* iKey), (iKey), )                                                          \
  X(QorISpecObject*, GetSpecObject, (QorISpecAttrKey* iKey, int iPosition), (iKey, iPosition), )                \
  X(HRESULT, SetSpecObject, (QorISpecAttrKey* iKey, QorBaseUnknown* iValue, int iPosition, int iAppend),        \
    (iKey, iValue, iPosition, iAppend), )                                                                       \
  X(HRESULT, InsertSpecObjectBefore, (QorISpecAttrKey* iKey, QorBaseUnknown* iValue, QorBaseUnknown* iBefore),  \
    (iKey, iValue, iBefore), )                                                                                  \
  X(HRESULT, InsertSpecObjectAt, (QorISpecAttrKey* iKey, QorBaseUnknown* iValue, int iPosition),                \
    (iKey, iValue, iPosition), )                                                                                \
  X(int, LocateSpecObject, (QorISpecAttrKey* iKey, QorBaseUnknown* iValue), (iKey, iValue), )                   \
  X(HRESULT, RemoveSpecObjectAt, (QorISpecAttrKey* iKey, int iPosition), (iKey, iPosition), )                   \
  X(HRESULT, RemoveSpecObject, (QorISpecAttrKey* iKey, QorBaseUnknown* iValue), (iKey, iValue), )               \
  X(HRESULT, RemoveAll, (QorISpecAttrKey* iKey), (iKey), )                                                      \
  X(int, ContainsSpecObject, (QorISpecAttrKey* iKey, QorBaseUnknown* iValue), (iKey, iValue), )                 \
  X(int, ListSize, (QorISpecAttrKey* iKey), (iKey), )                                                           \
  X(QorListValQorISpecObject_var*, ListSpecObjects, (QorISpecAttrKey* iKey), (iKey), )                          \
  X(int, GetInteger, (QorISpecAttrKey* iKey, int iPosition), (iKey, iPosition), )                               \
  X(HRESULT, SetInteger, (QorISpecAttrKey* iKey, int iValue, int iPosition), (iKey, iValue, iPosition), )       \
  X(double, GetDouble, (QorISpecAttrKey* iKey, int iPosition), (iKey, iPosition), )                             \
  X(HRESULT, SetDouble, (QorISpecAttrKey* iKey, double iValue, int iPosition), (iKey, iValue, iPosition), )     \
  X(int, GetBoolean, (QorISpecAttrKey* iKey, int iPosition), (iKey, iPosition), )                               \
  X(HRESULT, SetBoolean, (QorISpecAttrKey* iKey, int iValue, int iPosition), (iKey, iValue, iPosition), )       \
  X(QorUnicodeString, GetString, (QorISpecAttrKey* iKey, int iPosition), (iKey, iPosition), )                   \
  X(HRESULT, SetString, (QorISpecAttrKey* iKey, const QorUnicodeString& iValue, int iPosition),                 \
    (iKey, iValue, iPosition), )                                                                                \
  X(QorListValdouble*, GetListDouble, (QorISpecAttrKey* iKey), (iKey), )                                        \
  X(HRESULT, SetListDouble, (QorISpecAttrKey* iKey, const QorListValdouble& iValues), (iKey, iValues), )        \
  X(QorBaseUnknown*, GetExternal, (QorISpecAttrKey* iKey, int iFlavour, int iLoad), (iKey, iFlavour, iLoad), )  \
  X(HRESULT, SetExternal, (QorISpecAttrKey* iKey, QorBaseUnknown* iTarget), (iKey, iTarget), )                  \
  X(HRESULT, SetAttrFlag, (QorISpecAttrKey* iKey, int iValue), (iKey, iValue), )                                \
  X(int, GetAttrFlag, (QorISpecAttrKey* iKey), (iKey), )                                                        \
  X(QorListValQorBaseUnknown_var*, ListPointingObjects, (const char* iClient), (iClient), )
QOR_DECLARE_INTERFACE(QorISpecAttrAccess, QorBaseUnknown, QorISpecAttrAccess_OPS)

// A container of specification objects of one document. Late types: "QorFeatCont" (features and
// startups), "QorProdCont" (products), "TpkGeom" (geometry), "QorRootCont" (the member containers),
// "QorCatalogCont" (the startups of one catalogue).
#define QorIContainer_OPS(X)                                                                                     \
  X(QorUnicodeString, GetContainerType, (), (), )                                                                \
  X(HRESULT, ListMembersHere, (const char* iInterface, int& oCount, QorBaseUnknown**& oMembers),                 \
    (iInterface, oCount, oMembers), )                                                                            \
  X(QorListValQorBaseUnknown_var*, ListMembers, (const char* iInterface), (iInterface), )                        \
  X(QorISpecObject*, FindMemberByTag, (unsigned int iTag), (iTag), )                                             \
  X(QorISpecObject*, FindMemberByName, (const QorUnicodeString& iName), (iName), )                               \
  X(QorDocument*, GetDocument, (), (), )
QOR_DECLARE_INTERFACE(QorIContainer, QorBaseUnknown, QorIContainer_OPS)

// Catalogues opened in a container; the answer is the catalogue's container (one reference).
#define QorICatalogManager_OPS(X)                                                                          \
  X(QorBaseUnknown*, OpenCatalog, (const QorUnicodeString& iName, const char* iInterface), (iName, iInterface), ) \
  X(int, IsCatalogOpen, (const QorUnicodeString& iName), (iName), )                                        \
  X(QorListValQorUnicodeString, ListOpenCatalogs, (), (), )
QOR_DECLARE_INTERFACE(QorICatalogManager, QorBaseUnknown, QorICatalogManager_OPS)

// Member containers of a document (on its root container); one container per type.
#define QorIFactoryOfContainers_OPS(X)                                                                       \
  X(QorBaseUnknown*, CreateContainer, (const char* iType, const char* iInterface, void* iReserved),          \
    (iType, iInterface, iReserved), )
QOR_DECLARE_INTERFACE(QorIFactoryOfContainers, QorBaseUnknown, QorIFactoryOfContainers_OPS)

// A document's root container, asked by interface name.
#define QorInit_OPS(X) X(QorBaseUnknown*, GetRootContainer, (const char* iInterface), (iInterface), )
QOR_DECLARE_INTERFACE(QorInit, QorBaseUnknown, QorInit_OPS)

// A document's specification container.
#define QorIContainerOfDocument_OPS(X) X(QorIContainer*, GetSpecContainer, (), (), )
QOR_DECLARE_INTERFACE(QorIContainerOfDocument, QorBaseUnknown, QorIContainerOfDocument_OPS)

// The container of an object.
#define QorIObjectToContainer_OPS(X) X(QorIContainer*, GetContainer, (), (), )
QOR_DECLARE_INTERFACE(QorIObjectToContainer, QorBaseUnknown, QorIObjectToContainer_OPS)

// The document holding an object (no reference added).
#define QorILinkableObject_OPS(X) X(QorDocument*, GetDocument, (), (), )
QOR_DECLARE_INTERFACE(QorILinkableObject, QorBaseUnknown, QorILinkableObject_OPS)

// A document's root objects in order (the part feature of a part, the root product of a product).
#define QorIDocRoots_OPS(X) X(QorListValQorBaseUnknown_var*, GiveDocRoots, (), (), )
QOR_DECLARE_INTERFACE(QorIDocRoots, QorBaseUnknown, QorIDocRoots_OPS)

// The documents a document points to (through external links) and back. Identifiers are storage names.
#define QorIDocLinks_OPS(X)                                                                                  \
  X(QorListValQorUnicodeString, ListLinkedDocuments, (), (), )                                              \
  X(QorUnicodeString, GetFileFromName_B, (const QorUnicodeString& iId), (iId), )                           \
  X(QorUnicodeString, GetDocTypeFromName_B, (const QorUnicodeString& iId), (iId), )                        \
  X(HRESULT, IsDocFoundAndLoaded, (const QorUnicodeString& iId, int& oFound, int& oLoaded), (iId, oFound, oLoaded), ) \
  X(HRESULT, IsPointedBy, (QorListValQorUnicodeString& oPointing), (oPointing), )
QOR_DECLARE_INTERFACE(QorIDocLinks, QorBaseUnknown, QorIDocLinks_OPS)

// Called exactly once per object when it is deleted: 0 = deletion from the document, 1 = disposal
// by the platform (document close, rollback of its creation) that must not change other objects.
#define LifeCycleObject_OPS(X) X(void, remove, (int iMode), (iMode), )
QOR_DECLARE_INTERFACE(LifeCycleObject, QorBaseUnknown, LifeCycleObject_OPS)

// Aggregation under an object (the child's father becomes the object).
#define QorIDescendants_OPS(X)                                                                   \
  X(HRESULT, Append, (QorBaseUnknown* iChild), (iChild), )                                      \
  X(QorListValQorBaseUnknown_var*, ListDescendants, (const char* iInterface), (iInterface), )
QOR_DECLARE_INTERFACE(QorIDescendants, QorBaseUnknown, QorIDescendants_OPS)

#define QorINewDescendants_OPS(X)                                                                  \
  X(int, GetChildrenCount, (), (), )                                                              \
  X(HRESULT, AddChild, (QorBaseUnknown* iChild), (iChild), )                                      \
  X(QorBaseUnknown*, GetChild, (int iPosition), (iPosition), )                                    \
  X(QorBaseUnknown*, GetFirstChild, (), (), )                                                     \
  X(QorListValQorBaseUnknown_var*, ListChildren, (const char* iInterface), (iInterface), )        \
  X(HRESULT, RemoveChild, (QorBaseUnknown* iChild), (iChild), )                                   \
  X(int, GetChildPosition, (QorBaseUnknown* iChild), (iChild), )                                  \
  X(HRESULT, InsertChild, (QorBaseUnknown* iChild, int iPosition), (iChild, iPosition), )         \
  X(QorBaseUnknown*, GetLastChild, (), (), )                                                      \
  X(HRESULT, SetChildMode, (QorBaseUnknown* iChild, int iMode), (iChild, iMode), )
QOR_DECLARE_INTERFACE(QorINewDescendants, QorBaseUnknown, QorINewDescendants_OPS)

// The specification objects a feature holds as own values of its reference attributes.
#define QorISpecScan_OPS(X) X(QorListValQorISpecObject_var*, ListScannedObjects, (), (), )
QOR_DECLARE_INTERFACE(QorISpecScan, QorBaseUnknown, QorISpecScan_OPS)

// Replaces the object held by a named input.
#define QorIReplace_OPS(X) \
  X(HRESULT, Replace, (const QorUnicodeString& iName, QorBaseUnknown* iNewValue), (iName, iNewValue), )
QOR_DECLARE_INTERFACE(QorIReplace, QorBaseUnknown, QorIReplace_OPS)

// Early spec objects: values of a record by kind and one-based position within that kind.
#define QorIEarlySpec_OPS(X)                                                                                       \
  X(QorISpecObject*, GetSpecObject, (int iPosition), (iPosition), )                                               \
  X(double, GetDouble, (int iPosition), (iPosition), )                                                            \
  X(int, GetInteger, (int iPosition), (iPosition), )                                                              \
  X(int, GetBoolean, (int iPosition), (iPosition), )                                                              \
  X(HRESULT, SetSpecObject, (QorBaseUnknown* iValue, int iPosition, int iFlag1, int iFlag2),                      \
    (iValue, iPosition, iFlag1, iFlag2), )                                                                        \
  X(HRESULT, SetDouble, (double iValue, int iPosition), (iValue, iPosition), )                                    \
  X(HRESULT, SetInteger, (int iValue, int iPosition), (iValue, iPosition), )                                      \
  X(HRESULT, SetBoolean, (int iValue, int iPosition), (iValue, iPosition), )                                      \
  X(int, IsVolatil, (), (), )                                                                                     \
  X(QorEarlySpecDescription*, GetDescription, (), (), )                                                           \
  X(QorEarlySpecAttr*, Copy, (), (), )
QOR_DECLARE_INTERFACE(QorIEarlySpec, QorBaseUnknown, QorIEarlySpec_OPS)

// Builder of a catalogue: a library registers one on the late type named like the catalogue
// ("SheetModeler.feat"); opening the catalogue loads the library and fills the catalogue container.
#define QorICatalogBuilder_OPS(X) X(HRESULT, BuildCatalog, (QorIContainer* iCatalog), (iCatalog), )
QOR_DECLARE_INTERFACE(QorICatalogBuilder, QorBaseUnknown, QorICatalogBuilder_OPS)

// Builder of the roots of a new document: a library registers one on the late type named like the
// document type ("QorPart"); a new document of that type loads the library and is given its roots.
class QorDocument;
#define QorIDocumentRootBuilder_OPS(X) \
  X(HRESULT, BuildRoots, (QorDocument* iDocument, const QorUnicodeString& iName), (iDocument, iName), )
QOR_DECLARE_INTERFACE(QorIDocumentRootBuilder, QorBaseUnknown, QorIDocumentRootBuilder_OPS)

// Files of a document type stored in a format of its own library ("model": legacy models), registered on
// the late type named like the document type; a file "<name>.<type>" is opened through it. Load fills the
// new document (its roots) from the file and Save writes it, S_OK or E_FAIL with a message naming the
// fault; Close ends what Load or the type's roots made, before the document leaves the session.
#define QorIDocumentFile_OPS(X)                                                                           \
  X(HRESULT, Load, (QorDocument * iDocument, const QorUnicodeString& iPath, QorUnicodeString& oMessage),   \
    (iDocument, iPath, oMessage), )                                                                        \
  X(HRESULT, Save, (QorDocument * iDocument, const QorUnicodeString& iPath, QorUnicodeString& oMessage),   \
    (iDocument, iPath, oMessage), )                                                                        \
  X(void, Close, (QorDocument * iDocument), (iDocument), )
QOR_DECLARE_INTERFACE(QorIDocumentFile, QorBaseUnknown, QorIDocumentFile_OPS)

// An object's user alias, shown by the specification tree in place of its name (mechanical features: an
// alias attribute, else the name; products: their instance name).
#define QorIAlias_OPS(X)                                             \
  X(void, SetAlias, (const QorUnicodeString& iAlias), (iAlias), )    \
  X(QorUnicodeString, GetAlias, (), (), )
QOR_DECLARE_INTERFACE(QorIAlias, QorBaseUnknown, QorIAlias_OPS)
#pragma GCC visibility pop
