#pragma once
// Shared tools of the sheet-metal feature family: walking back through a part's features, the part's
// sheet-metal parameters, the fold/unfold graph of a part, the bodies and cells of features.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorUnicodeString.h"

class QorShmGraph;
class QorIShmMapListTransfo_var;
class QorIShmMapTransfo_var;
class QorISketch_var;
class QorMathPlane;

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

  // Pairs, index by index, the faces of the feature's two unmerged results (a component's outputs, another
  // feature's inputs): each face of the second result with the face of the first that is the same face or
  // shares a naming identity with it. The first result is the unmerged counterpart of the definition view
  // of the feature that holds the feature's result, the second the other one; the first result's faces go
  // to the first list when both features share their definition view, else to the second. Returns 1.
  int GetLinkedFaces(const QorISpecObject_var& iFeature, QorListPtrQorFace& ioFirst, QorListPtrQorFace& ioSecond) const;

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
  // The body of the component's input result in the view; empty when the feature is no component or the
  // view has no input result.
  static QorBody_var GetBodyIn(const QorISpecObject_var& iFeature, QorShmViewKind iView);
  // The body of the component's dual (its other view's component); empty when the feature is no component.
  static QorBody_var GetDualShape(const QorISpecObject_var& iFeature);
  // A list holding exactly one element gives it (1) and is deleted; any other list is left to the caller (0).
  static int GetFirstElementFromList(QorListValQorBaseUnknown_var* iList, QorBaseUnknown_var& oElement);
  // Adds to the target body, each in a domain of its own with its orientation in the source body, the cells
  // of the feature's result named "Bottom" (side 1) or "Top" (side -1) in the element; any other side: 0.
  // The product of the additions when the target gained domains, else 0.
  static int GetCells(const QorISpecObject_var& iFeature, short iSide, const QorISpecObject_var& iElement,
                      const QorBody_var& iSource, const QorBody_var& iTarget);
  static int GetCells(const QorISpecObject_var& iFeature, const QorUnicodeString& iName,
                      const QorISpecObject_var& iElement, const QorBody_var& iSource, const QorBody_var& iTarget);
  // The plane of the first bottom face of the part's reference wall (folded); 0 when there is none or it
  // is not planar.
  static int GetMfgPlane(const QorISpecObject_var& iFeature, QorMathPlane& oPlane);
  // Whether the sketch's first body is one valid wire body (QorShmTopoTools::WireBodyIsValid); 0 for an
  // empty handle or a sketch without body.
  static unsigned char IsValidSketch(const QorISketch_var& iSketch);
  static unsigned char IsValidSketch(const QorISpecObject_var& iSketch);
  // Traces every node of the naming scope of the feature's result (its cell and the identities it carries)
  // on the sheet-metal development channel; changes nothing. Returns 1.
  static int CheckScope(const QorISpecObject_var& iFeature);
  // Refreshes the dimension display of the feature (of its owning sheet-metal feature for a component).
  static void UpdateDimOf(const QorISpecObject_var& iFeature);
  // 1 when the face has naming nodes in the element's scope, oTopBottom then set when one of their labels
  // begins with "1" or "2"; 0 otherwise.
  static int IsATopBottomFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oTopBottom);
  // The naming nodes of the face in the element's scope: whether it has any (oNamed), whether one of the
  // features that made their grandfathers is a sheet-metal component or member (oBySheetMetal), whether one of
  // their labels begins with "1" or "2" (oTopBottom). E_FAIL, every flag 0, when the element has no naming
  // scope; S_OK, every flag 0, when the face has no node there. A generated wall's folded view names with it
  // the faces of the recognised solid it joins.
  static HRESULT analyseFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oNamed,
                             unsigned char& oBySheetMetal, unsigned char& oTopBottom);

  // The fold/unfold graph of the part's walls, rolled walls, flanges and bends up to the feature: the root
  // wall first (the part's reference wall when none is given), every bend hung between its two walls (a ring
  // of walls and bends makes a loop). 1 when every node and link was made; 0 when one was not (a bend's wall
  // without node, a flange's support without node: the rest is still made), and 0 with the graph untouched
  // when the part has no sheet-metal parameters or no reference wall, or the root is no wall or rolled wall.
  static int GetMapGraph(const QorISpecObject_var& iFeature, QorShmGraph* ioGraph, const QorISpecObject_var& iRoot);
  // Whether the feature is the first node of its own map graph (GetMapGraph with no root given): the part's
  // reference wall, when that is a wall or a rolled wall. The graph is not made.
  static bool IsMapRoot(const QorISpecObject_var& iFeature);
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
  // Returns 1; 0 when the feature has no per-view results or no geometry factory. No build calls it: a
  // pattern's views carry their inputs on with what its instances add to them (QorEShfPatternSpec::CopiesOnPieces,
  // QorShfPattern::BuildStampingPatternDual).
  static int BuildDummyFeature(const QorISpecObject_var& iFeature);
};
#pragma GCC visibility pop
