#pragma once
// Agents valued by indicated points (the pointer on a plane, no object picked): each move makes the
// agent "last modified" with the point (IsLastModifiedCondition holds once, until the next event);
// a click (final indication) values it. The modifier keys travel with the event.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorDialogAgent.h"

class QorIndicationAgent : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorIndicationAgent)
public:
  explicit QorIndicationAgent(const QorString& iName = "", int iBehavior = 0);
  ~QorIndicationAgent() override;

  // Engine: one indication event.
  virtual void Indicate(const double iPoint[3], int iFinal, int iModifiers);
  // The last point indicated (0 when none since the last re-initialisation).
  int GetPoint(double oPoint[3]) const;
  int GetModifiers() const { return _modifiers; }
  void InitializeAcquisition() override;
  std::string GetValueText() override;

private:
  double _point[3] = {0, 0, 0};
  int _hasPoint = 0;
  int _modifiers = 0;
};
#pragma GCC visibility pop
