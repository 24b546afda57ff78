/*
 * Answers class-name queries by walking up the inheritance chain: each type compares its own name,
 * then asks its parent, ending at QorBaseUnknown. A QorSolFsur thus also answers to
 * QorSolSurfacicElement and QorSolComponent, but the QorModel types form a separate branch.
 */
#include "LegacyModel/QorLgvFaces.h"

#include <cstring>

namespace {

bool Is(const char* name, const char* type)
{
  // A null name matches no type here, and strcmp is never reached with it.
  return name && std::strcmp(name, type) == 0;
}

}  // namespace

int QorModelSolidComponent::IsAKindOf(const char* name) const
{
  return Is(name, "QorModelSolidComponent") || QorBaseUnknown::IsAKindOf(name);
}

int QorModelSurface::IsAKindOf(const char* name) const
{
  return Is(name, "QorModelSurface") || QorModelSolidComponent::IsAKindOf(name);
}

int QorSolComponent::IsAKindOf(const char* name) const
{
  return Is(name, "QorSolComponent") || QorBaseUnknown::IsAKindOf(name);
}

int QorSolSurfacicElement::IsAKindOf(const char* name) const
{
  return Is(name, "QorSolSurfacicElement") || QorSolComponent::IsAKindOf(name);
}

int QorSolFsur::IsAKindOf(const char* name) const
{
  return Is(name, "QorSolFsur") || QorSolSurfacicElement::IsAKindOf(name);
}
