#pragma once
// The toolkit's own texts (file, print and message dialogs, the print preview) in
// Brazilian Portuguese, from the translations Qt installs (qtbase_pt_BR.qm).
#include <functional>

namespace tcese::app {

// Installs them on the running application and makes pt_BR the default locale.
// False when the translation file is not installed: the dialogs stay in English.
// The few texts that file lacks (the file dialog's "Folder") come from the program.
bool installQtTranslations();

// Runs `makeApplication` with Brazilian date and time formats as the system's, which
// the file dialog shows modification dates in ("13/12/2026", not "13 Dec 2026"); the
// C library keeps the user's own locale.
void withBrazilianSystemDates(const std::function<void()>& makeApplication);

}  // namespace tcese::app
