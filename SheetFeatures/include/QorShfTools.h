#pragma once
// Shared tools of the sheet-metal feature family: walking back through a part's features, the part's
// sheet-metal parameters, the fold/unfold graph of a part.
#pragma GCC visibility push(default)
#include "QorShmPlatformTypes.h"
#include "Kernbase/QorUnicodeString.h"

class QorShmGraph;
class QorIShmMapListTransfo_var;
class QorIShmMapTransfo_var;

class QorShfTools {
public:
  QorShfTools() = default;
  virtual ~QorShfTools();

  // Appends the features answering the interface from the feature (included) back to the start of the
  // part, nearest first; generated features in their automatic feature's order. Returns 1.
  int GetPreviousFeaturesList(const QorISpecObject_var& iFeature, const char* iInterface,
                              QorListValQorISpecObject_var& ioList);

  // The nearest feature at or before the feature that holds stored fold/unfold transformations (answers
  // QorIShmMapRequirements), an automatic feature standing for the last such feature it generated; empty
  // when none precedes it. Returns 1.
  int GetPreviousSupport(const QorISpecObject_var& iFeature, QorISpecObject_var& oSupport);

  // The sheet-metal parameters feature of the feature's part; empty when none.
  static QorISpecObject_var GetShePartService(const QorISpecObject_var& iFeature);

  // The children of the feature (the second one when given) whose late type is, or derives, the type.
  static QorListValQorISpecObject_var GetChildFeaturesService(const QorUnicodeString& iType,
                                                               const QorISpecObject_var& iFeature,
                                                               const QorISpecObject_var& iOwner);
  // The result body of the feature held by the named attribute; empty when none.
  static QorBody_var GetBody(const QorISpecObject_var& iFeature, const QorUnicodeString& iAttribute);

  // The first body of the feature's result (a sketch's wires); 0 when there is none.
  static int GetBody(const QorISpecObject_var& iFeature, QorBody_var& oBody);
  // Refreshes the dimension display of the feature (of its owning sheet-metal feature for a component).
  static void UpdateDimOf(const QorISpecObject_var& iFeature);
  // 1 when the face has naming nodes in the element's scope, oTopBottom then set when one of their labels
  // begins with "1" or "2"; 0 otherwise.
  static int IsATopBottomFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oTopBottom);
  // The naming nodes of the face in the element's scope: whether it has any, whether one of the features
  // that made them is a sheet-metal component or member, whether one of their labels begins with "1" or
  // "2". E_FAIL when the element has no naming scope.
  static HRESULT analyseFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oNamed,
                             unsigned char& oBySheetMetal, unsigned char& oTopBottom);

  // The fold/unfold graph of the part's walls, rolled walls, flanges and bends up to the feature: the
  // reference wall first, every bend hung between its two walls (a ring of walls and bends makes a loop).
  // Features after the stop feature, when one is given, are left out. 1 when every link was made.
  static int GetMapGraph(const QorISpecObject_var& iFeature, QorShmGraph* ioGraph, const QorISpecObject_var& iStop);
  // The nearest transformation list, from the feature back, holding a transformation of the linked
  // feature, and that transformation. 0 when none holds one.
  static int GetListTransfo(const QorISpecObject_var& iFeature, const QorISpecObject_var& iLinked,
                            QorIShmMapListTransfo_var& oList);
  static int GetTransfo(const QorISpecObject_var& iFeature, const QorISpecObject_var& iLinked,
                        QorIShmMapTransfo_var& oTransfo);
  // Whether the face carries a link to a cell of another feature (a bend's side face on a wall's end).
  static int IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked);
  // Every feature of the main body of the feature's part up to the feature (included), in order, of that
  // late type (all when the type is empty); an automatic feature stands for its generated walls then
  // bends. Empty when the feature has no part.
  static QorListValQorISpecObject_var GetFeaturesService(const QorUnicodeString& iType,
                                                         const QorISpecObject_var& iFeature);

  // The feature's results in the unmerged folded, unmerged flattened and flattened views (in that order)
  // become copies of its inputs there: the unmerged ones domain by domain with their feature marks, the
  // flattened one whole. An input without body gives an empty result. The folded view is left as it is.
  // Returns 1; 0 when the feature has no per-view results or no geometry factory.
  static int BuildDummyFeature(const QorISpecObject_var& iFeature);
};
#pragma GCC visibility pop
