// Viewers.
#include "QorVisualization/QorViewer.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisRenderCore.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorVisManager.h"

#include <algorithm>

// Connects a viewpoint to drawing, image output and viewer events. The base class works through
// the virtual GetMainViewpoint, and the 3D and 2D viewers each create and release the viewpoint
// behind it. Draw, Reframe and Render first have the manager refresh that viewpoint. Destruction
// is announced from the most derived destructor that calls NotifyDestroyed, before the viewpoint
// is released.
QOR_IMPLEMENT_CLASS_NOCREATE(QorViewerEvent, QorNotification, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(QorViewer, QorEventSubscriber, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DViewer, QorViewer, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor2DViewer, QorViewer, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(QorNavigation2DViewer, Qor2DViewer, QorKindClass, "QorNull", "QorVisualization")

const char* const QorViewer::VIEWER_UPDATE = "QorViewer::VIEWER_UPDATE";
const char* const QorViewer::VIEWER_DESTROYED = "QorViewer::VIEWER_DESTROYED";

namespace
{
// A plain pointer without a reference. The first viewer built while it is null takes the place,
// and its destruction clears it without choosing a successor.
QorViewer* gCurrent = nullptr;
}

QorViewerEvent::QorViewerEvent(QorViewer* iViewer, int iMode) : QorNotification(iMode), _viewer(iViewer) {}
QorViewerEvent::~QorViewerEvent() {}

QorViewer::QorViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle, int iWidth, int iHeight)
    : _parent(iParent), _name(iName), _style(iStyle), _width(std::max(1, iWidth)), _height(std::max(1, iHeight))
{
  if (!gCurrent) gCurrent = this;
}

QorViewer::~QorViewer()
{
  // Has an effect only if no derived destructor has already notified.
  NotifyDestroyed();
  if (gCurrent == this) gCurrent = nullptr;
}

void QorViewer::NotifyDestroyed()
{
  if (_destroyNotified) return;
  // Set before the dispatch, so that a subscriber causing a second call does not get the event
  // twice.
  _destroyNotified = true;
  QorDispatchCallbacks(this, VIEWER_DESTROYED, new QorViewerEvent(this), nullptr);
}

QorViewer* QorViewer::GetCurrentViewer() { return gCurrent; }
void QorViewer::SetCurrentViewer(QorViewer* iViewer) { gCurrent = iViewer; }

void QorViewer::SetSize(int iWidth, int iHeight)
{
  _width = std::max(1, iWidth);
  _height = std::max(1, iHeight);
}

int QorViewer::AddRep(QorRep* iRep) { return GetMainViewpoint()->AddRep(iRep); }
int QorViewer::RemoveRep(QorRep* iRep) { return GetMainViewpoint()->RemoveRep(iRep); }

void QorViewer::Draw()
{
  AddRef(); // a subscriber may delete the viewer's holder
  QorVisManager::GetVisManager()->Refresh(GetMainViewpoint());
  ++_draws;
  QorDispatchCallbacks(this, VIEWER_UPDATE, new QorViewerEvent(this), nullptr);
  Release();
}

void QorViewer::Reframe()
{
  // The base only refreshes; derived viewers then fit their own viewpoint.
  QorVisManager::GetVisManager()->Refresh(GetMainViewpoint());
}

void QorViewer::ReframeOn(double, double, double, double) {}

void QorViewer::SetBackgroundColor(float iRed, float iGreen, float iBlue, float iAlpha)
{
  _bg[0] = std::clamp(iRed, 0.0f, 1.0f);
  _bg[1] = std::clamp(iGreen, 0.0f, 1.0f);
  _bg[2] = std::clamp(iBlue, 0.0f, 1.0f);
  _bg[3] = std::clamp(iAlpha, 0.0f, 1.0f);
}

void QorViewer::GetBackgroundColor(float& oRed, float& oGreen, float& oBlue, float& oAlpha) const
{
  oRed = _bg[0];
  oGreen = _bg[1];
  oBlue = _bg[2];
  oAlpha = _bg[3];
}

QorPixelImage* QorViewer::Render(int iWidth, int iHeight)
{
  // What Draw brings up to date, without counting a drawing nor notifying one.
  QorVisManager::GetVisManager()->Refresh(GetMainViewpoint());
  QorVisRenderRequest req;
  // A size of zero or less takes the viewer's own size, separately for width and height.
  req.width = iWidth > 0 ? iWidth : _width;
  req.height = iHeight > 0 ? iHeight : _height;
  // Copies red, green and blue; the alpha component is not part of the request.
  std::copy(_bg, _bg + 3, req.background);
  req.graduated = _graduated != 0;
  QorViewpoint* vp = GetMainViewpoint();
  // Viewpoint positions start at 1, hence the inclusive bound.
  for (int i = 1; i <= vp->GetRepCount(); ++i) req.reps.push_back(vp->GetRep(i));
  // The actual type of the viewpoint decides which field of the request is filled.
  if (auto* v3 = dynamic_cast<Qor3DViewpoint*>(vp)) req.viewpoint3D = v3;
  else if (auto* v2 = dynamic_cast<Qor2DViewpoint*>(vp)) req.viewpoint2D = v2;
  return QorVisRenderImage(req);
}

HRESULT QorViewer::WriteImage(const char* iPath, const char* iFormat, int iWidth, int iHeight)
{
  if (!iPath || !*iPath) return E_INVALIDARG;
  QorPixelImage* img = Render(iWidth, iHeight);
  if (!img) return E_FAIL;
  HRESULT hr = img->Write(iFormat, iPath);
  // Render hands over a reference, which is given back whether or not the writing succeeded.
  img->Release();
  return hr;
}

// 3D viewer.
Qor3DViewer::Qor3DViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle, int iWidth, int iHeight)
    : QorViewer(iParent, iName, iStyle, iWidth, iHeight), _vp(new Qor3DViewpoint)
{
  _graduated = 1;
}

Qor3DViewer::~Qor3DViewer()
{
  // Called while _vp still exists, so subscribers can reach the viewpoint. The base destructor
  // would be too late for that.
  NotifyDestroyed();
  _vp->Release();
}

QorViewpoint* Qor3DViewer::GetMainViewpoint() const { return _vp; }

void Qor3DViewer::SetCurrentCamera(QorICamera* iCamera) { _vp->SetCamera(iCamera); }

void Qor3DViewer::Reframe()
{
  // Refreshing comes first, so the viewpoint is fitted to representations that are up to date.
  QorViewer::Reframe();
  _vp->Reframe();
}

void Qor3DViewer::ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax)
{
  // The box lies in the plane z = 0, seen from above.
  if (iXMin > iXMax) std::swap(iXMin, iXMax);
  if (iYMin > iYMax) std::swap(iYMin, iYMax);
  QorMathPoint c(0.5 * (iXMin + iXMax), 0.5 * (iYMin + iYMax), 0.0);
  // The field height must cover the box height and also its width at the viewer's aspect ratio. A
  // 400 x 100 box in an 800 x 600 viewer needs 400 * 600 / 800 = 300, so h is 300.
  double h = std::max(iYMax - iYMin, (iXMax - iXMin) * GetHeight() / double(GetWidth()));
  _vp->SetTarget(c);
  // Straight above the centre, so the line of sight runs along z and J can serve as the up
  // direction.
  _vp->SetEye(QorMathPoint(c.GetX(), c.GetY(), c.GetZ() + 100.0 + h));
  _vp->SetUp(QorMathJ);
  _vp->SetProjectionType(1);
  // A box reduced to a point gives h = 0, and a field of 1 is used instead.
  _vp->SetField(h > 1e-9 ? h : 1.0);
}

// 2D viewers.
Qor2DViewer::Qor2DViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle, int iWidth, int iHeight)
    : QorViewer(iParent, iName, iStyle, iWidth, iHeight), _vp(new Qor2DViewpoint)
{
}

Qor2DViewer::~Qor2DViewer()
{
  NotifyDestroyed();
  _vp->Release();
}

QorViewpoint* Qor2DViewer::GetMainViewpoint() const { return _vp; }

void Qor2DViewer::Reframe()
{
  QorViewer::Reframe();
  _vp->Reframe();
}

void Qor2DViewer::ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax)
{
  _vp->ReframeOn(iXMin, iXMax, iYMin, iYMax);
}

QorNavigation2DViewer::QorNavigation2DViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle, int iWidth,
                                             int iHeight)
    : Qor2DViewer(iParent, iName, iStyle, iWidth, iHeight)
{
  _graduated = 1;
}

// Notifies here so that subscribers still see the complete navigation viewer; the later calls in
// the base destructors then do nothing.
QorNavigation2DViewer::~QorNavigation2DViewer() { NotifyDestroyed(); }
