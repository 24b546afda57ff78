#pragma once
// Tolerancing objects of legacy models: the filter mark of tolerances, the display switch, the shared data
// administrator of a model's tolerancing data, the TTRS and surface services and the condition functions
// that decide which interfaces a legacy object answers.
#pragma GCC visibility push(default)
#include <vector>

#include "Kernbase/QorList.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorTPSInterfaces/QorITPS.h"

class QorITPSTTRSServices;

// 1 while no tolerancing browser command runs (the browser writes it; the displays and the set graph read it).
extern "C" int QorTPSVisuState;

// Filter mark of a tolerance: 1 shown (initial), 0 filtered out.
#define QorITPSFilteredElement_OPS(X) \
  X(int, IsFiltered, (), (), )        \
  X(void, SetFiltered, (int iMark), (iMark), )
QOR_DECLARE_INTERFACE(QorITPSFilteredElement, QorBaseUnknown, QorITPSFilteredElement_OPS)

// Condition functions: 1 when the legacy object answers the interface (its kind: type or super type; an
// optional aspect of its interface list; a counterpart of its element in a tolerancing set), else 0.
extern "C" int QorTPSConditionsType(QorBaseUnknown* iObject, const IID& iIID);
extern "C" int QorTPSConditionsBehavior(QorBaseUnknown* iObject, const IID& iIID);
extern "C" int QorTPSConditionsView(QorBaseUnknown* iObject);

// The overview of one key object's tolerancing data: its TTRS, their tolerances and the surface elements
// of the TTRS, filled once.
struct TPSLgvTTRSLink {
  int element = 0;
  QorBaseUnknown* object = nullptr;          // one reference
  std::vector<QorBaseUnknown*> tolerances;  // the tolerance objects on this TTRS (no reference of their own)
  TPSLgvTTRSLink* next = nullptr;
};

struct TPSLgvToleranceLink {
  int element = 0;                   // satellite of the tolerance
  QorBaseUnknown* object = nullptr;  // one reference
  int ttrsElement = 0;
  TPSLgvToleranceLink* next = nullptr;
};

struct TPSLgvSurfaceLink {
  int element = 0;  // surface element ("Qor_36_1")
  std::vector<int> faces;
  TPSLgvSurfaceLink* next = nullptr;
};

struct TPSLgvKey {
  int element = 0;
  QorBaseUnknown* object = nullptr;  // no reference
};

struct TPSLgvAdministrator {
  int refCount = 1;
  bool projectValid = false;
  TPSLgvKey* key = nullptr;
  TPSLgvTTRSLink* ttrsLinks = nullptr;
  TPSLgvToleranceLink* toleranceLinks = nullptr;
  TPSLgvSurfaceLink* surfaceLinks = nullptr;
  TPSLgvAdministrator* next = nullptr;
};

class QorTPSLgvDataAdministrator {
 public:
  // The administrator of the object's implementation, its count raised; made and filled on first request.
  // Null for an object without legacy binding.
  static TPSLgvAdministrator* GiveLgvAdministrator(QorBaseUnknown* iObject);
  // Gives one holding back; the last one destroys it. Null and unknown administrators are ignored.
  static void ReleaseLgvAdministrator(TPSLgvAdministrator* iAdministrator);
  // The shared TTRS services (a new reference), null when they cannot be made.
  static QorITPSTTRSServices* GetTTRSServicesInstance();
  static void Dump(TPSLgvAdministrator* iAdministrator);
  // Administrators alive (for tests).
  static int Count();

 protected:
  QorTPSLgvDataAdministrator() = default;
  QorTPSLgvDataAdministrator(const QorTPSLgvDataAdministrator&) = default;
};

// Questions about legacy TTRS (objects bound from legacy elements); results by value, empty on failure.
class QorTPSTTRSServices {
 public:
  static QorUnicodeString GetClass(QorBaseUnknown* iTTRS);
  static QorUnicodeString GetType(QorBaseUnknown* iTTRS);
  static QorUnicodeString GetDescription(QorBaseUnknown* iTTRS);
  static int GetNbTole(QorBaseUnknown* iTTRS);
  static int IsAImposedClass(QorBaseUnknown* iTTRS);
  static QorListValQorBaseUnknown_var GetAssociatedSurfaces(QorBaseUnknown* iTTRS);
  static QorListValQorBaseUnknown_var GetAssociatedEGRs(QorBaseUnknown* iTTRS);
  static QorListValQorBaseUnknown_var GetUserTTRS(QorITPS* iTolerance);
  static QorListValQorBaseUnknown_var GetUserTolerances(QorBaseUnknown* iTTRS);
  static QorListValQorBaseUnknown_var GetTTRSAssociatedToGeom(QorBaseUnknown* iElement);
  static QorListValQorBaseUnknown_var GetEGRAssociatedToGeom(QorBaseUnknown* iElement);
  static QorListValQorBaseUnknown_var GetSurfAssociatedToGeom(QorBaseUnknown* iElement);
  static QorListValQorBaseUnknown_var GetTolerancesAssociatedToGeom(QorBaseUnknown* iElement);
  // What is associated with a geometric element: choice 0 TTRS, 1 reference elements, 2 surfaces,
  // 3 tolerance satellites; another choice gives nothing.
  static QorListValQorBaseUnknown_var GetInfosToGeom(QorBaseUnknown* iElement, int iChoice);
};

// Face query modes of the surface services.
enum QorTPSFaceQueryMode { QorTPSFaceToSurfaces = 0, QorTPSSurfaceToFaces = 1 };

class QorTPSSurfacesServices {
 public:
  // The tolerancing surfaces of the solid's tolerancing set that hold the face (element number) or the face
  // numbers of a surface element, read from the data administrator's surface chain.
  static std::vector<int> GetEquivalent(int iNumber, int iSolidElement, int iMode);
  // The surface elements (bound objects) holding a face (a QorModelSurface, else a solid component such as a
  // QorSolFsur; iSolid gives the solid of a model surface), the last met in the chain first.
  static QorListValQorBaseUnknown_var FsurEquivalentes(QorBaseUnknown* iFace, QorBaseUnknown* iSolid);
  // The faces a surface element covers as path elements under its solid, from the last face to the first: a
  // new list of QorPathElement pointers (the caller releases each and deletes the list), null when there is
  // none.
  static QorRawCollPV* SolFsurEquivalentes(QorBaseUnknown* iSurface);
};
#pragma GCC visibility pop
