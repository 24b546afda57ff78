// Fixtures of the visualisation tests.
#include "VisTestSupport.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTie.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
// A private folder for files and settings, made before any test runs.
struct TempFolder {
  std::string path;
  // Runs once and points the settings to the private folder through the environment, so the tests
  // neither read nor alter the user's own settings.
  TempFolder()
  {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, which is why it gets the string's writable
    // buffer. An unset or empty TMPDIR falls back to /tmp.
    std::string t = std::string(base && *base ? base : "/tmp") + "/qorvis-XXXXXX";
    if (char* made = mkdtemp(t.data())) path = made;
    else path = "/tmp";
    setenv("QOR_SETTINGS_DIR", path.c_str(), 1);
  }
  ~TempFolder()
  {
    std::error_code ec;
    // When no folder could be made, path is the shared /tmp itself, which must not be deleted. The
    // error code overload keeps the removal from throwing inside a destructor.
    if (path != "/tmp") std::filesystem::remove_all(path, ec);
  }
};
TempFolder& Folder()
{
  // Built at first use, so static objects of other source files can ask for a path whatever the
  // order of initialisation.
  static TempFolder f;
  return f;
}
// Calling Folder() here forces its creation during static initialisation, before main starts the
// tests and the settings are looked up.
const bool gFolderMade = !Folder().path.empty();
} // namespace

std::string VisTestPath(const char* iName) { return Folder().path + "/" + iName; }

// The name given to the adapter is the one the extensions below are declared for, which is how
// they attach to this object.
VisTestNode::VisTestNode(const char* iName) : QorImplementationAdapter("VisTestNode"), name(iName) {}
VisTestNode::~VisTestNode() {}

void VisTestNode::AddKid(VisTestNode* iKid)
{
  // No reference is taken: the caller keeps the kid alive for as long as this node may be drawn,
  // and releases it.
  kids.push_back(iKid);
  iKid->father = this;
}

std::vector<std::string>& VisTestBuildLog()
{
  static std::vector<std::string> log;
  return log;
}

// Visualisation: a bag holding the node's box and its kids' representations.
class QorEVisTestNode : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorEVisTestNode)
public:
  QorRep* BuildRep() override
  {
    auto* node = dynamic_cast<VisTestNode*>(GetImpl());
    if (!node) return nullptr;
    // Logged before the kids are visited, so the log reads from top to bottom.
    VisTestBuildLog().push_back(node->name);
    auto* bag = new Qor3DBagRep;
    if (node->size > 0.0) {
      QorSurfacicRep* box = VisTestBoxRep(node->size, node->size, node->size, node->origin[0], node->origin[1],
                                          node->origin[2]);
      // A negative first component means no colour was chosen, and the box keeps the attributes it
      // was built with.
      if (node->rgb[0] >= 0) box->SetColorRGBA(node->rgb[0], node->rgb[1], node->rgb[2], 255);
      bag->AddChild(box);
    }
    for (VisTestNode* kid : node->kids) {
      // Asking a kid for its representation may run its own BuildRep, so the recursion passes
      // through the interface rather than calling this class directly. A kid that gives none is
      // left out.
      QorI3DGeoVisu_var visu(kid);
      if (QorRep* r = visu ? visu->GetRep() : nullptr) bag->AddChild(r);
    }
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorEVisTestNode, QorExtIVisu, QorKindDataExtension, "VisTestNode", "QorVisualizationTests")
QOR_TIE(QorI3DGeoVisu, QorEVisTestNode)

// Model events: delivered to the node's subscribers, then to its fathers'.
class QorEVisTestEvents : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEVisTestEvents)
public:
  QorEVisTestEvents() : _d(new QorNotificationDispatcher(nullptr)) {}
  ~QorEVisTestEvents() override { _d->Release(); }
  // Climbs from the node to the top of its tree, delivering at each level. In mode 0 each added
  // reference is dropped again and the caller still owns the event; in mode -1 each delivery uses
  // up the added one, and the last Release takes the caller's.
  HRESULT Dispatch(QorNotification* n)
  {
    for (auto* node = dynamic_cast<VisTestNode*>(GetImpl()); node; node = node->father) {
      QorIModelEvents_var ev(node);
      QorNotificationDispatcher* d = ev ? ev->GetDispatcher() : nullptr;
      // A level without a dispatcher is passed over and the climb goes on, since continue still
      // moves to the father.
      if (!d) continue;
      if (n) n->AddRef(); // released by the delivery of a handed-over notification
      QorDispatchCallbacks(d, d->GetConnexion(), n, nullptr);
      if (n && n->GetMode() != -1) n->Release();
    }
    if (n && n->GetMode() == -1) n->Release();
    return S_OK;
  }
  QorNotificationDispatcher* GetDispatcher() { return _d; }
  HRESULT ConnectTo(QorBaseUnknown*) { return S_OK; }
  HRESULT DeconnectFrom(QorBaseUnknown*) { return S_OK; }

private:
  QorNotificationDispatcher* _d;
};
QOR_IMPLEMENT_CLASS(QorEVisTestEvents, QorExtensionAdapter, QorKindDataExtension, "VisTestNode",
                    "QorVisualizationTests")
QOR_TIE(QorIModelEvents, QorEVisTestEvents)

// Graphic properties: the node's show state.
class QorEVisTestProps : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEVisTestProps)
public:
  // Without a node the answer is 1, the same value a new node starts with.
  int GetShowState() { return Node() ? Node()->showState : 1; }
  HRESULT SetShowState(int s)
  {
    if (Node()) Node()->showState = s;
    return S_OK;
  }
  int GetCheckMode() { return Node() ? Node()->checkMode : 0; }
  HRESULT SetCheckMode(int m)
  {
    if (Node()) Node()->checkMode = m;
    return S_OK;
  }

private:
  VisTestNode* Node() { return dynamic_cast<VisTestNode*>(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorEVisTestProps, QorExtensionAdapter, QorKindDataExtension, "VisTestNode", "QorVisualizationTests")
QOR_TIE(QorIGraphicProperties, QorEVisTestProps)

void VisTestDispatch(VisTestNode* iNode, QorNotification* iEvent)
{
  QorIModelEvents_var ev(iNode);
  if (ev) ev->Dispatch(iEvent);
}

QorSurfacicRep* VisTestBoxRep(double iDx, double iDy, double iDz, double iX, double iY, double iZ)
{
  // The point is the corner with the lowest coordinates, not the centre: sizes 100, 20, 5 at (-50,
  // -10, 0) span x from -50 to 50.
  TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(iX, iY, iZ), iDx, iDy, iDz).Shape();
  return QorBuildShapeRep(&box);
}

int VisTestCountNot(const QorPixelImage& iImage, int iX0, int iY0, int iX1, int iY1, int iR, int iG, int iB,
                    int iTolerance)
{
  int n = 0;
  // Bounds are cut to the image, so a region lying wholly outside runs no iteration and counts 0.
  for (int y = std::max(0, iY0); y <= std::min(iImage.GetHeight() - 1, iY1); ++y)
    for (int x = std::max(0, iX0); x <= std::min(iImage.GetWidth() - 1, iX1); ++x) {
      int r, g, b;
      iImage.GetPixel(x, y, r, g, b);
      // One channel is enough to count, and the limit itself still passes: with 24, a difference
      // of 24 is equal and 25 is not.
      if (std::abs(r - iR) > iTolerance || std::abs(g - iG) > iTolerance || std::abs(b - iB) > iTolerance) ++n;
    }
  return n;
}

int VisTestCountHue(const QorPixelImage& iImage, char iHue)
{
  int n = 0;
  for (int y = 0; y < iImage.GetHeight(); ++y)
    for (int x = 0; x < iImage.GetWidth(); ++x) {
      int r, g, b;
      iImage.GetPixel(x, y, r, g, b);
      bool hit = false;
      switch (iHue) {
      // The divisions are integer: with r = 200 the other two channels must stay below 66. The
      // floor of 90 rejects dark pixels, where such ratios mean little.
      case 'r': hit = r > 90 && g < r / 3 && b < r / 3; break;
      case 'g': hit = g > 90 && r < g / 3 && b < g / 3; break;
      case 'b': hit = b > 90 && r < b / 3 && g < b / 3; break;
      // Orange needs a middling green: with r = 200, g from 51 to 149 and b below 50. So (255,
      // 128, 0) counts, while pure red fails on green.
      case 'o': hit = r > 150 && g > r / 4 && g < (r * 3) / 4 && b < r / 4; break;
      default: break;
      }
      n += hit ? 1 : 0;
    }
  return n;
}

bool VisTestInkBox(const QorPixelImage& iImage, int& oX0, int& oY0, int& oX1, int& oY1)
{
  bool any = false;
  for (int y = 0; y < iImage.GetHeight(); ++y)
    for (int x = 0; x < iImage.GetWidth(); ++x) {
      int r, g, b;
      iImage.GetPixel(x, y, r, g, b);
      // Near white counts as white, so faint shades above 235 in all three channels do not widen
      // the box.
      if (r > 235 && g > 235 && b > 235) continue;
      if (!any) {
        // The first ink pixel starts the box, so the caller's variables need no initial value. In
        // an all-white image they stay unwritten, and the result must be tested before they are
        // read.
        oX0 = oX1 = x;
        oY0 = oY1 = y;
        any = true;
      }
      oX0 = std::min(oX0, x);
      oX1 = std::max(oX1, x);
      oY0 = std::min(oY0, y);
      oY1 = std::max(oY1, y);
    }
  return any;
}
