#pragma once
// Viewers: headless windows onto a main viewpoint. Draw brings what the viewer shows up to date (the
// representations of attached objects are rebuilt when their extensions forgot them) and dispatches
// VIEWER_UPDATE on the viewer; VIEWER_DESTROYED is dispatched before the viewer goes (both carry a
// QorViewerEvent). Render and WriteImage draw the viewer's content off screen.
//
// The last viewer made becomes the current one when there is none; the frame makes its current window's
// viewer current with SetCurrentViewer.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorString.h"
#include "QorVisualization/QorViewpoint.h"

class QorRep;
class QorPixelImage;
class QorViewer;
class Qor3DViewpoint;
class Qor2DViewpoint;
class QorICamera;

class QorViewerEvent : public QorNotification {
  QOR_DECLARE_CLASS(QorViewerEvent)
public:
  explicit QorViewerEvent(QorViewer* iViewer, int iMode = -1);
  ~QorViewerEvent() override;
  QorViewer* GetViewer() const { return _viewer; }

private:
  QorViewer* _viewer;
};

class QorViewer : public QorEventSubscriber {
  QOR_DECLARE_CLASS(QorViewer)
public:
  static const char* const VIEWER_UPDATE;
  static const char* const VIEWER_DESTROYED;

  // iParent: the dialog object holding the viewer (recorded, not held).
  QorViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle, int iWidth, int iHeight);
  ~QorViewer() override;

  static QorViewer* GetCurrentViewer();
  static void SetCurrentViewer(QorViewer* iViewer);

  QorBaseUnknown* GetParent() const { return _parent; }
  const QorString& GetName() const { return _name; }
  int GetStyle() const { return _style; }
  int GetWidth() const { return _width; }
  int GetHeight() const { return _height; }
  void SetSize(int iWidth, int iHeight);

  virtual QorViewpoint* GetMainViewpoint() const = 0;
  // Shows a representation in the main viewpoint (see QorViewpoint::AddRep).
  int AddRep(QorRep* iRep);
  int RemoveRep(QorRep* iRep);

  void Draw();
  int GetDrawCount() const { return _draws; }
  // Frames everything shown; ReframeOn frames the box (x min, x max, y min, y max) of the main plane.
  virtual void Reframe();
  virtual void ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax);

  void SetPreselectModeOn() { _preselect = 1; }
  void SetPreselectModeOff() { _preselect = 0; }
  int GetPreselectMode() const { return _preselect; }
  // Components 0 to 1; alpha recorded.
  void SetBackgroundColor(float iRed, float iGreen, float iBlue, float iAlpha = 1.0f);
  void GetBackgroundColor(float& oRed, float& oGreen, float& oBlue, float& oAlpha) const;
  // A vertical gradient under the background colour (3D viewers start with it on).
  void SetGraduatedBackground(int iOn) { _graduated = iOn ? 1 : 0; }
  int GetGraduatedBackground() const { return _graduated; }

  // Off-screen drawing of the viewer's content, brought up to date as by Draw (without VIEWER_UPDATE);
  // size 0 takes the viewer's. New reference.
  QorPixelImage* Render(int iWidth = 0, int iHeight = 0);
  // Render written to a file; format "PNG" or "JPEG" (null: from the file's extension, PNG by default).
  HRESULT WriteImage(const char* iPath, const char* iFormat = nullptr, int iWidth = 0, int iHeight = 0);

protected:
  // Dispatches VIEWER_DESTROYED once; the most derived destructor calls it first.
  void NotifyDestroyed();
  int _graduated = 0;

private:
  bool _destroyNotified = false;
  QorBaseUnknown* _parent;
  QorString _name;
  int _style, _width, _height;
  int _draws = 0;
  int _preselect = 0;
  float _bg[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class Qor3DViewer : public QorViewer {
  QOR_DECLARE_CLASS(Qor3DViewer)
public:
  Qor3DViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle = 0, int iWidth = 800, int iHeight = 600);
  ~Qor3DViewer() override;
  QorViewpoint* GetMainViewpoint() const override;
  Qor3DViewpoint* GetMain3DViewpoint() const { return _vp; }
  // The camera's placement and projection become the main viewpoint's.
  void SetCurrentCamera(QorICamera* iCamera);
  void Reframe() override;
  // Frames the box of the plane z = 0, seen from above.
  void ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax) override;

private:
  Qor3DViewpoint* _vp;
};

class Qor2DViewer : public QorViewer {
  QOR_DECLARE_CLASS(Qor2DViewer)
public:
  Qor2DViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle = 0, int iWidth = 800, int iHeight = 600);
  ~Qor2DViewer() override;
  QorViewpoint* GetMainViewpoint() const override;
  Qor2DViewpoint* GetMain2DViewpoint() const { return _vp; }
  void Reframe() override;
  void ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax) override;

private:
  Qor2DViewpoint* _vp;
};

// The navigation 2D viewer of document windows (pan and zoom are the viewpoint's); graduated background on.
class QorNavigation2DViewer : public Qor2DViewer {
  QOR_DECLARE_CLASS(QorNavigation2DViewer)
public:
  QorNavigation2DViewer(QorBaseUnknown* iParent, const QorString& iName, int iStyle = 0, int iWidth = 800,
                        int iHeight = 600);
  ~QorNavigation2DViewer() override;
};
#pragma GCC visibility pop
