#pragma once
// The values of the current generation run, read and set by the run, the
// generators and the engine operations. One per run; nothing global.
#include <string>

#include "engine/period.h"

namespace tcese {

struct RunContext : Period {
    std::string outputDir;        // chosen folder + periodFolder, ending with "/"
    std::string periodFolder;     // "Anual/" or "Mensal/"
    std::string currentFileName;  // name + ".txt" of the file being written
    std::string documentsFolder;  // set: supporting documents are looked for here, not in the chosen folder
    bool cancelRequested = false;
    bool fileHasErrors = false;
    bool runHasErrors = false;
    long recordCount = 0;
    int fileRow = -1;  // index of the file's row in the file list
};

}  // namespace tcese
