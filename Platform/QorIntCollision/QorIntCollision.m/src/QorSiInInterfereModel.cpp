// Interference model: specifications of parent and child paths, the solids of the paths, the pruning of
// pairs by a hierarchy of boxes, and the results.
#include "QorIntCollision/QorSiInInterfereModel.h"
#include "QorIntCollision/QorIntKernel.h"
#include "QorIntCollision/QorIIntSolidSource.h"

#include "Kernbase/QorTrace.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"

#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

// Finds how the solids of parent paths lie against those of child paths. AddSpec stores a request
// and returns its id, Compute works through the requests still at status 0, and GetResult reads
// the outcome. During a computation each distinct path becomes one placed, prepared solid shared
// by the specifications; a box tree then picks the pairs worth handing to the kernel. These solids
// are dropped when Compute ends, while results stay with their specification until RemoveSpec.
QOR_IMPLEMENT_CLASS(QorIntSolid, QorBaseUnknown, QorKindClass, "QorNull", "QorIntCollision")
QOR_IMPLEMENT_INTERFACE(QorIIntSolidSource, QorBaseUnknown, "{67B3EF4F-5969-4422-82B6-9A08AA422D1B}", "QorIntCollision")

struct QorIntSolid::Data {
  TopoDS_Shape shape;
};

// iShape must point to a TopoDS_Shape, which is copied. With null the held shape stays null, and a
// path ending in this object is then skipped as having no geometry.
QorIntSolid::QorIntSolid(const void* iShape) : _data(std::make_unique<Data>())
{
  if (iShape) _data->shape = *static_cast<const TopoDS_Shape*>(iShape);
}

// Defined here because unique_ptr needs the complete Data to destroy it.
QorIntSolid::~QorIntSolid() = default;

// The pointer is to the member itself, so it is not null even when the shape is, and it lives no
// longer than this object.
const void* QorIntSolid::GetShape() const { return &_data->shape; }

namespace
{
QorTrace& Trace()
{
  static QorTrace trace("IntCollision", "IntCollision: ");
  return trace;
}

// The result solids of a part (its solid bodies in part order).
void AddPartSolids(const QorIPrtPart_var& iPart, BRep_Builder& b, TopoDS_Compound& ioShape, int& ioCount)
{
  QorListValQorISpecObject_var bodies;
  if (FAILED(iPart->GetBodies(bodies))) return;
  for (int i = 1; i <= bodies.Size(); ++i) {
    QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(bodies[i]));
    QorISpecObject_var result = tool ? tool->GetResultShapeFeature() : QorISpecObject_var();
    QorBody* body = result ? QorMfGetResultBody(result) : nullptr;
    if (!body) continue;
    b.Add(ioShape, QorOcct::BodyShape(body));
    ++ioCount;
  }
}

// The shape of a path's leaf, unplaced (null when the leaf gives none).
TopoDS_Shape LeafShape(QorBaseUnknown* iLeaf)
{
  if (!iLeaf) return TopoDS_Shape();
  if (auto* solid = dynamic_cast<QorIntSolid*>(iLeaf))
    return *static_cast<const TopoDS_Shape*>(solid->GetShape());
  if (auto* body = dynamic_cast<QorBody*>(iLeaf)) return QorOcct::BodyShape(body);
  QorIIntSolidSource_var source(iLeaf);
  if (source) {
    TopoDS_Shape shape;
    // A source that fails ends the search; the leaf is not tried as a part afterwards.
    return source->GetIntSolid(&shape) == S_OK ? shape : TopoDS_Shape();
  }
  QorIPrtPart_var part(iLeaf);
  if (!part) {
    QorIProduct_var product(iLeaf);
    QorILinkableObject_var document;
    if (product && SUCCEEDED(product->GetLinkedDocument(document, nullptr)) && document)
      part = QorIPrtPart_var(static_cast<QorBaseUnknown*>(document));
  }
  if (!part) return TopoDS_Shape();
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  int count = 0;
  AddPartSolids(part, b, c, count);
  // An empty compound is turned into a null shape so that EntryOf reports missing geometry.
  return count ? TopoDS_Shape(c) : TopoDS_Shape();
}

// The placement of a path: the positions of its objects below the top, each in its father's frame.
bool PathPlacement(QorPathElement* iPath, gp_Trsf& oPlacement, std::string& oWhy)
{
  QorMathTransformation position;
  // Starts at 2 because the top object's own position is left out. Factors are multiplied from
  // father to child, so for a path top/A/B the result is A * B, which takes B's coordinates to the
  // top's frame. Objects that are not movable, or give no position, count as identity.
  for (int i = 2; i <= iPath->GetSize(); ++i) {
    QorIMovable_var movable((*iPath)[i]);
    if (!movable) continue;
    QorMathTransformation local;
    int context = 0;
    if (SUCCEEDED(movable->GetPosition(local, QorIMovable_var(), context, 1))) position = position * local;
  }
  double coef[12];
  position.GetCoef(coef);
  for (double c : coef)
    if (!std::isfinite(c)) {
      oWhy = "position not finite";
      return false;
    }
  try {
    oPlacement = QorOcct::Trsf(position);
  } catch (const Standard_Failure&) {
    oWhy = "position not a rigid motion";
    return false;
  }
  return true;
}

// A hierarchy of boxes over solids: leaves of a few solids, split at the median of the widest axis.
class BoxTree {
public:
  // Keeps a reference to iBoxes, so the vector and the boxes it points to must outlive the tree.
  BoxTree(const std::vector<const Bnd_Box*>& iBoxes) : _boxes(iBoxes), _order(iBoxes.size())
  {
    std::iota(_order.begin(), _order.end(), 0);
    if (!_order.empty()) Build(0, int(_order.size()));
  }

  // Calls iVisit with the index in the box list of each box that meets iBox, in no useful order. A
  // subtree is dropped as soon as its enclosing box is out.
  template <class F>
  void Query(const Bnd_Box& iBox, F&& iVisit) const
  {
    if (_nodes.empty()) return;
    std::vector<int> stack{0};
    while (!stack.empty()) {
      const Node& n = _nodes[stack.back()];
      stack.pop_back();
      if (n.box.IsOut(iBox)) continue;
      if (n.left < 0) {
        for (int i = n.begin; i < n.end; ++i)
          if (!_boxes[_order[i]]->IsOut(iBox)) iVisit(_order[i]);
      } else {
        stack.push_back(n.left);
        stack.push_back(n.right);
      }
    }
  }

private:
  // A node covers _order[begin, end); left < 0 marks a leaf.
  struct Node {
    Bnd_Box box;
    int begin = 0, end = 0, left = -1, right = -1;
  };

  int Build(int iBegin, int iEnd)
  {
    // The node is addressed by index throughout, since the recursive calls grow _nodes and would
    // invalidate a reference.
    const int index = int(_nodes.size());
    _nodes.push_back(Node());
    Bnd_Box box;
    for (int i = iBegin; i < iEnd; ++i) box.Add(*_boxes[_order[i]]);
    _nodes[index].box = box;
    _nodes[index].begin = iBegin;
    _nodes[index].end = iEnd;
    if (iEnd - iBegin <= 4) return index;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double extent[3] = {x1 - x0, y1 - y0, z1 - z0};
    const int axis = int(std::max_element(extent, extent + 3) - extent);
    auto centre = [&](int i) {
      double a0, b0, c0, a1, b1, c1;
      _boxes[i]->Get(a0, b0, c0, a1, b1, c1);
      // Twice the centre, which sorts the same as the centre.
      return axis == 0 ? a0 + a1 : axis == 1 ? b0 + b1 : c0 + c1;
    };
    // Splitting by count leaves both halves non-empty even when all centres coincide, so the
    // recursion ends. Ten boxes split into 5 and 5, then each 5 into leaves of 2 and 3.
    const int middle = (iBegin + iEnd) / 2;
    std::nth_element(_order.begin() + iBegin, _order.begin() + middle, _order.begin() + iEnd,
                     [&](int a, int b) { return centre(a) < centre(b); });
    const int left = Build(iBegin, middle);
    const int right = Build(middle, iEnd);
    _nodes[index].left = left;
    _nodes[index].right = right;
    return index;
  }

  const std::vector<const Bnd_Box*>& _boxes;
  std::vector<int> _order;
  std::vector<Node> _nodes;
};
}  // namespace

struct QorSiInInterfereModel::Impl {
  struct Result {
    int parent, child;  // 0-based positions in the lists
    int code;
    float point[3];
  };
  struct Spec {
    std::vector<QorPathElement*> parents, children;  // one reference each
    int kind = 1;
    double clearance = 0.;
    // 0 not computed yet, 1 computed, -1 when one side has no usable solid.
    int status = 0;
    std::vector<Result> results;
  };
  std::map<int, Spec> specs;
  int next = 1;

  // Solids of the paths met in one computation (keyed by path, equal paths share one).
  struct Entry {
    // Borrowed from the specification, which holds the reference.
    QorPathElement* path;
    bool valid = false;
    QorIntKernel::Solid solid;
  };
  // Held by pointer, so a solid keeps its address while the vector grows.
  std::vector<std::unique_ptr<Entry>> entries;
  std::map<std::vector<QorBaseUnknown*>, int> entryOfPath;  // the path's implementations, top first

  int EntryOf(QorPathElement* iPath)
  {
    std::vector<QorBaseUnknown*> key;
    for (int i = 1; i <= iPath->GetSize(); ++i) key.push_back((*iPath)[i] ? (*iPath)[i]->GetImpl() : nullptr);
    // The index is reserved before the solid is built and filled by the push_back at the end.
    // Unusable paths are stored too, marked invalid, so a repeated path is neither rebuilt nor
    // traced again.
    auto found = entryOfPath.emplace(key, int(entries.size()));
    if (!found.second) return found.first->second;
    auto e = std::make_unique<Entry>();
    e->path = iPath;
    std::string why;
    try {
      gp_Trsf placement;
      if (PathPlacement(iPath, placement, why)) {
        TopoDS_Shape shape = LeafShape(iPath->GetLeaf());
        if (shape.IsNull()) why = "no geometry";
        else e->valid = QorIntKernel::Prepare(shape.Moved(TopLoc_Location(placement)), e->solid, why);
      }
    } catch (QorError* error) {
      why = "geometry error";
      error->Flush();
    } catch (const Standard_Failure&) {
      why = "kernel failure";
    }
    if (!e->valid) Trace().TraPrint(1, "skipped " + iPath->GetText() + ": " + why);
    entries.push_back(std::move(e));
    return int(entries.size()) - 1;
  }

  void Compute(Spec& ioSpec)
  {
    ioSpec.results.clear();
    std::vector<int> parents, children;
    // All entries are made before the tree, as the boxes are pointed to from here on.
    for (QorPathElement* p : ioSpec.parents) parents.push_back(EntryOf(p));
    for (QorPathElement* c : ioSpec.children) children.push_back(EntryOf(c));
    bool anyParent = false, anyChild = false;
    for (int p : parents) anyParent |= entries[p]->valid;
    for (int c : children) anyChild |= entries[c]->valid;
    if (!anyParent || !anyChild) {
      ioSpec.status = -1;
      return;
    }
    // Children in a box hierarchy; each parent asks it with its box grown by the widest tolerance.
    std::vector<const Bnd_Box*> boxes;
    // The tree sees valid children alone; this maps its indices back to positions in the child
    // list.
    std::vector<int> childOf;
    Bnd_Box scene;
    for (size_t j = 0; j < children.size(); ++j) {
      if (!entries[children[j]]->valid) continue;
      boxes.push_back(&entries[children[j]]->solid.box);
      childOf.push_back(int(j));
      scene.Add(entries[children[j]]->solid.box);
    }
    for (int p : parents)
      if (entries[p]->valid) scene.Add(entries[p]->solid.box);
    // At least as wide as the margin Relate uses for any single pair, because the scene encloses
    // both boxes, so the tree loses no pair. With no clearance and a scene diagonal of 50000 it is
    // 1e-6 * 50000 = 0.05.
    const double margin = std::max({ioSpec.clearance, 0.01, 1e-6 * std::sqrt(scene.SquareExtent())});
    BoxTree tree(boxes);
    std::unordered_set<unsigned long long> done;
    std::vector<int> candidates;
    for (size_t i = 0; i < parents.size(); ++i) {
      Entry& a = *entries[parents[i]];
      if (!a.valid) continue;
      Bnd_Box query = a.solid.box;
      query.Enlarge(margin);
      candidates.clear();
      tree.Query(query, [&](int k) { candidates.push_back(childOf[k]); });
      // With repeated child paths, the lowest position is the one that gets the result.
      std::sort(candidates.begin(), candidates.end());
      for (int j : candidates) {
        const int ea = parents[i], eb = children[j];
        // Equal paths share an entry, and a solid is not tested against itself.
        if (ea == eb) continue;
        // The same key whichever side is the parent: entries 5 and 2 and entries 2 and 5 both give
        // 2 in the high half and 5 in the low. A pair present both ways is thus tested once, under
        // the first parent met.
        const unsigned long long key = (unsigned long long)std::min(ea, eb) << 32 | unsigned(std::max(ea, eb));
        if (!done.insert(key).second) continue;
        Entry& b = *entries[eb];
        QorIntKernel::Relation r = QorIntKernel::Relate(a.solid, b.solid, ioSpec.kind, ioSpec.clearance, true);
        // A failed test may still carry a code from the fallback on vertices, so it is traced and
        // then judged by its code like the others.
        if (r.failed)
          Trace().TraPrint(1, "kernel test failed between " + a.path->GetText() + " and " + b.path->GetText());
        if (!r.code) continue;
        ioSpec.results.push_back(
          {int(i), j, r.code, {float(r.point.X()), float(r.point.Y()), float(r.point.Z())}});
      }
    }
    std::sort(ioSpec.results.begin(), ioSpec.results.end(), [](const Result& x, const Result& y) {
      return x.parent != y.parent ? x.parent < y.parent : x.child < y.child;
    });
    ioSpec.status = 1;
  }
};

QorSiInInterfereModel::QorSiInInterfereModel() : _impl(std::make_unique<Impl>()) {}

QorSiInInterfereModel::~QorSiInInterfereModel()
{
  while (!_impl->specs.empty()) RemoveSpec(_impl->specs.begin()->first);
}

// Returns the new id, or 0 for refused input; ids start at 1 and are not reused.
int QorSiInInterfereModel::AddSpec(QorPathElement** iParents, int iNbParents, QorPathElement** iChildren,
                                   int iNbChildren, int, int iKind, double iClearance)
{
  // The negated comparison also refuses NaN.
  if (!iParents || !iChildren || iNbParents <= 0 || iNbChildren <= 0 || (iKind != 1 && iKind != 2) ||
      !(iClearance >= 0.) || !std::isfinite(iClearance))
    return 0;
  for (int i = 0; i < iNbParents; ++i)
    if (!iParents[i]) return 0;
  for (int i = 0; i < iNbChildren; ++i)
    if (!iChildren[i]) return 0;
  Impl::Spec spec;
  spec.kind = iKind;
  spec.clearance = iClearance;
  // References are taken after all checks, so a refusal has nothing to release.
  for (int i = 0; i < iNbParents; ++i) iParents[i]->AddRef(), spec.parents.push_back(iParents[i]);
  for (int i = 0; i < iNbChildren; ++i) iChildren[i]->AddRef(), spec.children.push_back(iChildren[i]);
  const int id = _impl->next++;
  _impl->specs.emplace(id, std::move(spec));
  return id;
}

void QorSiInInterfereModel::Compute()
{
  // A computed specification, even one that ended at -1, is not computed again.
  for (auto& [id, spec] : _impl->specs)
    if (!spec.status) _impl->Compute(spec);
  // The cache is keyed by raw pointers and holds placed shapes; emptying it makes the next
  // computation read positions and geometry afresh.
  _impl->entries.clear();
  _impl->entryOfPath.clear();
}

// Fails for an unknown or uncomputed specification, with the outputs already zeroed. Status -1
// succeeds with no results. The arrays come from new[] and pass to the caller, but the paths in
// them get no extra reference and rely on the specification's.
HRESULT QorSiInInterfereModel::GetResult(int iSpec, int& oNbResults, QorPathElement**& oPaths, int*& oIndices,
                                         float*& oPoints, int*& oKinds, int, int) const
{
  oNbResults = 0;
  oPaths = nullptr;
  oIndices = nullptr;
  oPoints = nullptr;
  oKinds = nullptr;
  auto it = _impl->specs.find(iSpec);
  if (it == _impl->specs.end() || !it->second.status) return E_FAIL;
  const Impl::Spec& spec = it->second;
  const int n = int(spec.results.size());
  oNbResults = n;
  if (!n) return S_OK;
  oPaths = new QorPathElement*[2 * n];
  oIndices = new int[2 * n];
  oPoints = new float[6 * n];
  oKinds = new int[n];
  for (int r = 0; r < n; ++r) {
    const Impl::Result& x = spec.results[r];
    // Parent and child alternate. Result 1 fills paths and indices 2 and 3 and points 6 to 11, the
    // same point being written once for each side. Indices count from 1.
    oPaths[2 * r] = spec.parents[x.parent];
    oPaths[2 * r + 1] = spec.children[x.child];
    oIndices[2 * r] = x.parent + 1;
    oIndices[2 * r + 1] = x.child + 1;
    for (int k = 0; k < 3; ++k) oPoints[6 * r + k] = oPoints[6 * r + 3 + k] = x.point[k];
    oKinds[r] = x.code;
  }
  return S_OK;
}

HRESULT QorSiInInterfereModel::RemoveSpec(int iSpec, int)
{
  auto it = _impl->specs.find(iSpec);
  if (it == _impl->specs.end()) return E_FAIL;
  // Gives back the references AddSpec took; the destructor comes through here for what is left.
  for (QorPathElement* p : it->second.parents) p->Release();
  for (QorPathElement* c : it->second.children) c->Release();
  _impl->specs.erase(it);
  return S_OK;
}

int QorSiInInterfereModel::GetNbSpec() const { return int(_impl->specs.size()); }

// An unknown id gives 0, the same as one still waiting for Compute.
int QorSiInInterfereModel::GetStatusOfSpec(int iSpec) const
{
  auto it = _impl->specs.find(iSpec);
  return it == _impl->specs.end() ? 0 : it->second.status;
}

int QorSiInInterfereModel::ProblemExpected(int iSpec) const
{
  auto it = _impl->specs.find(iSpec);
  if (it == _impl->specs.end()) return 0;
  // Clash (1) and contact (2) count; containment (-1, -2) and a clearance result (3) do not.
  for (const Impl::Result& r : it->second.results)
    if (r.code == 1 || r.code == 2) return 1;
  return 0;
}
