#pragma once
// A plant-layout area: a routable prism (its operations first, in their order, forwarded to the area's
// prism) with the display flags of its name and size (one byte each, 1 by default) and the drawing views
// linked to it ("Views": the views in the order they were attached; a view of a drawing no longer open is
// left out of the list). AttachView: E_FAIL for an empty view or one already attached; DetachView: E_FAIL
// for a view not attached.
#pragma GCC visibility push(default)
#include "QorDrafting/QorIView.h"
#include "QorIRouPrism.h"

#define QorILayoutArea_OPS(X)                                          \
  QorIRouPrism_OPS(X)                                                  \
  X(HRESULT, GetShowSize, (unsigned char& oFlag), (oFlag), )           \
  X(HRESULT, SetShowSize, (const unsigned char& iFlag), (iFlag), )     \
  X(HRESULT, GetShowName, (unsigned char& oFlag), (oFlag), )           \
  X(HRESULT, SetShowName, (const unsigned char& iFlag), (iFlag), )     \
  X(HRESULT, AttachView, (const QorIView_var& iView), (iView), )       \
  X(HRESULT, ListViews, (QorListValQorIView_var& oViews), (oViews), )  \
  X(HRESULT, DetachView, (const QorIView_var& iView), (iView), )
QOR_DECLARE_INTERFACE(QorILayoutArea, QorBaseUnknown, QorILayoutArea_OPS)

// An arrangement box: a product carrying drawing views as an area does.
#define QorIArrBox_OPS(X)                                              \
  X(HRESULT, AttachView, (const QorIView_var& iView), (iView), )       \
  X(HRESULT, ListViews, (QorListValQorIView_var& oViews), (oViews), )  \
  X(HRESULT, DetachView, (const QorIView_var& iView), (iView), )
QOR_DECLARE_INTERFACE(QorIArrBox, QorBaseUnknown, QorIArrBox_OPS)

// The arrangement display data of an editor: its display mode (0 at creation).
#define QorIArrVisuData_OPS(X)                                    \
  X(HRESULT, GetDisplayMode, (int& oMode), (oMode), )             \
  X(HRESULT, SetDisplayMode, (int iMode), (iMode), )
QOR_DECLARE_INTERFACE(QorIArrVisuData, QorBaseUnknown, QorIArrVisuData_OPS)
#pragma GCC visibility pop
