#pragma once
// Workshops and workbenches: factories extending the frame object (late type "QorApplicationFrame")
// serve configuration names; a configuration creates the command headers and builds the workbench.
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"

#include <string>
#include <vector>

class QorCmdWorkbench;
class QorCmdContainer;

// Identifier lists of GetCustomInterfaces.
using QorListOfIID = QorListVal<IID>;

// Base of the factory interfaces a workshop declares: Support(name) answers 1 for the names it
// serves; Create(name) makes the configuration object, answered as the interface of that name.
#define QorIGenericFactory_OPS(X)                                            \
  X(unsigned char, Support, (const QorUnicodeString& iName), (iName), )     \
  X(QorBaseUnknown*, Create, (const QorUnicodeString& iName), (iName), )
QOR_DECLARE_INTERFACE(QorIGenericFactory, QorBaseUnknown, QorIGenericFactory_OPS)

// Names of the interfaces deriving QorIGenericFactory that the dictionary's extension records
// register on the late type, in record order, each once.
std::vector<std::string> QorListGenericFactories(const char* iLateType);

// Configuration of a part-editor workshop or workbench.
#define QorIPrtWksConfiguration_OPS(X)                                                             \
  X(void, CreateCommands, (), (), )                                                                \
  X(QorCmdWorkbench*, CreateWorkbench, (), (), )                                                   \
  X(const char*, GetAddinInterface, (), (), )                                                      \
  X(void, GetCustomInterfaces, (QorListOfIID* oList1, QorListOfIID* oList2), (oList1, oList2), )
QOR_DECLARE_INTERFACE(QorIPrtWksConfiguration, QorBaseUnknown, QorIPrtWksConfiguration_OPS)

// Configuration of a product-structure workshop workbench.
#define QorIPRDWorkshopConfiguration_OPS(X)                                                        \
  X(void, CreateCommands, (), (), )                                                                \
  X(QorCmdWorkbench*, CreateWorkbench, (), (), )                                                   \
  X(const char*, GetAddinInterface, (), (), )                                                      \
  X(void, GetCustomInterfaces, (QorListOfIID* oList1, QorListOfIID* oList2), (oList1, oList2), )
QOR_DECLARE_INTERFACE(QorIPRDWorkshopConfiguration, QorBaseUnknown, QorIPRDWorkshopConfiguration_OPS)

// Base of workbench toolbar interfaces.
QOR_DECLARE_INTERFACE(QorIWorkbench, QorBaseUnknown, QOR_NO_OPS)

// The frame's select-and-move of objects in 3D, listed by workbenches that move objects with the mouse
// (first list of GetCustomInterfaces).
QOR_DECLARE_INTERFACE(QorISelectMove3D, QorBaseUnknown, QOR_NO_OPS)

// Base of the addin interfaces: an addin adds headers and toolbars to a workbench.
#define QorIWorkbenchAddin_OPS(X)                     \
  X(void, CreateCommands, (), (), )                   \
  X(QorCmdContainer*, CreateToolbars, (), (), )
QOR_DECLARE_INTERFACE(QorIWorkbenchAddin, QorBaseUnknown, QorIWorkbenchAddin_OPS)

// On the late type "<workshop>_init": called when the workshop is entered.
#define QorIWorkbenchInitialization_OPS(X) \
  X(void, Init, (), (), )                  \
  X(void, Exit, (), (), )
QOR_DECLARE_INTERFACE(QorIWorkbenchInitialization, QorBaseUnknown, QorIWorkbenchInitialization_OPS)

// On the late type "<workbench>_trans": called on each switch into the workbench with the names
// left and entered ("" for none).
#define QorIWorkbenchTransition_OPS(X)                                                                     \
  X(int, DoTransition,                                                                                      \
    (const QorString& iFromWS, const QorString& iFromWB, const QorString& iToWS, const QorString& iToWB), \
    (iFromWS, iFromWB, iToWS, iToWB), )
QOR_DECLARE_INTERFACE(QorIWorkbenchTransition, QorBaseUnknown, QorIWorkbenchTransition_OPS)

// What a factory's Create answers: the new configuration object (whose reference is taken over) asked
// for the name's 8-bit text (an interface or class name), with one reference; null when it does not
// answer.
QorBaseUnknown* QorAnswerByName(QorBaseUnknown* iNew, const QorUnicodeString& iName);

// Implementation bases.
class QorWorkshopFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorWorkshopFactory)
public:
  QorWorkshopFactory();
  ~QorWorkshopFactory() override;
};

class QorWorkshopConfigurationFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorWorkshopConfigurationFactory)
public:
  QorWorkshopConfigurationFactory();
  ~QorWorkshopConfigurationFactory() override;
};

class QorExtIWorkbenchTransition : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorExtIWorkbenchTransition)
public:
  QorExtIWorkbenchTransition();
  ~QorExtIWorkbenchTransition() override;
  // Records the switch; answers 0.
  virtual int DoTransition(const QorString& iFromWS, const QorString& iFromWB, const QorString& iToWS,
                           const QorString& iToWB);
};
#pragma GCC visibility pop
