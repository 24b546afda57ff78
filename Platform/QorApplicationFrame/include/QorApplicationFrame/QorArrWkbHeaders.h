#pragma once
// Command headers of the arrangement workbenches: plain headers, headers available while the current
// set holds something, the snap-mode choice, the current step value and the dimension-mode option.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorCommandHeader.h"

// A header of an arrangement command (state flags 0).
class QorArrCommandHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorArrCommandHeader)
public:
  QorArrCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                      void* iArgument = nullptr);
  ~QorArrCommandHeader() override;
};

// Available while the current editor's current set holds an object.
class QorArrCommandHeaderCSO : public QorArrCommandHeader {
  QOR_DECLARE_CLASS(QorArrCommandHeaderCSO)
public:
  QorArrCommandHeaderCSO(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                         void* iArgument = nullptr);
  ~QorArrCommandHeaderCSO() override;
  int IsAvailable() override;
};

// The snap mode: one of the snap headers named by its items.
class QorArrSnapModeHeader : public QorFrmRadioHeader {
  QOR_DECLARE_CLASS(QorArrSnapModeHeader)
public:
  explicit QorArrSnapModeHeader(const QorString& iName);
  ~QorArrSnapModeHeader() override;
};

// The current step of moves (mm; 0 when moves are free).
class QorArrHeaderStepValue : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorArrHeaderStepValue)
public:
  explicit QorArrHeaderStepValue(const QorString& iName);
  ~QorArrHeaderStepValue() override;
  double GetStepValue() const { return _step; }
  void SetStepValue(double iStep) { _step = iStep; }

private:
  double _step = 0.0;
};

// The dimension-mode option: a toggle shown with its icon.
class QorArrDimModeOptHeader : public QorCheckHeader {
  QOR_DECLARE_CLASS(QorArrDimModeOptHeader)
public:
  QorArrDimModeOptHeader(const QorString& iName, const QorString& iIcon);
  ~QorArrDimModeOptHeader() override;
  const QorString& GetIcon() const { return _icon; }

private:
  QorString _icon;
};
#pragma GCC visibility pop
