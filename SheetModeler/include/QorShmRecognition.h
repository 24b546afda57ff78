#pragma once
// Recognition of walls, bends and pockets in a solid of constant thickness, the containers it sorts faces
// and edges in, the recognised elements, and the graph of walls that automatic bending works on.
//
// Caller's protocol of QorShmFacesRecognizeOperator: the thickness (given, or computeThicknessFromFace);
// Run once to sort the faces; nextWall with a fresh object of type 'u' until it comes back without a
// wall; initBendRecognition with the recognised walls, then nextBend likewise. Operations answer HRESULT
// codes: S_OK, E_FAIL, E_INVALIDARG, E_UNEXPECTED.
#pragma GCC visibility push(default)
#include "QorShGraph.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <vector>

class QorIMfProcReport_var;

// An edge and its orientation.
class QorShmEdgeContainer : public QorEdge_var {
public:
  QorShmEdgeContainer() = default;
  QorShmEdgeContainer(const QorEdge_var& iEdge, short iOrientation) : QorEdge_var(iEdge), _orientation(iOrientation) {}
  short GetOrientation() const { return _orientation; }
  void SetOrientation(short iOrientation) { _orientation = iOrientation; }
  friend bool operator==(const QorShmEdgeContainer& a, const QorShmEdgeContainer& b)
  {
    return a.Ptr() == b.Ptr() && a._orientation == b._orientation;
  }

private:
  short _orientation = 1;
};

// A face, its orientation in its shell, and the bend-recognition tags: first and second wall (indexes in
// the recognised walls, -1 none), the side by which it touches each (1 a bottom face of that wall, 0 a top).
class QorShmFaceContainer : public QorFace_var {
public:
  QorShmFaceContainer() = default;
  QorShmFaceContainer(const QorFace_var& iFace, short iOrientation) : QorFace_var(iFace), _orientation(iOrientation) {}
  short GetOrientation() const { return _orientation; }
  void SetOrientation(short iOrientation) { _orientation = iOrientation; }
  int wall1 = 0, wall2 = 0, side1 = 0, side2 = 0;
  friend bool operator==(const QorShmFaceContainer& a, const QorShmFaceContainer& b)
  {
    return a.Ptr() == b.Ptr() && a._orientation == b._orientation && a.wall1 == b.wall1 && a.wall2 == b.wall2 &&
           a.side1 == b.side1 && a.side2 == b.side2;
  }

private:
  short _orientation = 1;
};

// Ordered lists holding copies, positions from 1.
template <class T>
class QorShmValList {
public:
  int Size() const { return static_cast<int>(_items.size()); }
  void Append(const T& iItem) { _items.push_back(iItem); }
  void InsertAt(int iPosition, const T& iItem) { _items.insert(_items.begin() + (iPosition - 1), iItem); }
  T& operator[](int iPosition) { return _items[iPosition - 1]; }
  const T& operator[](int iPosition) const { return _items[iPosition - 1]; }
  // The first position at or after the start holding an equal element; 0 when none.
  int Locate(const T& iItem, int iStart = 1) const
  {
    for (int i = iStart; i <= Size(); ++i)
      if (_items[i - 1] == iItem) return i;
    return 0;
  }
  int RemoveValue(const T& iItem)
  {
    const int p = Locate(iItem);
    if (p) RemovePosition(p);
    return p;
  }
  void RemovePosition(int iPosition) { _items.erase(_items.begin() + (iPosition - 1)); }
  void RemoveAll() { _items.clear(); }
  // RemoveValue for each element of the other list; the number removed.
  int Remove(const QorShmValList& iOther)
  {
    int n = 0;
    for (const T& t : iOther._items) n += RemoveValue(t) ? 1 : 0;
    return n;
  }
  friend bool operator==(const QorShmValList& a, const QorShmValList& b) { return a._items == b._items; }
  friend bool operator!=(const QorShmValList& a, const QorShmValList& b) { return !(a == b); }
  typename std::vector<T>::const_iterator begin() const { return _items.begin(); }
  typename std::vector<T>::const_iterator end() const { return _items.end(); }

private:
  std::vector<T> _items;
};
using QorListValQorShmEdgeContainer = QorShmValList<QorShmEdgeContainer>;
using QorListValQorShmFaceContainer = QorShmValList<QorShmFaceContainer>;

// One recognised element: 'u' not recognised (yet), 'w' wall, 'b' bend, 'p' pocket, 'e' extruded wall.
class QorShmRecognizedObject {
public:
  explicit QorShmRecognizedObject(char iType = 'u');
  QorShmRecognizedObject(const QorShmRecognizedObject&) = delete;
  QorShmRecognizedObject& operator=(const QorShmRecognizedObject&) = delete;
  virtual ~QorShmRecognizedObject();

  char getType() const { return _type; }
  int setType(char iType)
  {
    _type = iType;
    return 0;
  }
  short getOrientation() const { return _orientation; }
  int setOrientation(short iOrientation)
  {
    _orientation = iOrientation;
    return 0;
  }
  double getRadius() const { return _radius; }
  int setRadius(double iRadius)
  {
    _radius = iRadius;
    return 0;
  }
  int getWall1() const { return _wall1; }
  int setWall1(int i)
  {
    _wall1 = i;
    return 0;
  }
  int getWall2() const { return _wall2; }
  int setWall2(int i)
  {
    _wall2 = i;
    return 0;
  }
  int getOrientationForWall1() const { return _orientation1; }
  int setOrientationForWall1(int i)
  {
    _orientation1 = i;
    return 0;
  }
  int getOrientationForWall2() const { return _orientation2; }
  int setOrientationForWall2(int i)
  {
    _orientation2 = i;
    return 0;
  }
  QorBody_var getShape() const { return _shape; }
  int setShape(const QorBody_var& iShape)
  {
    _shape = iShape;
    return 0;
  }
  // Copies.
  QorListValQorShmFaceContainer getTopList() const { return _top; }
  QorListValQorShmFaceContainer getBottomList() const { return _bottom; }
  int setTopList(const QorListValQorShmFaceContainer& iList)
  {
    _top = iList;
    return 0;
  }
  int setBottomList(const QorListValQorShmFaceContainer& iList)
  {
    _bottom = iList;
    return 0;
  }
  int addTop(const QorShmFaceContainer& iFace)
  {
    _top.Append(iFace);
    return 0;
  }
  int addBottom(const QorShmFaceContainer& iFace)
  {
    _bottom.Append(iFace);
    return 0;
  }
  QorListValQorISpecObject_var getTopListSpec() const { return _topSpecs; }
  QorListValQorISpecObject_var getBottomListSpec() const { return _bottomSpecs; }
  QorListValQorISpecObject_var getInternListSpec() const { return _internSpecs; }
  QorISpecObject_var getBaseFaceSpec() const { return _baseFace; }
  int setBaseFaceSpec(const QorISpecObject_var& iFace)
  {
    _baseFace = iFace;
    return 0;
  }
  QorISpecObject_var getSketchSpec() const { return _sketch; }
  // The owned journal of the element's faces.
  QorTpkJournalList* getJournal() const { return _journal; }
  QorShmRecognizedObject* next() const { return _next; }
  int setNext(QorShmRecognizedObject* iNext)
  {
    _next = iNext;
    return 0;
  }
  // B-rep decoding into feature references of the part whose feature container is given, for the feature
  // being built (its procedural report gets the element's journal). Walls: a new base face standing for
  // the outline, top and bottom references; bends: top and bottom references; pockets: a sketch of the
  // pocket's face and the references of the side faces around it. Answer 0.
  long bRepDecodeCreate(const QorIContainer_var& iContainer, const QorIMfProcReport_var& iReport, const QorBody_var& iBody,
                        const QorISpecObject_var& iFeature);
  long bRepDecodeCreateBend(const QorIContainer_var& iContainer, const QorIMfProcReport_var& iReport,
                            const QorBody_var& iBody, const QorISpecObject_var& iFeature);
  long bRepDecodeCreatePocket(const QorIContainer_var& iContainer, const QorIMfProcReport_var& iReport,
                              const QorBody_var& iBody, const QorISpecObject_var& iFeature);
  // A feature rebuilt: faces the second or third attribute already references keep their reference.
  long bRepDecodeModify(const QorISpecAttribute_var& iFirst, const QorISpecAttribute_var& iSecond,
                        const QorISpecAttribute_var& iThird, const QorIContainer_var& iContainer,
                        const QorIMfProcReport_var& iReport, const QorBody_var& iBody, const QorISpecObject_var& iFeature);
  // Next null, type 'u'.
  int cleanObject()
  {
    _next = nullptr;
    _type = 'u';
    return 0;
  }

private:
  void startReport(const QorIMfProcReport_var& iReport, const QorISpecObject_var& iFeature);
  QorISpecObject_var newBaseFace(const QorIContainer_var& iContainer);
  void renewJournal();
  char _type;
  double _radius = 0.0;
  int _wall1 = -1, _wall2 = -1, _orientation1 = 1, _orientation2 = 1;
  QorISpecObject_var _baseFace, _sketch;
  short _orientation = 1;
  QorBody_var _shape;
  QorListValQorShmFaceContainer _top, _bottom;
  QorListValQorISpecObject_var _topSpecs, _bottomSpecs, _internSpecs, _sketchElements;
  QorTpkJournalList* _journal;
  QorShmRecognizedObject* _next = nullptr;
};

// Recognised objects by pointer (not owned), positions from 1.
class QorListPtrQorShmRecognizedObject : public QorShmValList<QorShmRecognizedObject*> {};

class QorShmFacesRecognizeOperator {
public:
  // Reference face tag -1 for none; without a thickness, computeThicknessFromFace gives it.
  QorShmFacesRecognizeOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, int iReferenceFaceTag);
  QorShmFacesRecognizeOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, int iReferenceFaceTag,
                               double iThickness);
  QorShmFacesRecognizeOperator(const QorShmFacesRecognizeOperator&) = delete;
  QorShmFacesRecognizeOperator& operator=(const QorShmFacesRecognizeOperator&) = delete;
  virtual ~QorShmFacesRecognizeOperator();

  // The smallest distance to an opposite parallel face seen from the reference face. E_FAIL when none.
  long computeThicknessFromFace();
  double getComputedThickness() const { return _thickness; }
  // Sorts the faces into planar and cylindrical candidates. E_FAIL without a thickness.
  long Run();
  // The next wall (with the pockets found in it chained after it) into an object of type 'u'.
  long nextWall(QorShmRecognizedObject& ioObject);
  // The wall seeded by the given face.
  long updateWall(const QorFace_var& iFace, QorShmRecognizedObject& ioObject);
  long initBendRecognition(QorListPtrQorShmRecognizedObject& iWalls);
  long nextBend(QorShmRecognizedObject& ioObject);
  long removePlanarFaces(const QorListPtrQorFace& iFaces);
  int getPlanarCount() const { return _planar.Size(); }
  int getCylindricalCount() const { return _cylindrical.Size(); }

private:
  long getNormal(const QorShmFaceContainer& iFace, QorMathVector& oNormal) const;
  long buildWall(int iSeed, QorShmRecognizedObject& ioObject);
  long searchPockets(QorShmRecognizedObject& ioWall);
  QorBody_var projectFaceOnPlane(const QorShmFaceContainer& iFace, QorPlane* iPlane, int* oPosition);
  int getWall(const QorFace_var& iFace, int& oSide) const;
  bool groupRadius(const QorListValQorShmFaceContainer& iGroup, int iWall1, int iSide1, int iWall2, int iSide2, double& oRadius);

  QorBody_var _body;
  int _referenceTag;
  QorGeoFactory_var _factory;
  double _thickness;
  double _parallelTolerance = 1.0e-6, _distanceTolerance = 1.0e-6, _angle = 45.0;
  QorListValQorShmFaceContainer _planar, _cylindrical;
  QorListPtrQorShmRecognizedObject* _walls = nullptr;
  std::vector<QorBody_var> _work; // projections made, removed with the operator
};

// The graph of walls for automatic bending: a node per wall, an arc per pair of walls whose bodies touch.
class QorShmBendCreator {
public:
  QorShmBendCreator(const QorGeoFactory_var& iFactory, const QorIContainer_var& iContainer, const QorBody_var& iBody);
  QorShmBendCreator(const QorShmBendCreator&) = delete;
  QorShmBendCreator& operator=(const QorShmBendCreator&) = delete;
  virtual ~QorShmBendCreator();
  // A node per wall (its data the wall), an arc per pair of walls whose bodies touch: the body of a wall is
  // the part body's domains that the wall made (the mapping's marks); a wall without one touches none.
  // Answers 0.
  int CreateGraph(const QorListValQorISpecObject_var& iWalls);
  QorShGraph* GetGraph() { return &_graph; }
  // True when the graph has no cycle.
  bool IsBasicAutoBend();

private:
  QorBody_var _body;
  QorIContainer_var _container;
  QorGeoFactory_var _factory;
  QorShGraph _graph;
};
#pragma GCC visibility pop
