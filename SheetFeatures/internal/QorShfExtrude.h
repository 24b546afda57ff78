#pragma once
// Data of the extruded wall (its lengths, thickness side, profile kind and prism limits) and its isolation
// into independent walls. The rolled wall's extrusion derives it and keeps its thickness side elsewhere.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

#include "Kernbase/QorImplementationAdapter.h"

class QorShfExtrude : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfExtrude)
public:
  QorShfExtrude() = default;
  ~QorShfExtrude() override;

  // Where the thickness lies against the profile: 1 centred, 2 and 3 on either side.
  virtual int GetExtrudeType(int& oType);
  virtual int SetExtrudeType(const int& iType);

  int GetShePart(QorISpecObject_var& oShePart);
  int GetExtrudeLength1(double& oLength);
  int SetExtrudeLength1(const double& iLength);
  int GetExtrudeLength1Parm(QorISpecObject_var& oParm);
  int GetExtrudeLength2(double& oLength);
  int SetExtrudeLength2(const double& iLength);
  int GetExtrudeLength2Parm(QorISpecObject_var& oParm);
  int IsExtrudeLengthFormulaActive(unsigned char& oActive);
  int GetExtrudeTypeAttribute(QorISpecAttribute_var& oAttribute);
  int GetExtrudeSketchType(int& oType);
  int SetExtrudeSketchType(int iType);
  int SetStartLimitType(const int& iType);
  int CreateStartLimit(const QorISpecObject_var& iElement);
  int CopyStartLimit(const QorISpecObject_var& iLimit);
  int GetStartLimit(QorISpecObject_var& oLimit);
  int GetStartLimitType(int& oType);
  int SetEndLimitType(const int& iType);
  int CreateEndLimit(const QorISpecObject_var& iElement);
  int CopyEndLimit(const QorISpecObject_var& iLimit);
  int GetEndLimit(QorISpecObject_var& oLimit);
  int GetEndLimitType(int& oType);

  // Replaces the extruded wall by its generated walls, placed where it was; returns 0.
  int Isolate();

protected:
  QorISpecObject_var Feature() const;

private:
  QorISpecAttribute_var LimitAttribute(const QorUnicodeString& iKey);
  int SetLimitType(const QorUnicodeString& iKey, int iType);
  int CreateLimit(const QorUnicodeString& iKey, const QorISpecObject_var& iElement);
  int CopyLimit(const QorUnicodeString& iKey, const QorISpecObject_var& iLimit);
  int GetLimit(const QorUnicodeString& iKey, QorISpecObject_var& oLimit);
  int GetLimitType(const QorUnicodeString& iKey, int& oType);
  int GetLength(const QorUnicodeString& iKey, double& oLength);
  int SetLength(const QorUnicodeString& iKey, double iLength);
};
#pragma GCC visibility pop
