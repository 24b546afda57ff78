#pragma once
// Faces of legacy models as objects: a face of the model itself (QorModelSurface) and a face of a solid
// (QorSolFsur), each naming its model by number (GetQorIAMnum).
#pragma GCC visibility push(default)
#include <cstdint>
#include <vector>

#include "Kernbase/QorBaseUnknown.h"

// A component of a legacy model: its model number and element.
class QorModelSolidComponent : public QorBaseUnknown {
 public:
  QorModelSolidComponent(int32_t modelNumber, int32_t element) : _model(modelNumber), _element(element) {}
  int32_t GetJele() const { return _element; }
  int32_t GetModelNumber() const { return _model; }
  const char* IsA() const override { return "QorModelSolidComponent"; }
  int IsAKindOf(const char* name) const override;

 private:
  int32_t _model, _element;
};

// A face of the model itself.
class QorModelSurface : public QorModelSolidComponent {
 public:
  using QorModelSolidComponent::QorModelSolidComponent;
  const char* IsA() const override { return "QorModelSurface"; }
  int IsAKindOf(const char* name) const override;
};

// A component of a solid of a legacy model: the model number and the identifiers [workspace, solid, solid
// element].
class QorSolComponent : public QorBaseUnknown {
 public:
  QorSolComponent(int32_t modelNumber, std::vector<int32_t> ids) : _model(modelNumber), _ids(std::move(ids)) {}
  int32_t GetModelNumber() const { return _model; }
  // The solid element (last identifier), 0 when none.
  int32_t GetSolid() const { return _ids.size() >= 3 ? _ids[2] : 0; }
  const std::vector<int32_t>& GetIdentifiers() const { return _ids; }
  const char* IsA() const override { return "QorSolComponent"; }
  int IsAKindOf(const char* name) const override;

 private:
  int32_t _model;
  std::vector<int32_t> _ids;
};

class QorSolSurfacicElement : public QorSolComponent {
 public:
  QorSolSurfacicElement(int32_t modelNumber, std::vector<int32_t> ids, int32_t face)
      : QorSolComponent(modelNumber, std::move(ids)), _face(face)
  {
  }
  int32_t GetJeleFace() const { return _face; }
  const char* IsA() const override { return "QorSolSurfacicElement"; }
  int IsAKindOf(const char* name) const override;

 private:
  int32_t _face;
};

// A face of a solid.
class QorSolFsur : public QorSolSurfacicElement {
 public:
  using QorSolSurfacicElement::QorSolSurfacicElement;
  const char* IsA() const override { return "QorSolFsur"; }
  int IsAKindOf(const char* name) const override;
};
#pragma GCC visibility pop
