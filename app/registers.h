#pragma once
// The main window's side-bar buttons open the register screens and the log viewer.
namespace tcese::app {

class TFrmPrincipalSE;

void wireScreens(TFrmPrincipalSE& window);

}  // namespace tcese::app
