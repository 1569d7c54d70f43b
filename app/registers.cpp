/*
 * Binds each register button on the main window to a function that opens its screen, and the log
 * button to the log viewer. Each press builds the screen on the stack from the window's data
 * module and message sink, runs it modally, and destroys it when exec returns.
 */
#include "app/registers.h"

#include "app/principal.h"
#include "report/btnlog.h"
#include "screens/comissao.h"
#include "screens/despesa.h"
#include "screens/disp.h"
#include "screens/orcamento.h"
#include "screens/planocontas.h"
#include "screens/unidgestora.h"

namespace tcese::app {

namespace {

// A screen created for each opening, shown modally and freed when it closes.
template <class Screen, class... Args>
void open(TFrmPrincipalSE& p, Args&&... args) {
    // Extra arguments go between the data module and the message sink, and the main window is the
    // parent.
    Screen f(p.dataModule(), std::forward<Args>(args)..., p.messageSink(), &p);
    f.exec();
}

}  // namespace

void wireScreens(TFrmPrincipalSE& w) {
    using namespace tcese::screens;
    // Three screens also take the settings file from p.iniFile(), while the rest get only the
    // shared arguments.
    w.setScreen(w.SbOrc, [](TFrmPrincipalSE& p) { open<TFrmOrcamento>(p, p.iniFile()); });
    w.setScreen(w.SbUnid, [](TFrmPrincipalSE& p) { open<TFrmUnidGestora>(p); });
    w.setScreen(w.SbPlano, [](TFrmPrincipalSE& p) { open<TFrmPlano>(p, p.iniFile()); });
    w.setScreen(w.sbdispensa, [](TFrmPrincipalSE& p) { open<TFrmDisp>(p); });
    w.setScreen(w.sbcomissao, [](TFrmPrincipalSE& p) { open<TFrmComissao>(p); });
    w.setScreen(w.SbDesp, [](TFrmPrincipalSE& p) { open<TFrmDespesa>(p, p.iniFile()); });
    w.setLogViewer([](TFrmPrincipalSE& p) { tcese::report::btnLogClick(p); });
}

}  // namespace tcese::app
