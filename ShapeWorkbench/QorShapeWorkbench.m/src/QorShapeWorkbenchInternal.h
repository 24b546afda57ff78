#pragma once
// Shared by the headers and the layout of the shape-design workbench.

namespace QorShapeWorkbench {
// Presence of the environment variables TARVOSEN and USERFEATURE_DEMO, looked up once per library.
int IsTarvosenSet();
int IsUserFeatureDemoSet();
// The shape-design version, read afresh: 4 and above is the newer workbench.
int IsNewVersion();
// Creates the command headers of the workbench.
void CreateCommands();
}  // namespace QorShapeWorkbench
