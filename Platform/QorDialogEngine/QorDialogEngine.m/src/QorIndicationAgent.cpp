// Indication agents.
#include "QorDialogEngine/QorIndicationAgent.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <cstdio>

// Records an indicated point with its modifiers; a final indication values the agent without any
// object, while a non-final one only marks it as last modified.
QOR_IMPLEMENT_CLASS(QorIndicationAgent, QorDialogAgent, QorKindClass, "QorNull", "QorDialogEngine")

QorIndicationAgent::QorIndicationAgent(const QorString& iName, int iBehavior) : QorDialogAgent(iName, iBehavior) {}
QorIndicationAgent::~QorIndicationAgent() = default;

void QorIndicationAgent::Indicate(const double iPoint[3], int iFinal, int iModifiers)
{
  for (int i = 0; i < 3; ++i) _point[i] = iPoint[i];
  _hasPoint = 1;
  _modifiers = iModifiers;
  if (iFinal) Valuate(nullptr, nullptr);
  else SetLastModified(1);
}

int QorIndicationAgent::GetPoint(double oPoint[3]) const
{
  // The coordinates are copied even when the result is 0, and InitializeAcquisition does not clear
  // them, so callers must test the result before using the point.
  for (int i = 0; i < 3; ++i) oPoint[i] = _point[i];
  return _hasPoint;
}

void QorIndicationAgent::InitializeAcquisition()
{
  QorDialogAgent::InitializeAcquisition();
  _hasPoint = 0;
  _modifiers = 0;
}

std::string QorIndicationAgent::GetValueText()
{
  if (!_hasPoint) return QorDialogAgent::GetValueText();
  char buf[128];
  std::snprintf(buf, sizeof buf, "@(%g,%g,%g)", _point[0], _point[1], _point[2]);
  return buf;
}
